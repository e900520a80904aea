// The lean paths of the translation (plain coordinate lines read in place, hole lines written in
// one run) against the general path: random drill files of coordinate lines, ordinary and odd,
// must give the same script, the same console and the same failure on both, whatever the size
// of the source's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/drill.h"
#include "tests/support/memory_sink.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/digit_field.h"
#include "textio/error.h"
#include "textio/input_source.h"
#include "textio/number_mask.h"

namespace {

// What one translation leaves behind.
struct Outcome {
  std::string script;
  std::string console;
  int failure = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "failure " << outcome.failure << ", script «" << outcome.script << "», console «"
       << outcome.console << "»";
}

Outcome translate(std::string_view drillBytes, std::size_t bufferSize, bool trace, bool lean,
                  const app::ToolTable& tools) {
  support::MemoryStream consoleBytes;
  textio::Console console{support::streamConsole(consoleBytes)};
  textio::Printer printer{console};
  support::MemorySink script;
  support::SameKey enter({host::KeyName::Byte, 13});  // a trace pause never waits
  app::RunState runState;
  runState.traceMode = trace ? 1 : 0;
  textio::MemorySource file(drillBytes);
  textio::InputSource drill(file, bufferSize);
  Outcome outcome;
  try {
    if (lean) {
      support::translateStation(drill, script, console, printer, enter, runState, tools);
    } else {
      support::translateStationGeneral(drill, script, console, printer, enter, runState, tools);
    }
  } catch (const textio::RuntimeError& error) {
    outcome.failure = error.code();
  }
  console.flush();
  outcome.script = script.bytes();
  outcome.console = consoleBytes.bytes();
  return outcome;
}

// Random drill files: mostly plain coordinate lines, with every kind of number a coordinate
// may hold and the line ends and odd lines that must leave the lean path.
class DrillFiles {
 public:
  explicit DrillFiles(unsigned seed) : random_(seed) {}

  std::string next() {
    static constexpr const char* headers[] = {"%\r\n", "%%1000\r\n", "%%3000\r\n", ""};
    std::string file = "M48\r\n";
    file += headers[pick(4)];
    const int lines = 1 + pick(120);
    for (int i = 0; i < lines; ++i) file += line();
    if (pick(2) == 0) file += "M30\r\n";
    return file;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + pick(10)));
    return text;
  }

  // A coordinate: usually an optional sign and up to eleven digits; sometimes a point, an
  // exponent, a blank inside, a radix number, or no digit at all.
  std::string number() {
    static constexpr const char* signs[] = {"", "", "", "-", "+", "--", "- "};
    std::string text = signs[pick(7)];
    const int count = pick(10) < 8 ? 1 + pick(9) : pick(12);
    text += digits(count);
    switch (pick(60)) {
      case 0:
        text.append(".").append(digits(pick(4)));
        break;
      case 1:
        text.append("E").append(digits(pick(2)));
        break;
      case 2:
        text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), 1, ' ');
        break;
      case 3:
        text = "&H" + digits(2);
        break;
      default:
        break;
    }
    return text;
  }

  std::string lineEnd() {
    switch (pick(20)) {
      case 0:
        return "\n";  // joins the next line in a text field
      case 1:
        return "\r";
      case 2:
        return " \r\n";
      case 3:
        return ",\r\n";
      default:
        return "\r\n";
    }
  }

  // Lines that raise a failure (no "Y", a bad suffix) are rare, so that most files run long.
  std::string line() {
    switch (pick(150)) {
      case 0:
        return "T0" + digits(1) + "\r\n";
      case 1:
        return std::string("X").append(number()) + "Y" + number() + "T0" + digits(1) + lineEnd();
      case 2:
        return pick(4) == 0 ? std::string("X").append(number()) + lineEnd()
                            : std::string("T").append(digits(2)) + "\r\n";  // 5
      case 3:
        return std::string("Y").append(number()) + "\r\n";
      case 4:
        return std::string("x").append(number()) + "Y" + number() + "\r\n";
      case 5:
        return "\r\n";
      case 6:
        return std::string("X").append(number()) + "y" + number() + "Y" + number() + lineEnd();
      case 7:
        return std::string("X").append(number()) + "Y" + number() + "\x1A" + "X1Y2\r\n";
      default:
        return std::string("X").append(number()) + "Y" + number() + lineEnd();
    }
  }

  std::mt19937 random_;
};

