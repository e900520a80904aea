// The modern reading in bounded memory, whatever the input: every allocation of this test
// program is counted, and the most bytes held at once while a reading runs must stay within a
// small bound however many bytes or lines the drill file has, or when it never ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/trap.h"

namespace {

std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> mostHeld{0};

// Each block keeps its size in front of it, so that a release knows what it gives back.
constexpr std::size_t SizeRoom = alignof(std::max_align_t);

void* counted(std::size_t size) {
  void* block = std::malloc(size + SizeRoom);
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  const std::size_t now = heldBytes += size;
  std::size_t most = mostHeld.load();
  while (now > most && !mostHeld.compare_exchange_weak(most, now)) {
  }
  return static_cast<char*>(block) + SizeRoom;
}

void released(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - SizeRoom;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  heldBytes -= size;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return counted(size);
}
void* operator new[](std::size_t size) {
  return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* pointer) noexcept {
  released(pointer);
}
void operator delete[](void* pointer) noexcept {
  released(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  released(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  released(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  released(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  released(pointer);
}

namespace {

// What a reading may hold beyond what was held before it: a line, the start of a file kept for
// the station's translation, the lines not understood that are shown, the tables.
constexpr std::size_t Bound = 2 * 1024 * 1024;

// A drill file made as it is read: `line(i)` for i = 0, 1, … up to `lines` lines, or without
// end when `lines` is 0. Only the line being read is held.
class MadeFile : public textio::ByteSource {
 public:
  MadeFile(std::function<std::string(std::uint64_t)> line, std::uint64_t lines)
      : line_(std::move(line)), lines_(lines) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t filled = 0;
    while (filled < size) {
      if (offset_ == pending_.size()) {
        if (lines_ != 0 && next_ == lines_) break;
        pending_ = line_(next_++);
        offset_ = 0;
      }
      const std::size_t taken = std::min(size - filled, pending_.size() - offset_);
      std::memcpy(buffer + filled, pending_.data() + offset_, taken);
      filled += taken;
      offset_ += taken;
    }
    bytes_ += filled;
    return filled;
  }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::function<std::string(std::uint64_t)> line_;
  std::uint64_t lines_;
  std::uint64_t next_ = 0;
  std::string pending_;
  std::size_t offset_ = 0;
  std::uint64_t bytes_ = 0;
};

// No key is ever typed; an interruption from outside arrives at the `at`-th look for one (never
// when 0).
class InterruptAt final : public host::KeySource {
 public:
  explicit InterruptAt(std::uint64_t at) : at_(at) {}
  host::Key readKey() override { return {host::KeyName::EndOfInput, 0}; }
  void discardTypeAhead() override {}
  bool interruptPending() override { return at_ != 0 && ++looks_ >= at_; }

 private:
  std::uint64_t at_;
  std::uint64_t looks_ = 0;
};

// Discards the script, counting its lines.
class LineCounter : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t) override { ++column_; }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    column_ = 0;
    ++lines;
  }
  std::uint64_t lines = 0;

 private:
  int column_ = 0;
};

struct Outcome {
  std::size_t mostHeld = 0;  // beyond what was held before the reading
  bool interrupted = false;
  app::ReadingCounts counts;
};

Outcome readHeld(MadeFile& file, std::uint64_t interruptAt = 0) {
  support::QuietConsole quiet({.inputStream = true});
  InterruptAt keys(interruptAt);
  app::RunState runState;
  runState.excellonFormat = app::parseFormatOption("AUTO");
  const app::ToolTable tools{};
  textio::InputSource drill(file);
  LineCounter script;
  Outcome outcome;
  const std::size_t before = heldBytes.load();
  mostHeld = before;
  try {
    outcome.counts =
        support::readDrillFile(drill, script, quiet.console, quiet.printer, keys, runState, tools);
  } catch (const textio::EndSignal& end) {
    outcome.interrupted = end.exitStatus == textio::ExitInterrupted;
  }
  outcome.mostHeld = mostHeld.load() - before;
  return outcome;
}

std::string numbered(const char* prefix, std::uint64_t i) {
  return prefix + std::to_string(i) + "\r\n";
}

constexpr std::uint64_t Megabyte = 1024 * 1024;
// The pieces the files below are made of: small beside the bound.
constexpr std::size_t Piece = 64 * 1024;
constexpr std::uint64_t PiecesPerMegabyte = Megabyte / Piece;

TEST(ReadingMemory, StaysWithinItsBoundWhateverTheFile) {
  struct Row {
    const char* file;
    std::function<std::string(std::uint64_t)> line;
    std::uint64_t lines;
  };
  const Row rows[] = {
      {"64 MB of zero bytes", [](std::uint64_t) { return std::string(Piece, '\0'); },
       64 * PiecesPerMegabyte},
      {"a million different lines not understood",
       [](std::uint64_t i) { return numbered("FOO", i); }, 1'000'000},
      {"a million different lines skipped", [](std::uint64_t i) { return numbered("G02X", i); },
       1'000'000},
      {"64 MB of blank lines in front of a header",
       [](std::uint64_t i) {
         return i < 64 * PiecesPerMegabyte ? std::string(Piece, '\n') : "%%1000\r\n";
       },
       64 * PiecesPerMegabyte + 1},
      {"a line of 64 MB with a coordinate",
       [](std::uint64_t i) { return i == 0 ? std::string("X1Y1") : std::string(Piece, '7'); },
       64 * PiecesPerMegabyte + 1},
      {"bytes 26, 32 MB of them, then a hole",
       [](std::uint64_t i) {
         return i < 32 * PiecesPerMegabyte ? std::string(Piece, '\x1a') : "\r\nX1Y1\r\n";
       },
       32 * PiecesPerMegabyte + 1},
  };
  for (const Row& row : rows) {
    MadeFile file(row.line, row.lines);
    const Outcome outcome = readHeld(file);
    EXPECT_FALSE(outcome.interrupted) << row.file;
    EXPECT_LT(outcome.mostHeld, Bound) << row.file;
    EXPECT_GT(file.bytes(), 8 * Megabyte) << row.file;
  }
}

// A file without end (as /dev/zero is) is read in the same bound until an interruption from
// outside ends the reading, although no line of it ever ends.
TEST(ReadingMemory, AFileWithoutEndIsReadInItsBoundUntilInterrupted) {
  struct Row {
    const char* file;
    std::function<std::string(std::uint64_t)> line;
  };
  const Row rows[] = {
      {"zero bytes", [](std::uint64_t) { return std::string(Piece, '\0'); }},
      {"line ends", [](std::uint64_t) { return std::string(Piece, '\n'); }},
      {"bytes 26", [](std::uint64_t) { return std::string(Piece, '\x1a'); }},
      {"lines not understood", [](std::uint64_t i) { return numbered("FOO", i); }},
  };
  for (const Row& row : rows) {
    MadeFile file(row.line, 0);
    const Outcome outcome = readHeld(file, 2000);
    EXPECT_TRUE(outcome.interrupted) << row.file;
    EXPECT_LT(outcome.mostHeld, Bound) << row.file;
    EXPECT_GT(file.bytes(), Megabyte) << row.file;
  }
}

}  // namespace
