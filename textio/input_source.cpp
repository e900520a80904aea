#include "textio/input_source.h"

#include <algorithm>
#include <cstring>

namespace textio {

std::size_t MemorySource::read(std::uint8_t* buffer, std::size_t size) {
  ++reads_;
  const std::size_t taken = std::min(size, bytes_.size() - position_);
  if (taken > 0) std::memcpy(buffer, bytes_.data() + position_, taken);
  position_ += taken;
  return taken;
}

InputSource::InputSource(ByteSource& file, std::size_t bufferSize, bool ctrlZEnds)
    : file_(&file), buffer_(std::max<std::size_t>(bufferSize, 1)), ctrlZEnds_(ctrlZEnds) {}

int InputSource::nextByteSlow() {
  if (!moreData_) return End;
  if (position_ == count_) {
    // A failing read raises and leaves the source as it was.
    const std::size_t got = file_->read(buffer_.data(), buffer_.size());
    position_ = 0;
    count_ = std::min(got, buffer_.size());
    if (count_ == 0) {
      moreData_ = false;
      return End;
    }
  }
  const std::uint8_t byte = buffer_[position_];
  if (byte == control::EndOfText && ctrlZEnds_) {
    // Byte 26 stays unread, and nothing after it is ever delivered.
    moreData_ = false;
    count_ = position_;
    return End;
  }
  ++position_;
  return byte;
}

}  // namespace textio