TEST(LeanPaths, RandomCoordinateLinesGiveTheBytesOfTheGeneralPath) {
  app::ToolTable tools{};
  for (std::size_t i = 0; i < tools.size(); ++i) tools[i] = 0.05f * static_cast<float>(i % 97);
  DrillFiles files(1212);
  int holes = 0;
  for (int n = 0; n < 600; ++n) {
    const std::string file = files.next();
    const bool trace = n % 10 == 9;
    for (std::size_t bufferSize : {textio::FileBlockSize, std::size_t{1}, std::size_t{7},
                                   std::size_t{16}, std::size_t{29}}) {
      const Outcome general = translate(file, bufferSize, trace, false, tools);
      const Outcome lean = translate(file, bufferSize, trace, true, tools);
      ASSERT_EQ(lean.failure, general.failure) << "file " << n << ", buffer " << bufferSize;
      ASSERT_EQ(lean.script, general.script) << "file " << n << ", buffer " << bufferSize;
      ASSERT_EQ(lean.console, general.console) << "file " << n << ", buffer " << bufferSize;
      if (bufferSize == textio::FileBlockSize) {
        for (std::size_t at = lean.script.find("Hole ("); at != std::string::npos;
             at = lean.script.find("Hole (", at + 1)) {
          ++holes;
        }
      }
    }
  }
  EXPECT_GT(holes, 20000);  // the files hold many holes, not only failures
}

// The edges of a plain line, one by one: the largest numbers the lean path reads, the first it
// leaves, signs and zeros, and a line whose line end is not in the buffer yet.
TEST(LeanPaths, PlainLineEdgesGiveTheBytesOfTheGeneralPath) {
  const char* const lines[] = {
      "X999999999Y999999999",
      "X1000000000Y1",
      "X0000000001Y1",
      "X16777217Y16777219",
      "X-0Y+0",
      "X-1Y-99999999",
      "X+5Y-5",
      "X0Y0",
      "X12345678Y87654321",
      "XY1",
      "X1Y",
      "X-Y1",
      "X1Y2T",
      "X01Y02 ",
      "X1Y2\r",
      "X99999.5Y1",
      "X5%Y6",
      "X1Y40000%",
      "X1E3Y2",
      "X1Y2E400",
  };
  app::ToolTable tools{};
  for (const char* header : {"%\r\n", "%%1000\r\n", "%%3000\r\n"}) {
    for (const char* line : lines) {
      for (const std::string end : {"\r\n", "\r\nM30\r\n", ""}) {
        const std::string file = std::string(header) + line + end;
        for (std::size_t bufferSize : {textio::FileBlockSize, std::size_t{3}, std::size_t{8}}) {
          EXPECT_EQ(translate(file, bufferSize, false, true, tools),
                    translate(file, bufferSize, false, false, tools))
              << header << line << ", buffer " << bufferSize;
        }
      }
    }
  }
}

}  // namespace

// The station's hole field from the digits of a coordinate: for every whole number below the
// limit of each factor, the binary32 product rounded to four places is the number of
// ten-thousandths the digits give (the field formatFourPlaces lays out from the product).
TEST(LeanPaths, StationFieldsFromDigitsAreThoseOfTheProducts) {
  const textio::MaskField field{0, 9, 9, 4, true, 4};
  const struct {
    float factor;
    double unit;
    std::uint32_t atLeast;
  } factors[] = {{0.001f, 0.001, 400'000}, {0.01f, 0.01, 30'000}, {1.0f, 1.0, 300}};
  for (const auto& f : factors) {
    const app::DigitLimit limit = app::digitLimitOf(f.factor, f.unit);
    EXPECT_GE(limit.limit, f.atLeast) << f.unit;
    std::uint32_t differing = 0;
    for (std::uint32_t n = 0; n < limit.limit; ++n) {
      char byProduct[textio::MaxFieldText];
      char byDigits[9];
      const volatile float factor = f.factor;  // worked out at run time, as the translation does
      ASSERT_EQ(textio::formatFourPlaces(field, static_cast<float>(n) * factor, byProduct), 9u);
      textio::detail::nineBytes(n * limit.scale, false).store(byDigits);
      differing += std::memcmp(byProduct, byDigits, 9) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << f.unit;
  }
  // Thousandths laid out from their characters as from their value, with leading zeros or none.
  std::uint32_t differing = 0;
  for (std::uint32_t n = 0; n < 10'000'000; n += n < 200'000 ? 1 : 997) {
    const std::string plain = std::to_string(n);
    for (const std::string& text : {plain, std::string(7 - plain.size(), '0') + plain}) {
      std::uint64_t characters = 0x2020202020202020u;  // what follows the digits on the line
      std::memcpy(&characters, text.data(), text.size());
      char byCharacters[9];
      char byValue[9];
      textio::nineBytesOfThousandths(characters, static_cast<int>(text.size())).store(byCharacters);
      textio::detail::nineBytes(n * 10, false).store(byValue);
      differing += std::memcmp(byCharacters, byValue, 9) != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0u);
}
