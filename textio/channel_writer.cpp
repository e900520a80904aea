#include "textio/channel_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "textio/byte_words.h"
#include "textio/console.h"
#include "textio/file_errors.h"
#include "textio/trap.h"

namespace textio {

namespace {

using control::CarriageReturn;
using control::LineFeed;
using host::FileError;

constexpr std::uint64_t TopBits = 0x8080808080808080u;

// The bytes of `word` of 32 and more, marked by their top bits.
constexpr std::uint64_t bytesFrom32(std::uint64_t word) {
  const std::uint64_t high = word & 0xE0E0E0E0E0E0E0E0u;
  return (((high & LowBits) + LowBits) | high) & TopBits;
}

// The column after the eight bytes of `word` (first byte lowest): the printable bytes after
// its last 13, or all of them added when it has none.
constexpr unsigned columnAfter(unsigned column, std::uint64_t word) {
  std::uint64_t printable = bytesFrom32(word);
  if (const std::uint64_t cr = bytesEqualTo(word, CarriageReturn); cr != 0) {
    // From the last 13 on; the 13 itself is no printable byte.
    const int last = (63 - std::countl_zero(cr)) / 8;
    printable &= ~std::uint64_t{0} << (8 * last);
    column = 0;
  }
  return column + static_cast<unsigned>(((printable >> 7) * EveryByte) >> 56);
}

}  // namespace

void ChannelWriter::bindFile(host::FileHandle handle) {
  handle_ = handle;
}

void ChannelWriter::startWriting(bool truncatePending) {
  // A character device moves one byte at a time; there byte 26 is data, not the end.
  const std::size_t size = characterDevice() ? 1 : BlockSize;
  block_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  capacity_ = size;
  if (kind_ == ChannelKind::DiskFile) {
    state_ = truncatePending ? ChannelState::BufferedTruncating : ChannelState::Buffered;
  }
}

// Stores a piece that fits the block's free room, counting the column as it goes: eight bytes
// at a time, without a library call for the short pieces that print statements hand over.
void ChannelWriter::storePiece(const std::uint8_t* bytes, std::size_t size) {
  std::uint8_t* out = block_.get() + count_;
  unsigned column = column_;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      std::memcpy(out + i, &word, sizeof word);
      column = columnAfter(column, word);
    }
  }
  for (; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    out[i] = byte;
    column = byte == CarriageReturn ? 0u : column + (byte >= control::Blank ? 1u : 0u);
  }
  column_ = static_cast<std::uint8_t>(column);
  count_ += size;
}

void ChannelWriter::writeCharSlow(std::uint8_t byte) {
  if (!usable()) raiseError(errors::BadFileNumber);
  if (kind_ == ChannelKind::CharacterDevice && byte == control::EndOfText) return;
  advanceColumn(byte);
  store(byte);
}

// A run for a disk file is copied into the block in pieces up to its free room; a full block
// is written out only when a further byte comes, as with single bytes. When that write fails,
// the byte that asked for it counts in the column (as a single byte would) and is not stored.
void ChannelWriter::writeBytes(std::string_view bytes) {
  if (!buffered()) {
    for (char c : bytes) writeCharSlow(static_cast<std::uint8_t>(c));
    return;
  }
  const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    if (count_ == BlockSize) {
      if (const ErrorCode failure = makeRoom(); failure != 0) {
        advanceColumn(*next);
        raiseError(failure);
      }
    }
    const std::size_t piece = std::min(left, BlockSize - count_);
    storePiece(next, piece);
    next += piece;
    left -= piece;
  }
}

void ChannelWriter::store(std::uint8_t byte) {
  if (routeToConsole(devices_, kind_, byte)) return;
  ErrorCode failure = count_ == capacity_ ? makeRoom() : 0;
  if (failure == 0) {
    block_[count_++] = byte;
    // A device takes each byte at once.
    if (capacity_ == 1) failure = writeOut();
  }
  if (failure != 0) raiseError(failure);
}

