// The hole lines the modern reading takes where they stand, in runs laid out from their digits
// or one at a time from their binary32 numbers, against the same lines taken the general way: a
// comment behind each coordinate line keeps it off the lean paths, and the script must be the
// same byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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
  std::string console;  // the format, the table of tools, the checks, the count line
};

// `lineRoom`: the room the script offers for lines laid out in place, 0 for none; `runs`:
// whether runs of hole lines are laid out from their digits.
Reading read(const std::string& drill, const char* option, std::size_t lineRoom = 4096,
             bool runs = true) {
  support::MemoryStream consoleBytes;
  textio::Console console{support::streamConsole(consoleBytes)};
  textio::Printer printer{console};
  support::SameKey keys;
  app::RunState runState;
  runState.excellonFormat = app::parseFormatOption(option);
  EXPECT_TRUE(runState.excellonFormat.has_value()) << option;
  const app::ToolTable tools{};
  textio::MemorySource source(drill);
  textio::InputSource input(source);
  support::MemorySink script(lineRoom);
  const app::ReadingCounts counts =
      support::readDrillFile(input, script, console, printer, keys, runState, tools, runs);
  console.flush();
  return {script.bytes(), counts, consoleBytes.bytes()};
}

// The same lines with a comment behind each coordinate line: the general way reads them all.
std::string offTheLeanPaths(const std::string& drill) {
  std::string general;
  std::size_t at = 0;
  while (at < drill.size()) {
    std::size_t end = drill.find_first_of("\r\n", at);
    if (end == std::string::npos) end = drill.size();
    general.append(drill, at, end - at);
    if (end > at && (drill[at] == 'X' || drill[at] == 'Y')) general += " ;";
    std::size_t next = end;
    if (next < drill.size()) next += drill.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    general.append(drill, end, next - end);
    at = next;
  }
  return general;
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

namespace {

// The three ways on one file: runs laid out from the digits (in a roomy block and in a small
// one that fills every few lines), single lines from binary32 numbers, and the general way.
void expectOneScript(const std::string& drill, const char* option, const std::string& what) {
  const Reading reference = read(offTheLeanPaths(drill), option);
  const Reading runs = read(drill, option);
  const Reading smallBlock = read(drill, option, 61);
  const Reading single = read(drill, option, 4096, false);
  EXPECT_EQ(runs.script, reference.script) << what;
  EXPECT_EQ(smallBlock.script, reference.script) << what << " (a small block)";
  EXPECT_EQ(single.script, reference.script) << what << " (line by line)";
  // What the checks and the table of tools say rests on every number and hole read.
  EXPECT_EQ(runs.console, single.console) << what;
  EXPECT_EQ(smallBlock.console, single.console) << what << " (a small block)";
  EXPECT_EQ(runs.counts.holes, reference.counts.holes) << what;
  EXPECT_EQ(runs.counts.skippedLines, reference.counts.skippedLines) << what;
}

}  // namespace

// Numbers at the edges of the field from the digits: four decimals and five, trailing zeros
// beyond four, 1023.9999 and 1024, negative zero, the limits of the field with and without a
// sign, leading zeros, a point without digits on one side, and values a binary32 rounds across
// a digit of the fourth place; each as X and as Y, with the other axis kept and given.
TEST(ModernReadingLean, NumbersAtTheEdgesGiveWhatTheGeneralWayGives) {
  const char* const numbers[] = {
      "0",
      "0.0",
      "-0.00",
      "-0",
      "+0.5",
      "0.0001",
      "-0.0001",
      "0.00005",
      "-0.00005",
      "0.00015",
      "0.12345",
      "1.23450",
      "1.2345000",
      "12.3456789",
      "5.",
      ".5",
      "-.5",
      "-5.",
      "0000.5",
      "00012.25",
      "-012.5",
      "1023.9999",
      "-1023.9999",
      "1024",
      "1024.0",
      "1023.99995",
      "1000.00005",
      "999.99995",
      "9999.9999",
      "-999.9999",
      "-999.99995",
      "-1000.0",
      "-1000",
      "8191.9995",
      "8.00005",
      "3.14159",
      "2.5",
      "0.00049",
      "123.4",
      "7",
      "12345",
      "-12345",
      "000",
      "123456789",
      "1.",
      "-0.",
      "+.0001",
      "1023.",
      "1023.00001",
      // A binary32 shows these with another fourth decimal: beyond the field from the digits.
      "1024.0003",
      "2000.0003",
      "-567.5",
      "5000.0001",
      "9000.0001",
      "-100.0003",
  };
  const char* const formats[][2] = {
      {"METRIC,TZ", "AUTO"},
      {"INCH,TZ", "INCH,TZ,00.0000"},
      {"METRIC,LZ", "METRIC,LZ,000.000"},
      {"INCH,TZ", "INCH,TZ,000.00000"},  // whole numbers of five decimals: never from the digits
  };
  for (const auto& format : formats) {
    std::string drill = "M48\r\n";
    drill += format[0];
    drill += "\r\nT1C0.8\r\n%\r\nT1\r\n";
    // The first lines of a file are read the general way where the option leaves its format to
    // the evidence: room for them in front.
    for (int i = 0; i < 2000; ++i) drill += "X1.5Y2.5\r\n";
    for (const char* a : numbers) {
      drill += "X1.5Y2.5\r\n";
      drill += std::string("X") + a + "\r\n";
      drill += std::string("Y") + a + "\r\n";
      drill += std::string("X") + a + "Y" + a + "\r\n";
      drill += std::string("Y") + a + "X3.25\r\n";
      drill += std::string("X-7.5Y") + a + "\r\n";
      drill += "Y4\r\n";
    }
    drill += "M30\r\n";
    expectOneScript(drill, format[1], std::string(format[0]) + " " + format[1]);
  }
}

// The whole file's tally of numbers, which the checks look at, takes the numbers of the runs as
// the general way's: numbers without a point only after the first lines, long and short ones,
// and points of every size.
TEST(ModernReadingLean, TheRunsNumbersCountForTheChecks) {
  for (const char* header : {"METRIC", "INCH", "METRIC,TZ", "INCH,LZ"}) {
    std::string drill = "M48\r\n";
    drill += header;
    drill += "\r\nT1C0.8\r\n%\r\nT1\r\n";
    char line[64];
    for (int i = 0; i < 2500; ++i) {
      std::snprintf(line, sizeof line, "X%d.%dY%d.25\r\n", i % 50, i % 7, i / 50 + 1);
      drill += line;
    }
    for (int i = 0; i < 300; ++i) {
      std::snprintf(line, sizeof line, "X%dY%d\r\nX%d.5Y%d.125\r\n", 1000 + i * 7, 20 + i % 9,
                    i % 100, 900 + i % 99);
      drill += line;
    }
    drill += "M30\r\n";
    const Reading runs = read(drill, "AUTO");
    const Reading single = read(drill, "AUTO", 4096, false);
    EXPECT_EQ(runs.script, single.script) << header;
    EXPECT_EQ(runs.console, single.console) << header;
    EXPECT_EQ(runs.counts.checksFailed, single.counts.checksFailed) << header;
  }
}

// Generated files of decimal coordinates: one to five integer digits, zero to six decimals,
// signs now and then, modal lines, a tool change or a comment among them, all three line ends;
// long enough for several blocks of the source.
TEST(ModernReadingLean, GeneratedDecimalFilesGiveWhatTheGeneralWayGives) {
  std::mt19937_64 random(27);
  const auto decimal = [&random] {
    std::string text;
    if (random() % 6 == 0) text += random() % 2 == 0 ? "-" : "+";
    const int integers = static_cast<int>(random() % 5);
    const int decimals = static_cast<int>(random() % 7);
    for (int i = 0; i < integers; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    if (decimals > 0 || integers == 0 || random() % 4 == 0) text.push_back('.');
    for (int i = 0; i < decimals; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    if (integers == 0 && decimals == 0) text.push_back('0');
    return text;
  };
  const char* const lineEnds[] = {"\r\n", "\n", "\r"};
  for (const char* option : {"AUTO", "METRIC,TZ", "INCH,LZ,00.0000"}) {
    for (const char* lineEnd : lineEnds) {
      std::string drill = std::string("M48") + lineEnd + "METRIC,TZ" + lineEnd + "T1C0.8" +
                          lineEnd + "T2C1.0" + lineEnd + "%" + lineEnd + "T1" + lineEnd;
      for (int i = 0; i < 30000; ++i) {
        const int kind = static_cast<int>(random() % 16);
        if (kind == 0) {
          drill += random() % 2 == 0 ? "T2" : "T1";
        } else if (kind == 1) {
          drill += ";a comment";
        } else if (kind < 4) {
          drill.push_back(kind == 2 ? 'X' : 'Y');
          drill += decimal();
        } else {
          drill.push_back('X');
          drill += decimal();
          drill.push_back('Y');
          drill += decimal();
        }
        drill += lineEnd;
      }
      drill += "M30";
      drill += lineEnd;
      expectOneScript(drill, option, option);
    }
  }
}
