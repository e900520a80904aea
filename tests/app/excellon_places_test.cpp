// Every hole at its true place: drill files of random holes written in each number form, read
// back with the modern reading, and every hole line compared with the place it was written for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "tests/support/memory_sink.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"

namespace {

struct Form {
  const char* header;  // the units line of the file
  const char* option;  // the value of "F-"
  bool metric;
  int integer;
  int decimal;
  enum Kind { LeadingZeros, TrailingZeros, DecimalPoint } kind;
};

// A coordinate of `units` units of the last place, written as the form writes it.
std::string written(long long units, const Form& form) {
  const bool negative = units < 0;
  const unsigned long long magnitude = static_cast<unsigned long long>(negative ? -units : units);
  std::string digits = std::to_string(magnitude);
  const std::size_t width = static_cast<std::size_t>(form.integer + form.decimal);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  std::string text;
  switch (form.kind) {
    case Form::LeadingZeros:  // the trailing zeros may go
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      text = digits;
      break;
    case Form::TrailingZeros:  // the leading zeros may go
      text = digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
      break;
    case Form::DecimalPoint:
      text = digits.substr(0, digits.size() - form.decimal) + "." +
             digits.substr(digits.size() - form.decimal);
      break;
  }
  if (negative) text.insert(text.begin(), '-');
  return text;
}

struct Place {
  double x;
  double y;
};

TEST(ModernReadingPlaces, EveryHoleWithinThreeMicrometres) {
  const Form forms[] = {
      {"INCH,LZ", "AUTO", false, 2, 4, Form::LeadingZeros},
      {"INCH,TZ", "AUTO", false, 2, 4, Form::TrailingZeros},
      {"INCH,LZ", "INCH,LZ,00.000", false, 2, 3, Form::LeadingZeros},
      {"INCH", "INCH,TZ,00.000", false, 2, 3, Form::TrailingZeros},
      {"INCH,LZ", "INCH,LZ,00.00000", false, 2, 5, Form::LeadingZeros},
      {"METRIC,LZ", "AUTO", true, 3, 3, Form::LeadingZeros},
      {"METRIC,TZ,0000.00", "AUTO", true, 4, 2, Form::TrailingZeros},
      {"METRIC", "METRIC,LZ,0000.0000", true, 4, 4, Form::LeadingZeros},
      {"METRIC", "AUTO", true, 3, 4, Form::DecimalPoint},
      {"INCH", "AUTO", false, 2, 6, Form::DecimalPoint},
  };
  std::mt19937_64 random(20261224);
  for (const Form& form : forms) {
    // Holes within ±400 mm or ±15 in, a multiple of the last place.
    const double unitsPerLast = std::pow(10.0, form.decimal);
    const long long limit = static_cast<long long>((form.metric ? 400 : 15) * unitsPerLast);
    std::uniform_int_distribution<long long> coordinate(-limit, limit);
    std::string drill = std::string("M48\r\n") + form.header + "\r\nT1C0.8\r\n%\r\nT1\r\n";
    std::vector<Place> truth;
    long long lastX = 0;
    long long lastY = 0;
    for (int i = 0; i < 2000; ++i) {
      const long long x = i % 7 == 3 ? lastX : coordinate(random);
      const long long y = i % 5 == 2 ? lastY : coordinate(random);
      std::string line;
      const auto word = [&](char letter, long long value) {
        line.push_back(letter);
        line += written(value, form);
      };
      if (x != lastX || i == 0) word('X', x);
      if (y != lastY || i == 0) word('Y', y);
      if (line.empty()) word('X', x);  // the same place again
      drill += line + "\r\n";
      truth.push_back({x / unitsPerLast, y / unitsPerLast});
      lastX = x;
      lastY = y;
    }
    drill += "M30\r\n";

    support::QuietConsole quiet({.inputStream = true});
    support::SameKey keys;
    app::RunState runState;
    runState.excellonFormat = app::parseFormatOption(form.option);
    ASSERT_TRUE(runState.excellonFormat) << form.option;
    const app::ToolTable tools{};
    textio::MemorySource source(drill);
    textio::InputSource input(source);
    support::MemorySink script;
    const app::ReadingCounts counts =
        support::readDrillFile(input, script, quiet.console, quiet.printer, keys, runState, tools);
    EXPECT_EQ(counts.holes, truth.size()) << form.option;
    EXPECT_EQ(counts.skippedLines, 0u) << form.option;

    std::istringstream lines(script.bytes());
    std::string line;
    std::size_t hole = 0;
    double worst = 0;
    while (std::getline(lines, line)) {
      double x = 0;
      double y = 0;
      if (std::sscanf(line.c_str(), "Hole (%lf %lf);", &x, &y) != 2) continue;
      ASSERT_LT(hole, truth.size());
      // The grid is the file's unit; the tolerance is in millimetres.
      const double toMillimetres = form.metric ? 1.0 : 25.4;
      worst = std::max({worst, std::abs(x - truth[hole].x) * toMillimetres,
                        std::abs(y - truth[hole].y) * toMillimetres});
      ++hole;
    }
    EXPECT_EQ(hole, truth.size()) << form.header << " " << form.option;
    EXPECT_LE(worst, 0.003) << form.header << " " << form.option;
  }
}

}  // namespace