// On a screen console the console's own line end stands for 13 10.
void ChannelWriter::lineEnd() {
  if (buffered() && count_ + 2 <= BlockSize) {
    block_[count_++] = CarriageReturn;
    block_[count_++] = LineFeed;
    column_ = 0;
    return;
  }
  if (!usable()) raiseError(errors::BadFileNumber);
  if (--linesToLook_ == 0) lookForInterruption();
  if (takesConsoleLineEnd(devices_, kind_)) {
    column_ = 0;
    return devices_.console.lineEnd();
  }
  writeChar(CarriageReturn);
  if (lineEndHasLineFeed(kind_)) writeChar(LineFeed);
}

// A line that fits the block with its line end is stored whole; its column needs no counting,
// as the line end sets it to 0. Anything else goes as its bytes and a line end.
void ChannelWriter::writeLine(std::string_view bytes) {
  const std::size_t size = bytes.size();
  if (buffered() && count_ + size + 2 <= BlockSize) {
    std::uint8_t* out = block_.get() + count_;
    if (size >= 16 && size <= 32) {
      // A script line: two overlapping fixed-size moves instead of a library call.
      std::memcpy(out, bytes.data(), 16);
      std::memcpy(out + size - 16, bytes.data() + size - 16, 16);
    } else {
      std::memcpy(out, bytes.data(), size);
    }
    count_ += size;
    block_[count_++] = CarriageReturn;
    block_[count_++] = LineFeed;
    column_ = 0;
    return;
  }
  writeBytes(bytes);
  lineEnd();
}

ErrorCode ChannelWriter::writeOut() {
  if (!handle_ || lost()) return 0;
  if (state_ == ChannelState::BufferedTruncating) {
    if (const FileError error = devices_.files.truncate(*handle_); error != FileError::None) {
      return transferFailureCode(error, characterDevice());
    }
    state_ = ChannelState::Buffered;
  }
  if (count_ == 0) return 0;
  std::size_t written = 0;
  const FileError error = devices_.files.write(*handle_, block_.get(), count_, written);
  if (error == FileError::None) {
    count_ = 0;
    return 0;
  }
  if (error == FileError::DiskFull) {
    loseFile();
    return characterDevice() ? errors::DeviceIoError : errors::DiskFull;
  }
  // Bytes that did reach the file are not written a second time.
  written = std::min(written, count_);
  std::memmove(block_.get(), block_.get() + written, count_ - written);
  count_ -= written;
  endIfInterrupted(error);
  return transferFailureCode(error, characterDevice());
}

// Writes out the full block; a channel without its file has no room to give.
ErrorCode ChannelWriter::makeRoom() {
  lookForInterruption();
  const ErrorCode failure = writeOut();
  if (failure == 0 && count_ == capacity_) return errors::BadFileNumber;
  return failure;
}

// The work is looked at by what it writes, not by what it reads: one short input line may
// stand for thousands of output lines. A full block of a disk file is a look; a device, which
// has no block, is looked at every LinesPerLook line ends.
void ChannelWriter::lookForInterruption() {
  linesToLook_ = LinesPerLook;
  checkInterruption(devices_.console, devices_.keyboard);
}

// What was stored stays in the file; the file is closed at once and the channel is lost.
void ChannelWriter::loseFile() {
  devices_.files.close(*handle_);
  handle_.reset();
  state_ = ChannelState::Lost;
}

ErrorCode ChannelWriter::giveBack(bool finished) {
  flushDevice(devices_, kind_);
  if (!handle_) return 0;
  const FileError error =
      finished ? devices_.files.commit(*handle_) : devices_.files.close(*handle_);
  handle_.reset();
  if (buffered()) state_ = ChannelState::Open;
  return error == FileError::None ? 0 : transferFailureCode(error, characterDevice());
}

}  // namespace textio
