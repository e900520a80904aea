// The hole lines the modern reading takes where they stand, a word at a time, against the same
// lines taken the general way: a comment behind each coordinate line keeps it off the lean
// paths, and the script must be the same byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "tests/support/memory_sink.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "tests/support/scripted_keys.h"
#include "textio/trap.h"

namespace {

struct Reading {
  std::string script;
  app::ReadingCounts counts;
};

Reading read(const std::string& drill, const char* option) {
  support::QuietConsole quiet({.inputStream = true});
  support::SameKey keys;
  app::RunState runState;
  runState.excellonFormat = app::parseFormatOption(option);
  const app::ToolTable tools{};
  textio::MemorySource source(drill);
  textio::InputSource input(source);
  support::MemorySink script;
  const app::ReadingCounts counts =
      support::readDrillFile(input, script, quiet.console, quiet.printer, keys, runState, tools);
  return {script.bytes(), counts};
}

// A number of 1 to 9 (or `maxDigits`) digits, with leading zeros now and then, sometimes signed.
std::string number(std::mt19937_64& random, bool mayBeSigned, int maxDigits = 9) {
  const int digits = static_cast<int>(random() % static_cast<unsigned>(maxDigits)) + 1;
  std::string text;
  for (int i = 0; i < digits; ++i) text.push_back(static_cast<char>('0' + random() % 10));
  if (mayBeSigned && random() % 8 == 0) text.insert(0, 1, '-');
  return text;
}

TEST(ModernReadingLean, PlainLinesGiveWhatTheGeneralWayGives) {
  struct Case {
    const char* header;
    const char* option;
    const char* body;  // statements at the start of the body
    int maxDigits = 9;
    // Holes at least: the rest of the lines name points beyond what a hole line shows.
    unsigned minHoles = 1500;
  };
  const Case cases[] = {
      {"INCH,TZ", "INCH,TZ,000.000", ""},
      {"INCH,LZ", "AUTO", ""},
      {"METRIC,TZ", "METRIC,TZ,000.000", ""},
      {"METRIC,LZ,0000.0000", "AUTO", ""},
      {"INCH,TZ", "INCH,TZ,00.00000", ""},
      {"INCH,LZ", "INCH,LZ,0.000000000", ""},
      {"METRIC,TZ", "METRIC,TZ,000000000.0", ""},
      {"INCH,TZ", "AUTO", "M71\r\n"},              // file unit other than the grid's
      {"METRIC,LZ", "AUTO", "G93X1234Y-567\r\n"},  // an offset
      {"INCH,TZ", "AUTO", "G91\r\n", 9, 0},        // incremental, soon beyond the fields
      {"INCH,TZ", "AUTO", "G91\r\n", 4, 50},       // incremental, longer within them
  };
  const char* const lineEnds[] = {"\r\n", "\n", "\r"};
  std::mt19937_64 random(11);
  for (const Case& c : cases) {
    for (const char* lineEnd : lineEnds) {
      // Enough lines for several blocks of the source, so that some cross a block's end.
      std::string head = "M48\r\n";
      head += c.header;
      head += "\r\nT1C0.8\r\n%\r\n";
      head += c.body;
      head += "T1\r\n";
      std::string lean = head;
      std::string general = head;
      for (int i = 0; i < 6000; ++i) {
        std::string line;
        const int kind = static_cast<int>(random() % 10);
        if (kind != 0) {
          line.push_back('X');
          line += number(random, kind == 1, c.maxDigits);
        }
        if (kind != 9) {
          line.push_back('Y');
          line += number(random, kind == 2, c.maxDigits);
        }
        if (kind == 3) line.insert(line.find('Y'), ".5");
        lean += line;
        lean += lineEnd;
        general += line;
        general += " ;";
        general += lineEnd;
      }
      lean += "M30\r\n";
      general += "M30\r\n";
      const Reading fast = read(lean, c.option);
      const Reading reference = read(general, c.option);
      EXPECT_EQ(fast.counts.holes, reference.counts.holes) << c.header << " " << c.option;
      EXPECT_EQ(fast.counts.skippedLines, reference.counts.skippedLines) << c.header;
      // Nearly every line is read; those whose numbers the hole line cannot show are skipped
      // by both ways alike.
      EXPECT_GT(fast.counts.holes + fast.counts.skippedLines, 5000u) << c.header << " " << c.option;
      EXPECT_GE(fast.counts.holes, c.minHoles) << c.header << " " << c.option;
      ASSERT_EQ(fast.script, reference.script) << c.header << " " << c.option;
    }
  }
}

// The lean path writes the hole line of a plain line from single-precision values: for every
// number of up to seven digits and every power of ten it may divide by, the quotient rounded
// once to binary32 is the quotient rounded to binary64 and then to binary32.
TEST(ModernReadingLean, SingleQuotientsAreThoseThroughBinary64) {
  double power = 1;
  for (int exponent = 1; exponent <= 10; ++exponent) {
    power *= 10;
    // Through volatile, so that neither quotient is worked out at compile time.
    const volatile double wide = power;
    const volatile float narrow = static_cast<float>(power);
    ASSERT_EQ(static_cast<double>(narrow), power);
    std::uint32_t differing = 0;
    for (std::uint32_t digits = 0; digits < 10'000'000; ++digits) {
      const float throughWide = static_cast<float>(static_cast<double>(digits) / wide);
      const float once = static_cast<float>(digits) / narrow;
      differing += throughWide != once ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "10^" << exponent;
  }
}

// The lines read where they stand still look for an interruption from outside.
TEST(ModernReadingLean, AnInterruptionEndsALongRunOfPlainLines) {
  std::string drill = "M48\r\nINCH,TZ\r\n%\r\nT1\r\n";
  for (int i = 0; i < 5000; ++i) drill += "X1000Y2000\r\n";
  drill += "M30\r\n";
  support::QuietConsole quiet({.inputStream = true});
  support::ScriptedKeys keys;
  keys.setInterruptPending(true);
  app::RunState runState;
  runState.excellonFormat = app::parseFormatOption("AUTO");
  const app::ToolTable tools{};
  textio::MemorySource source(drill);
  textio::InputSource input(source);
  support::MemorySink script;
  try {
    support::readDrillFile(input, script, quiet.console, quiet.printer, keys, runState, tools);
    FAIL() << "the reading ran to its end";
  } catch (const textio::EndSignal& end) {
    EXPECT_EQ(end.exitStatus, textio::ExitInterrupted);
  }
  EXPECT_LT(script.bytes().size(), 5000 * std::string("Hole (   0.1000    0.2000);\r\n").size());
}

}  // namespace
