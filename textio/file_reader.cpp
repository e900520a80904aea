#include "textio/file_reader.h"

#include <algorithm>
#include <cstring>

#include "textio/error.h"
#include "textio/file_errors.h"

namespace textio {

FileReader::FileReader(host::FileSystem& files, host::FileHandle handle, bool characterDevice)
    : files_(&files), handle_(handle), characterDevice_(characterDevice) {}

std::size_t FileReader::read(std::uint8_t* buffer, std::size_t size) {
  if (characterDevice_) {
    std::size_t count = 0;
    const host::FileError error = files_->read(handle_, buffer, size, count);
    if (error != host::FileError::None) raiseError(transferFailureCode(error, true));
    return count;
  }
  return deliver(buffer, size);
}

// Reads the next block; false at the end of the file.
bool FileReader::fetchBlock() {
  std::size_t count = 0;
  const host::FileError error = files_->read(handle_, block_.data(), block_.size(), count);
  if (error != host::FileError::None) raiseError(transferFailureCode(error, false));
  count_ = count;
  position_ = 0;
  return count_ > 0;
}

// Fills `buffer` from the current block, reading a new block only when nothing is left to
// deliver, so that the file is read exactly once per block.
std::size_t FileReader::deliver(std::uint8_t* buffer, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    if (pendingLf_) {
      buffer[n++] = '\n';
      pendingLf_ = false;
      continue;
    }
    if (position_ == count_ && (n > 0 || !fetchBlock())) break;
    const std::uint8_t* run = block_.data() + position_;
    const std::size_t room = std::min(count_ - position_, size - n);
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(run, '\n', room));
    const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - run) : room;
    std::memcpy(buffer + n, run, length);
    n += length;
    position_ += length;
    if (length > 0) lastWasCr_ = run[length - 1] == '\r';
    if (lf != nullptr) {
      ++position_;
      if (!lastWasCr_) {
        buffer[n++] = '\r';
        pendingLf_ = true;
      } else {
        buffer[n++] = '\n';
      }
      lastWasCr_ = false;
    }
  }
  return n;
}

}  // namespace textio
