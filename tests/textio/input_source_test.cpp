// Block reads, push-back, the sticky end and byte 26 of the input source.
#include "textio/input_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/errors.h"
#include "textio/error.h"
#include "textio/fields.h"

namespace textio {
namespace {

// Hands out the given chunks one read at a time, then 0; records every read's requested size.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    // Recorded before the check for the end, so the final read that finds nothing is counted as
    // well.
    requested.push_back(size);
    if (next_ == chunks_.size()) return 0;
    const std::string& chunk = chunks_[next_++];
    // Copies at most `size` bytes. The chunk is already ticked off, so the tail of one longer than
    // the buffer is never delivered; keep chunks within the block size.
    chunk.copy(reinterpret_cast<char*>(buffer), size);
    return std::min(size, chunk.size());
  }
  std::vector<std::size_t> requested;

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

// Raises `code` on the read numbered `failingRead` (1-based); before that it hands out "ab".
class FailingSource : public ByteSource {
 public:
  // The block size must be at least 2, as each successful read writes two bytes whatever size was
  // asked for.
  FailingSource(int failingRead, ErrorCode code) : failingRead_(failingRead), code_(code) {}
  std::size_t read(std::uint8_t* buffer, std::size_t) override {
    // The failing read is counted too, so the read after it succeeds again.
    if (++reads_ == failingRead_) raiseError(code_);
    buffer[0] = 'a';
    buffer[1] = 'b';
    return 2;
  }

