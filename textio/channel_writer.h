// The write side of a channel, beside the read side of file_reader.h: the block of a disk file
// and its write-out, the column, the line end, and the one state of the channel. Where the bytes
// of a device go is channel_devices.h; the table of channels is channels.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "host/file_system.h"
#include "textio/channel_devices.h"
#include "textio/control_bytes.h"
#include "textio/error.h"
#include "textio/input_source.h"
#include "textio/output_sink.h"

namespace textio {

// Where a channel stands. The buffered states come first, so that the byte path asks one
// question.
enum class ChannelState : std::uint8_t {
  Buffered,            // a disk file opened for writing: its bytes go into the block unchecked
  BufferedTruncating,  // the same, and the file's old contents are cut at the first write-out
  Open,                // any other open channel, also one whose handle was given back
  Lost,                // its file was closed after a short write; it refuses further use
  Freed,               // closed or released; a sink or source still held refuses further use
};

// As an OutputSink it is the sink of a channel opened for writing. It holds the host file of
// the channel in either direction, so that closing is one call.
class ChannelWriter : public OutputSink {
 public:
  static constexpr std::size_t BlockSize = FileBlockSize;

  ChannelWriter(Devices& devices, ChannelKind kind) : devices_(devices), kind_(kind) {}

  ChannelKind kind() const { return kind_; }
  // False once the channel was freed, or lost its file after a short write.
  bool usable() const { return state_ < ChannelState::Lost; }
  bool lost() const { return state_ == ChannelState::Lost; }

  // The host file of the channel. A writer to it gets its block: BlockSize bytes for a disk
  // file, 1 for a device, which takes each byte at once. `truncatePending` (an existing disk
  // file) cuts the file at the first write-out.
  void bindFile(host::FileHandle handle);
  void startWriting(bool truncatePending);

  // A disk file's byte goes straight into the block while the block has room; everything
  // else (a full block, a device, a freed channel) takes the general path.
  void writeChar(std::uint8_t byte) override {
    if (buffered() && count_ < BlockSize) [[likely]] {
      advanceColumn(byte);
      block_[count_++] = byte;
      return;
    }
    writeCharSlow(byte);
  }
  void writeBytes(std::string_view bytes) override;
  int column() const override { return column_; }
  int width() const override { return 0; }
  void lineEnd() override;
  void writeLine(std::string_view bytes) override;
  // A disk file's block takes lines in place up to its end; a full block is written out by the
  // next write, as for any other byte.
  std::span<char> lineRoom() override {
    if (!buffered()) return {};
    return {reinterpret_cast<char*>(block_.get()) + count_, BlockSize - count_};
  }
  void placed(std::size_t bytes) override {
    count_ += bytes;
    if (bytes > 0) column_ = 0;
  }

  // Writes out what waits, the pending truncation first; 0 or the failure's number. After a
  // short write the file is closed already (`lost()`).
  ErrorCode writeOut();
  // Gives the handle back; 0 or the failure's number. A file written whole stays as it was.
  ErrorCode closeHandle() { return giveBack(false); }
  // Gives the handle back with its file finished: a file written whole takes its new place.
  ErrorCode commitHandle() { return giveBack(true); }
  // From here on the channel refuses every use.
  void free() { state_ = ChannelState::Freed; }

 protected:
  Devices& devices() { return devices_; }
  bool characterDevice() const { return kind_ != ChannelKind::DiskFile; }

 private:
  bool buffered() const { return state_ <= ChannelState::BufferedTruncating; }
  void writeCharSlow(std::uint8_t byte);
  void store(std::uint8_t byte);
  void advanceColumn(std::uint8_t byte) {
    if (byte == control::CarriageReturn) {
      column_ = 0;
    } else if (byte >= control::Blank) {
      ++column_;
    }
  }
  void storePiece(const std::uint8_t* bytes, std::size_t size);
  ErrorCode makeRoom();
  void loseFile();
  ErrorCode giveBack(bool finished);
  // A safe point: ends the program when an interruption waits.
  void lookForInterruption();

  Devices& devices_;
  ChannelKind kind_;
  ChannelState state_ = ChannelState::Open;
  std::optional<host::FileHandle> handle_;
  // The block waiting to be written; none for a channel opened for reading.
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::uint8_t column_ = 0;
  static constexpr int LinesPerLook = 64;
  int linesToLook_ = LinesPerLook;
};

}  // namespace textio
