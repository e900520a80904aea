#include "textio/file_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/byte_words.h"
#include "textio/error.h"
#include "textio/file_errors.h"

namespace textio {

FileReader::FileReader(host::FileSystem& files, host::FileHandle handle, bool characterDevice)
    : files_(&files), handle_(handle), characterDevice_(characterDevice) {}

std::size_t FileReader::read(std::uint8_t* buffer, std::size_t size) {
  if (characterDevice_) {
    std::size_t count = 0;
    const host::FileError error = readFile(buffer, size, count);
    if (error != host::FileError::None) raiseError(transferFailureCode(error, true));
    return count;
  }
  return deliver(buffer, size);
}

// One read of the file, a safe point before it; a read whose wait a resize cut short is asked
// again after the next safe point, an interrupted one ends the program.
host::FileError FileReader::readFile(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  host::FileError error = host::FileError::Resized;
  while (error == host::FileError::Resized) {
    if (beforeRead_) beforeRead_();
    error = files_->read(handle_, buffer, size, count);
  }
  endIfInterrupted(error);
  return error;
}

// Reads the next block; false at the end of the file.
bool FileReader::fetchBlock() {
  std::size_t count = 0;
  const host::FileError error = readFile(block_.data(), block_.size(), count);
  if (error != host::FileError::None) raiseError(transferFailureCode(error, false));
  count_ = count;
  position_ = 0;
  return count_ > 0;
}

// Copies the bytes of `run` before its first bare LF to `out` and tells how many they are:
// `room` when it has none. The bytes are checked eight at a time, each LF against the byte
// before it (the last of the previous block for the first), so a CR LF file goes through in one
// piece per block. `out` must have room for `room` bytes; those behind the copied ones may be
// overwritten.
template <bool Copy>
std::size_t FileReader::plainRun(const std::uint8_t* run, std::size_t room,
                                 std::uint8_t* out) const {
  std::size_t i = 0;
  std::uint8_t before = lastWasCr_ ? '\r' : 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions for it.
  const __m128i lineFeeds = _mm_set1_epi8('\n');
  const __m128i returns = _mm_set1_epi8('\r');
  for (; i + 16 <= room; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + i));
    if constexpr (Copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds)));
    if (lf != 0) {
      const auto cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, returns)));
      // Bit k of `afterCr`: byte k-1 of the run is a CR.
      const unsigned afterCr = (cr << 1) | (before == '\r' ? 1u : 0u);
      if (const unsigned bare = lf & ~afterCr; bare != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(bare));
      }
    }
    before = run[i + 15];
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= room; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, run + i, sizeof word);
      if constexpr (Copy) std::memcpy(out + i, &word, sizeof word);
      // Byte k of `previous` is byte k-1 of the run.
      const std::uint64_t previous = (word << 8) | before;
      const std::uint64_t bare = bytesEqualTo(word, '\n') & ~bytesEqualTo(previous, '\r');
      if (bare != 0) return i + static_cast<std::size_t>(std::countr_zero(bare)) / 8;
      before = run[i + 7];
    }
  }
  for (; i < room; before = run[i++]) {
    if (run[i] == '\n' && before != '\r') return i;
    if constexpr (Copy) out[i] = run[i];
  }
  return room;
}

std::size_t FileReader::copyPlain(const std::uint8_t* run, std::size_t room,
                                  std::uint8_t* out) const {
  return plainRun<true>(run, room, out);
}

// A block read straight into the caller's buffer, where it has room for one and nothing waits
// in the block: the bytes stay where they lie up to the first bare LF, and the rest from there
// on goes into the block, to be delivered as any other (a CR LF file is never copied).
std::size_t FileReader::deliverInPlace(std::uint8_t* buffer) {
  std::size_t count = 0;
  const host::FileError error = readFile(buffer, BlockSize, count);
  if (error != host::FileError::None) raiseError(transferFailureCode(error, false));
  if (count == 0) return 0;
  const std::size_t plain = plainRun<false>(buffer, count, nullptr);
  if (plain == count) {
    lastWasCr_ = buffer[count - 1] == '\r';
    return count;
  }
  if (plain > 0) lastWasCr_ = buffer[plain - 1] == '\r';
  std::memcpy(block_.data(), buffer + plain, count - plain);
  count_ = count - plain;
  position_ = 0;
  return plain;
}

// Fills `buffer` from the current block, reading a new block only when nothing is left to
// deliver, so that the file is read exactly once per block.
// The bytes as they are in the file, once a bare LF may stand: what waits first (the LF of a bare
// LF delivered as CR LF, the rest of the block), then blocks read straight into the buffer.
std::size_t FileReader::deliverAsRead(std::uint8_t* buffer, std::size_t size) {
  std::size_t n = 0;
  if (pendingLf_) {
    buffer[n++] = '\n';
    pendingLf_ = false;
  }
  if (position_ == count_ && n == 0) {
    if (size >= BlockSize) {
      std::size_t count = 0;
      const host::FileError error = readFile(buffer, BlockSize, count);
      if (error != host::FileError::None) raiseError(transferFailureCode(error, false));
      return count;
    }
    if (!fetchBlock()) return 0;
  }
  const std::size_t taken = std::min(count_ - position_, size - n);
  std::memcpy(buffer + n, block_.data() + position_, taken);
  position_ += taken;
  return n + taken;
}

std::size_t FileReader::deliver(std::uint8_t* buffer, std::size_t size) {
  if (bareLineFeeds_) return deliverAsRead(buffer, size);
  std::size_t n = 0;
  if (!pendingLf_ && position_ == count_ && size >= BlockSize) {
    n = deliverInPlace(buffer);
    if (n == 0 && position_ == count_) return 0;  // the end of the file
  }
  while (n < size) {
    if (pendingLf_) {
      buffer[n++] = '\n';
      pendingLf_ = false;
      continue;
    }
    if (position_ == count_ && (n > 0 || !fetchBlock())) break;
    const std::uint8_t* run = block_.data() + position_;
    const std::size_t room = std::min(count_ - position_, size - n);
    const std::size_t length = copyPlain(run, room, buffer + n);
    n += length;
    position_ += length;
    if (length > 0) lastWasCr_ = run[length - 1] == '\r';
    if (length < room) {
      // A bare LF: CR now, its LF next.
      ++position_;
      buffer[n++] = '\r';
      pendingLf_ = true;
      lastWasCr_ = false;
    }
  }
  return n;
}

}  // namespace textio