 private:
  int failingRead_;
  ErrorCode code_;
  int reads_ = 0;
};

std::string drain(InputSource& source) {
  std::string bytes;
  for (int b = source.nextByte(); b != InputSource::End; b = source.nextByte()) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

using support::errorOf;

TEST(InputSourceBlocks, ABlockAndABitComeInTwoReadsThenTheEnd) {
  constexpr std::size_t Block = textio::FileBlockSize;
  // The letters a and b mark the last byte of the first block and the first byte of the second, so
  // a byte lost or doubled at the edge shows.
  std::string bytes(Block + 88, 'x');
  bytes[Block - 1] = 'a';
  bytes[Block] = 'b';
  MemorySource memory(bytes);
  InputSource source(memory);
  EXPECT_EQ(memory.readCount(), 0);  // opening reads nothing
  EXPECT_EQ(source.nextByte(), 'x');
  EXPECT_EQ(memory.readCount(), 1);
  for (std::size_t i = 1; i < Block - 1; ++i) source.nextByte();
  EXPECT_EQ(source.nextByte(), 'a');
  // To answer, atEnd has to look at the next byte, which fetches the second block; the byte itself
  // stays unread.
  EXPECT_FALSE(atEnd(source));  // the next byte is in the second block
  EXPECT_EQ(memory.readCount(), 2);
  EXPECT_EQ(source.nextByte(), 'b');
  for (std::size_t i = Block + 1; i < bytes.size(); ++i)
    EXPECT_NE(source.nextByte(), InputSource::End);
  EXPECT_EQ(memory.readCount(), 2);
  // A short block does not prove the end. moreData stays true until atEnd makes a third read, and
  // that one brings nothing.
  EXPECT_TRUE(source.moreData());
  EXPECT_TRUE(atEnd(source));
  EXPECT_EQ(memory.readCount(), 3);
  EXPECT_FALSE(source.moreData());
  // The end is sticky: no further read is asked of the file.
  EXPECT_EQ(source.nextByte(), InputSource::End);
  EXPECT_TRUE(atEnd(source));
  EXPECT_EQ(memory.readCount(), 3);
}

TEST(InputSourceBlocks, EveryReadAsksForTheBufferSize) {
  ChunkSource chunks({"abc", "de"});
  InputSource source(chunks, 3);
  EXPECT_EQ(drain(source), "abcde");
  // The short "de" is followed by another full request; only the empty third read ends the data.
  EXPECT_EQ(chunks.requested, (std::vector<std::size_t>{3, 3, 3}));
}

TEST(InputSourceBlocks, AnEmptyReadEndsTheDataForGoodEvenIfTheFileGrowsLater) {
  ChunkSource chunks({"ab", "", "cd"});
  InputSource source(chunks);
  EXPECT_EQ(drain(source), "ab");
  EXPECT_EQ(source.nextByte(), InputSource::End);
  EXPECT_TRUE(atEnd(source));
  // The "cd" chunk is never asked for: one read brought "ab" and the next, empty one settled the
  // end.
  EXPECT_EQ(chunks.requested.size(), 2u);
}

TEST(InputSourcePushBack, TheLastByteComesAgainAlsoAcrossBlocksOfOneByte) {
  MemorySource memory("xyz");
  InputSource source(memory, 1);
  EXPECT_EQ(source.nextByte(), 'x');
  source.pushBack();
  EXPECT_EQ(source.nextByte(), 'x');
  EXPECT_EQ(source.nextByte(), 'y');
  source.pushBack();
  EXPECT_EQ(drain(source), "yz");
  // Pushing back needs no new read, even when the block holds a single byte.
  EXPECT_EQ(memory.readCount(), 4);  // x, y, z and the empty read
}

TEST(InputSourcePushBack, AfterTheEndNothingIsGivenBack) {
  MemorySource memory("a");
  InputSource source(memory);
  EXPECT_EQ(source.nextByte(), 'a');
  EXPECT_EQ(source.nextByte(), InputSource::End);
  // There is no last byte to return to after End, so the call must neither revive 'a' nor undo the
  // end.
  source.pushBack();
  EXPECT_EQ(source.nextByte(), InputSource::End);
}

TEST(InputSourceCtrlZ, ByteTwentySixEndsTheTextAndStaysUnread) {
  const std::string bytes = "M30\r\n\x1A" + std::string("junk");
  MemorySource memory(bytes);
  InputSource source(memory);
  EXPECT_EQ(readChar(source), Text("M"));
  EXPECT_EQ(readChar(source), Text("3"));
  EXPECT_EQ(readChar(source), Text("0"));
  EXPECT_EQ(readChar(source), Text("\r"));
  EXPECT_FALSE(atEnd(source));  // the LF is left
  EXPECT_EQ(readChar(source), Text("\n"));
  EXPECT_TRUE(atEnd(source));
  EXPECT_TRUE(atEnd(source));
  EXPECT_FALSE(source.moreData());
  EXPECT_EQ(errorOf([&] { readChar(source); }), errors::InputPastEnd);
  EXPECT_EQ(source.nextByte(), InputSource::End);
  // Byte 26 settles the end inside the first block, so the file is not asked again.
  EXPECT_EQ(memory.readCount(), 1);
}

TEST(InputSourceCtrlZ, ADeviceDeliversByteTwentySixAsData) {
  MemorySource memory(
      "a\x1A"
      "b");
  // The last argument switches off the special meaning of byte 26. The literal is split because b
  // would otherwise be read as a further hex digit.
  InputSource source(memory, 1, false);
  EXPECT_EQ(drain(source),
            "a\x1A"
            "b");
}

TEST(InputSourceCtrlZ, ByteTwentySixFirstInASecondBlock) {
  ChunkSource chunks({"ab",
                      "\x1A"
                      "cd"});
  InputSource source(chunks, 2);
  EXPECT_EQ(drain(source), "ab");
  EXPECT_TRUE(atEnd(source));
  // Byte 26 is found at the start of the second block, and that ends the data without a third,
  // empty read.
  EXPECT_EQ(chunks.requested.size(), 2u);
}

TEST(InputSourceFailures, AFailingReadRaisesItsNumberAndKeepsWhatWasDelivered) {
  FailingSource failing(2, errors::PathFileAccessError);
  InputSource source(failing, 2);
  EXPECT_EQ(readChar(source), Text("a"));
  EXPECT_EQ(readChar(source), Text("b"));
  EXPECT_EQ(errorOf([&] { readChar(source); }), errors::PathFileAccessError);
  // A failure is not an end: the source remains usable, and the third read delivers "ab" afresh.
  EXPECT_TRUE(source.moreData());
  EXPECT_EQ(readChar(source), Text("a"));  // the next read is asked again
}

}  // namespace
}  // namespace textio
