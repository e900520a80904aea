// The bytes of a file opened for reading: a buffer filled one block at a time, one byte of
// push-back, and an end that stays once it was met. Byte 26 ends the text of a disk file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace textio {

// Where an InputSource fetches its blocks from: a file behind a channel, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; 0 means the end. A failure is raised as a
  // RuntimeError by the source itself.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
};

// A ByteSource over bytes held in memory (tests, benchmarks, fuzzing).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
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

  // `bufferSize` is 512 for disk files and 1 for character devices; `ctrlZEnds` is false on
  // character devices, where byte 26 is ordinary data.
  explicit InputSource(ByteSource& file, std::size_t bufferSize = 512, bool ctrlZEnds = true);

  // The next byte 0 to 255, or End.
  int nextByte();
  // Makes the byte delivered last the next one again; only directly after a delivered byte.
  void pushBack();
  bool moreData() const { return moreData_; }

 private:
  // Implementation members are the implementer's (see input_source.cpp).
  ByteSource* file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  bool moreData_ = true;
  bool ctrlZEnds_;
};

}  // namespace textio
