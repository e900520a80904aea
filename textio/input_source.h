// The bytes of a file opened for reading: a buffer filled one block at a time, one byte of
// push-back, and an end that stays once it was met. Byte 26 ends the text of a disk file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/control_bytes.h"

namespace textio {

// The block in which a disk file is read and written: one file-system call per block. Its size
// shows nowhere but in speed; character devices move one byte at a time instead.
inline constexpr std::size_t FileBlockSize = 256 * 1024;

// Where an InputSource fetches its blocks from: a file behind a channel, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; 0 means the end. A failure is raised as a
  // RuntimeError by the source itself.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
  // From here on a bare LF may come as it stands: the reader has line ends of its own. A source
  // that delivers it as CR LF may stop doing so (and spare the look for it).
  virtual void keepBareLineFeeds() {}
};

// A ByteSource over bytes held in memory (tests, benchmarks, fuzzing). It does not copy them:
// the bytes must outlive the source, so a temporary string is refused.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  explicit MemorySource(const char* bytes) : bytes_(bytes) {}
  explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
  explicit MemorySource(std::string&&) = delete;
  std::size_t read(std::uint8_t* buffer, std::size_t size) override;
  // How many reads were asked of it, for the block-reading tests.
  int readCount() const { return reads_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  int reads_ = 0;
};

class InputSource {
 public:
  static constexpr int End = -1;

  // `bufferSize` is FileBlockSize for disk files and 1 for character devices; `ctrlZEnds` is
  // false on character devices, where byte 26 is ordinary data.
  explicit InputSource(ByteSource& file, std::size_t bufferSize = FileBlockSize,
                       bool ctrlZEnds = true);

  // The next byte 0 to 255, or End.
  int nextByte();
  // Makes the byte delivered last the next one again; only directly after a delivered byte.
  void pushBack();
  bool moreData() const { return moreData_; }
  // Whether byte 26 ends the text; a reader with a rule of its own for it delivers it as data
  // by setting this false before the first byte is read.
  bool endOfTextEnds() const { return ctrlZEnds_; }
  void setEndOfTextEnds(bool ends) { ctrlZEnds_ = ends; }
  // A bare LF may come as it stands from here on (see ByteSource).
  void keepBareLineFeeds() { file_->keepBareLineFeeds(); }
  // The keyboard has no end to test: the end test on it fails with 5.
  void refuseEndTest() { endTestRefused_ = true; }
  bool endTestRefused() const { return endTestRefused_; }

  // The bytes waiting in the buffer, for readers that take a run of ordinary bytes at once; the
  // run must stop before any byte 26. `skipBuffered(n)` delivers the first n of them.
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(buffer_.data()) + position_, count_ - position_};
  }
  void skipBuffered(std::size_t n) { position_ += n; }
  // The byte delivered last (after a push-back, the one before it), or End when the buffer
  // holds none: a reader that counts lines asks whether a read ended at a line end.
  int lastByte() const { return position_ > 0 ? buffer_[position_ - 1] : End; }

  // Scratch space for the field reads: the text of the field being collected. It keeps its
  // storage from field to field, so reading short fields costs no allocation.
  std::string& fieldBuffer() { return field_; }

 private:
  // Everything but the plain case of a byte waiting in the buffer: the next block, byte 26,
  // the end.
  int nextByteSlow();

  ByteSource* file_;
  std::vector<std::uint8_t> buffer_;
  // Valid bytes in the buffer; once the end was met it equals position_, so that every fetch
  // takes the slow path and reports the end.
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  bool moreData_ = true;
  bool ctrlZEnds_;
  bool endTestRefused_ = false;
  std::string field_;
};

// The fetch and the push-back are inline: the field reads call them once per byte.
inline int InputSource::nextByte() {
  if (position_ < count_) {
    const std::uint8_t byte = buffer_[position_];
    if (byte != control::EndOfText || !ctrlZEnds_) {
      ++position_;
      return byte;
    }
  }
  return nextByteSlow();
}

inline void InputSource::pushBack() {
  // After the end there is nothing to give back: the end stays.
  if (moreData_ && position_ > 0) --position_;
}

}  // namespace textio
