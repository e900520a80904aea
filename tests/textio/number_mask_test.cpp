#include "textio/number_mask.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "textio/print.h"

namespace textio {
namespace {

using support::ConsoleRig;

class ChannelLikeSink : public OutputSink {
 public:
  std::string bytes;
  void writeChar(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  int column() const override { return 0; }
  int width() const override { return 0; }
  void lineEnd() override { bytes += "\r\n"; }
};

// The whole output of one statement: the mask, then the items, the last one with LineEnd
// stripped of its line end so that the table shows the mask's output alone.
struct Statement {
  ConsoleRig rig;
  Printer printer{rig.console};
  ChannelLikeSink sink;
  explicit Statement(const char* mask) {
    printer.select(sink);
    printer.setNumberMask(mask);
  }
};

std::string throughMask(const char* mask, float value) {
  Statement statement(mask);
  statement.printer.printSingle(value, ItemSeparator::Adjacent);
  return statement.sink.bytes;
}

std::string throughMask(const char* mask, std::int16_t value) {
  Statement statement(mask);
  statement.printer.printInteger(value, ItemSeparator::Adjacent);
  return statement.sink.bytes;
}

TEST(MaskFields, TheWorkedExamplesInAllThreeFields) {
  struct Case {
    float value;
    const char* two;    // "##.####"
    const char* three;  // "###.####"
    const char* four;   // "####.####"
  };
  const Case cases[] = {
      {0.0f, " 0.0000", "  0.0000", "   0.0000"},
      {0.8f, " 0.8000", "  0.8000", "   0.8000"},
      {0.0315f, " 0.0315", "  0.0315", "   0.0315"},
      {0.03125f, " 0.0313", "  0.0313", "   0.0313"},
      {0.00005f, " 0.0000", "  0.0000", "   0.0000"},
      {1.0f, " 1.0000", "  1.0000", "   1.0000"},
      {9.99996f, "10.0000", " 10.0000", "  10.0000"},
      {12.34565f, "12.3456", " 12.3456", "  12.3456"},
      {99.99995f, "99.9999", " 99.9999", "  99.9999"},
      {123.4f, "%123.4000", "123.4000", " 123.4000"},
      {1234.5f, "%1234.5000", "%1234.5000", "1234.5000"},
      {10000.0f, "%10000.0000", "%10000.0000", "%10000.0000"},
      {-0.5f, "-0.5000", " -0.5000", "  -0.5000"},
      {-0.00001f, "-0.0000", " -0.0000", "  -0.0000"},
      {-12.5f, "%-12.5000", "-12.5000", " -12.5000"},
      {1234567.0f, "% 1.2346E+06", "%1234567.0000", "%1234567.0000"},
      {12345678.0f, "% 1.2346E+07", "% 12.3457E+06", "%12345678.0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(throughMask("##.####", c.value), c.two) << c.value;
    EXPECT_EQ(throughMask("###.####", c.value), c.three) << c.value;
    EXPECT_EQ(throughMask("####.####", c.value), c.four) << c.value;
  }
}

TEST(MaskFields, SignsZerosAndTheExponentForm) {
  struct Case {
    const char* mask;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {"##.####", -0.0f, " 0.0000"},  // a negative zero is not negative
      {"##.####", -123456.7890625f, "%-1.2346E+05"},
      {"##.####", 1000000.0f, "% 1.0000E+06"},
      {"##.####", -100000.0f, "%-1.0000E+05"},
      {"##.####", 999999.0f, "%999999.0000"},     // four positions over: still whole
      {"###.####", 9999999.5f, "% 10.0000E+06"},  // the rounding carries into E
      {"####.####", 99999999.0f, "% 100.0000E+06"},
      {"####.####", 100000000.0f, "% 100.0000E+06"},
      {"####.####", -10000000.0f, "%-100.0000E+05"},
      {"####.####", 3.0e38f, "% 300.0000E+36"},
      {"##", 0.5f, " 1"},  // no decimals: 0.5 rounds away from zero
      {"##", 0.49f, " 0"},
      {"##", -0.5f, "-1"},
      {"##", -0.4f, "-0"},    // rounds to zero, keeps its sign
      {"#.#", -0.5f, "-.5"},  // no free position for the zero
      {"#", 12345.0f, "%12345"},
      {"#", 123456.0f, "%123456"},  // one position: never the exponent form
      {"#", 123456.0f, "%123456"},
      {"##.#", 0.05f, " 0.1"},        // 0.0500000007 rounds up
      {"##.###", 0.0005f, " 0.001"},  // 0.000500000024 rounds up
      {"##.####", 0.00004999f, " 0.0000"},
      {"##.####", 0.0000001f, " 0.0000"},  // far below the last place: zero at once
      {"##.####", 1e-30f, " 0.0000"},
      {"##.####", INFINITY, "%INF"},
      {"##.####", -INFINITY, "%-INF"},
      {"##.####", NAN, "%NAN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(throughMask(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

// Fields whose rounded number needs more than 19 digits take the digit-by-digit layout.
TEST(MaskFields, WideFields) {
  struct Case {
    const char* mask;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {"##.####################", 0.1f, " 0.10000000149011610000"},  // 16 digits, then zeros
      {"##.####################", 1.5f, " 1.50000000000000000000"},
      {"##.####################", -0.5f, "-0.50000000000000000000"},
      {"###############.#####", 12345678.0f, "       12345678.00000"},
      {"##################.#####", 1e17f, " 99999998430674940.00000"},
      {"##############.#####", 1e17f, "%99999998430674940.00000"},
      {"##########.#", 1e17f, "% 999999984.3E+08"},
      {"####################", 3e38f, "% 3000000005497756000.E+20"},  // no decimals: "." stays
  };
  for (const auto& c : cases) EXPECT_EQ(throughMask(c.mask, c.value), c.text) << c.mask;
}

// A binary32 is rounded the quick way where that is sure; it must give what its decimal form
// gives through the same field.
TEST(MaskFields, TheQuickRoundingAgreesWithTheDecimalForm) {
  const char* const masks[] = {
      "#",          "##",       "#.#",     "##.####",  "###.####",         "####.####",
      "#.########", "########", "####.##", "##.#####", "########.########"};
  std::mt19937 random(99);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
  std::uniform_int_distribution<std::uint32_t> biased(127 - 40, 127 + 30);
  std::vector<float> values;
  for (int i = 0; i < 40000; ++i) {
    values.push_back(
        std::bit_cast<float>((i % 2u) << 31 | biased(random) << 23 | mantissa(random)));
  }
  for (int k = 0; k < 20000; ++k) {
    values.push_back((k + 0.5f) / 1000.0f);  // near the halves of the third place
    values.push_back(-(k + 0.5f) / 100000.0f);
    values.push_back(k * 0.125f);  // exact halves of several places
  }
  for (const char* mask : masks) {
    const NumberMask parsed(mask);
    const MaskField& field = parsed.field(0);
    for (float value : values) {
      char quick[MaxFieldText];
      char reference[MaxFieldText];
      const std::string a(quick, formatField(field, value, quick));
      const std::string b(reference, formatField(field, decimalOf(value), reference));
      ASSERT_EQ(a, b) << mask << " " << std::hexfloat << value;
    }
  }
}

TEST(MaskFields, IntegerMasks) {
  struct Case {
    std::int16_t value;
    const char* drill;
    const char* tool;
  };
  const Case cases[] = {
      {0, "Drill T 0", "Tool =  0"},
      {5, "Drill T 5", "Tool =  5"},
      {53, "Drill T53", "Tool = 53"},
      {100, "Drill T%100", "Tool =100"},
      {1000, "Drill T%1000", "Tool =%1000"},
      {-5, "Drill T-5", "Tool = -5"},
      {-10, "Drill T%-10", "Tool =-10"},
      {-32768, "Drill T%-32768", "Tool =%-32768"},
      {32767, "Drill T%32767", "Tool =%32767"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(throughMask("Drill T##", c.value), c.drill) << c.value;
    EXPECT_EQ(throughMask("Tool =###", c.value), c.tool) << c.value;
  }
  EXPECT_EQ(throughMask("####.####", std::int16_t{1000}), "1000.0000");
  EXPECT_EQ(throughMask("##.####", std::int16_t{-32768}), "%-32768.0000");
}

TEST(MaskLines, WholeScriptLines) {
  const float toolInch = 0.8f * 0.03937008f;
  {
    Statement s("Change Dril ##.####;");
    s.printer.printSingle(toolInch, ItemSeparator::LineEnd);
    EXPECT_EQ(s.sink.bytes, "Change Dril  0.0315;\r\n");
  }
  {
    Statement s("CHANGE DRIL ###.####;");
    s.printer.printSingle(toolInch, ItemSeparator::LineEnd);
    EXPECT_EQ(s.sink.bytes, "CHANGE DRIL   0.0315;\r\n");
  }
  {
    Statement s("Hole (####.#### ####.####);");
    s.printer.printSingle(12345.0f * 0.001f, ItemSeparator::Adjacent);
    s.printer.printSingle(67890.0f * 0.001f, ItemSeparator::LineEnd);
    EXPECT_EQ(s.sink.bytes, "Hole (  12.3450   67.8900);\r\n");
  }
  {
    Statement s("Hole (####.#### ####.####);");
    s.printer.printSingle(12345.0f * 0.01f, ItemSeparator::Adjacent);
    s.printer.printSingle(0.0f, ItemSeparator::LineEnd);
    EXPECT_EQ(s.sink.bytes, "Hole ( 123.4500    0.0000);\r\n");
  }
}

TEST(MaskScan, LiteralsFieldsAndRestarts) {
  struct Case {
    const char* mask;
    const char* output;  // of the integers 1, 2, 3, each Adjacent
  };
  const Case cases[] = {
      {"A#B", "A1BA2BA3B"},  // behind the last field the scan starts again
      {"<#|#>", "<1|2><3|"},
      {"##.", " 1. 2. 3."},  // a point without "#" behind it is
                             // literal
      {".##", ". 1. 2. 3"},
      {"#.#", "1.02.03.0"},
      {"x##.##y", "x 1.00yx 2.00yx 3.00y"},
      {"#####", "    1    2    3"},
  };
  for (const auto& c : cases) {
    Statement s(c.mask);
    for (std::int16_t value : {1, 2, 3}) s.printer.printInteger(value, ItemSeparator::Adjacent);
    EXPECT_EQ(s.sink.bytes, c.output) << c.mask;
  }
}

TEST(MaskScan, SeparatorsFollowTheLiteralBehindTheField) {
  ConsoleRig rig;
  Printer printer(rig.console);
  printer.setNumberMask("[##]");
  printer.printInteger(1, ItemSeparator::NextZone);
  printer.printInteger(2, ItemSeparator::LineEnd);
  EXPECT_EQ(rig.console.rowText(1).substr(0, 18), "[ 1]          [ 2]");
  EXPECT_EQ(rig.console.cursorRow(), 2);
}

TEST(MaskScan, MaskOutputHasNoWidthTestOfItsOwn) {
  ConsoleRig rig;
  Printer printer(rig.console);
  rig.console.putText(Text(std::string(75, '.')));
  printer.setNumberMask("Hole (####.#### ####.####);");
  printer.printSingle(1.0f, ItemSeparator::Adjacent);
  printer.printSingle(2.0f, ItemSeparator::LineEnd);
  // Only the console's own wrap breaks it: 75 + 27 bytes.
  EXPECT_EQ(rig.screen(),
            std::string(75, '.') + "Hole\n(   1.0000    2.0000);");  // the row ends in a blank
}

TEST(MaskScan, AChangedMaskIsNotTakenFromTheOneBefore) {
  Statement s("##");
  s.printer.printInteger(5, ItemSeparator::Adjacent);
  s.printer.setNumberMask("##");  // the same mask again starts its scan anew
  s.printer.printInteger(6, ItemSeparator::Adjacent);
  s.printer.setNumberMask("(####)");
  s.printer.printInteger(7, ItemSeparator::Adjacent);
  s.printer.setNumberMask("##");
  s.printer.printInteger(8, ItemSeparator::Adjacent);
  EXPECT_EQ(s.sink.bytes, " 5 6(   7) 8");
}

// A bad mask fails where its scan meets the fault, when a number is printed through it: the
// literal text in front of the fault is written, then 5, and the statement is over.
TEST(MaskErrors, ABadMaskFailsWhereTheScanMeetsTheFault) {
  struct Case {
    std::string mask;
    int items;           // integers 1, 2, ... printed, each Adjacent
    std::string output;  // what reached the sink
    int error;
  };
  const std::string tooLong(25, '#');
  const Case cases[] = {
      {"no field", 1, "no field", 5},
      {"", 1, "", 5},
      {".", 1, ".", 5},
      {tooLong, 1, "", 5},
      {std::string("a").append(21, '#') + "." + std::string(3, '#') + "b", 1, "a",
       5},                                   // 25 with "."
      {"(#)" + tooLong + ";", 1, "(1)", 5},  // the field before it serves
      {"(#) " + tooLong, 3, "(1) ", 5},
      {std::string(24, '#'), 1, std::string(23, ' ') + "1", 0},
      {std::string(20, '#') + "." + std::string(3, '#'), 1, std::string(19, ' ') + "1.000", 0},
      {std::string("#").append(30, '.') + "#", 2, std::string("1").append(30, '.') + "2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    Statement s(c.mask.c_str());
    int printed = 0;
    const int raised = support::errorOf([&] {
      for (; printed < c.items; ++printed) {
        s.printer.printInteger(static_cast<std::int16_t>(printed + 1), ItemSeparator::Adjacent);
      }
    });
    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(s.sink.bytes, c.output);
    if (raised != 0) {
      EXPECT_EQ(printed, 0);  // the first item failed
      // The failure ended the statement: numbers print in free format on the console.
      s.printer.printInteger(4, ItemSeparator::Adjacent);
      EXPECT_EQ(s.rig.screen(), " 4");
    }
  }
}

TEST(MaskErrors, ABadMaskThatNoNumberScansIsNoFailure) {
  for (const char* mask : {"no field", "", "#########################"}) {
    Statement s(mask);
    s.printer.endStatement();
    EXPECT_EQ(s.sink.bytes, "") << mask;
  }
}

TEST(MaskErrors, ATextItemUnderAMaskWritesNothing) {
  Statement s("Drill T##");
  EXPECT_EQ(support::errorOf([&] { s.printer.printText("x", ItemSeparator::LineEnd); }), 13);
  EXPECT_EQ(s.sink.bytes, "");
  s.printer.printText("free", ItemSeparator::Adjacent);  // the statement ended with the failure
  EXPECT_EQ(s.rig.screen(), "free");
}

// An independent reference for "####.####": the exact binary value m * 2^e, scaled by 10^4 in
// integer arithmetic and rounded half away from zero, then laid out by hand.
std::string referenceFour(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0 && value != 0.0f;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = biased - 150;
  if (biased == 0) {
    exponent = -149;
  } else {
    mantissa |= 0x800000;
  }
  std::uint64_t scaled = mantissa * 10000;  // below 2^38
  if (exponent >= 0) {
    scaled <<= exponent;  // the sweep stays below 10^7, so this fits easily
  } else if (-exponent >= 40) {
    scaled = 0;  // below half a unit of the 4th place
  } else {
    const int shift = -exponent;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    scaled >>= shift;
    if (rest >= (std::uint64_t{1} << (shift - 1))) ++scaled;
  }
  std::string fraction = std::to_string(scaled % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  const std::string body =
      std::string(negative ? "-" : "").append(std::to_string(scaled / 10000)) + "." + fraction;
  if (body.size() > 9) return "%" + body;
  return std::string(9 - body.size(), ' ') + body;
}

TEST(MaskSweep, FourDecimalsAgreeWithExactArithmetic) {
  ConsoleRig rig;
  Printer printer(rig.console);
  ChannelLikeSink sink;
  int checked = 0;
  auto check = [&](float value) {
    sink.bytes.clear();
    printer.select(sink);
    printer.setNumberMask("####.####");
    printer.printSingle(value, ItemSeparator::Adjacent);
    printer.endStatement();
    ASSERT_EQ(sink.bytes, referenceFour(value)) << std::hexfloat << value;
    ++checked;
  };
  // A dense grid of four-decimal values and of the ties between them, as stored in binary32.
  for (int k = 0; k < 200000; ++k) {
    for (float value : {k / 10000.0f, (k + 0.5f) / 10000.0f, k / 100.0f + 0.00005f}) {
      check(value);
      check(-value);
    }
  }
  // Random bit patterns with magnitudes from about 1e-9 up to 2^23.
  std::mt19937 random(4711);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
  std::uniform_int_distribution<std::uint32_t> exponent(127 - 30, 127 + 22);
  std::uniform_int_distribution<std::uint32_t> sign(0, 1);
  for (int i = 0; i < 500000; ++i) {
    const std::uint32_t bits = sign(random) << 31 | exponent(random) << 23 | mantissa(random);
    check(std::bit_cast<float>(bits));
  }
  EXPECT_GT(checked, 1'000'000);
}

// The lean four-decimal way of hole lines must give what formatField gives through the decimal
// form, wherever it answers at all, and answer for every number that fits a four-place field
// below 2^14; for "####.####" it must also match exact arithmetic.
TEST(MaskSweep, TheLeanFourPlacesAgreeWithTheDecimalForm) {
  const char* const masks[] = {"#.####", "##.####", "###.####", "####.####", "######.####"};
  std::vector<float> values;
  for (int k = 0; k < 100000; ++k) {
    for (float value : {k / 10000.0f, (k + 0.5f) / 10000.0f, k / 100.0f + 0.00005f,
                        k * 0.16384f + 0.00005f, (2 * k + 1) / 20000.0f * 1.6384f}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  std::mt19937 random(1212);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
  std::uniform_int_distribution<std::uint32_t> exponent(127 - 45, 127 + 16);
  for (int i = 0; i < 300000; ++i) {
    values.push_back(
        std::bit_cast<float>((i % 2u) << 31 | exponent(random) << 23 | mantissa(random)));
    if (i % 8 == 0) values.push_back(std::bit_cast<float>(bits(random)));  // any pattern
  }
  for (float special : {0.0f, -0.0f, 16383.99f, 16384.0f, -9999.99995f, 9999.99995f, 1e-45f,
                        -1e-45f, INFINITY, -INFINITY, NAN}) {
    values.push_back(special);
  }
  for (const char* mask : masks) {
    const NumberMask parsed(mask);
    const MaskField& field = parsed.field(0);
    for (float value : values) {
      char lean[MaxFieldText];
      const std::size_t length = formatFourPlaces(field, value, lean);
      const bool expected = std::fabs(value) < 16384.0f;
      if (!std::isfinite(value) || !expected) {
        ASSERT_EQ(length, 0u) << mask << " " << std::hexfloat << value;
        continue;
      }
      char reference[MaxFieldText];
      const std::string general(reference, formatField(field, decimalOf(value), reference));
      if (length == 0) {
        // Only a number that does not fit the field, or has five integer digits, is left to
        // formatField.
        const std::size_t digits = general.find('.') - general.find_first_not_of(" -");
        ASSERT_TRUE(general.front() == '%' || digits >= 5) << mask << " " << std::hexfloat << value;
        continue;
      }
      ASSERT_EQ(std::string(lean, length), general) << mask << " " << std::hexfloat << value;
      if (field.integerPositions == 4) {
        ASSERT_EQ(std::string(lean, length), referenceFour(value)) << std::hexfloat << value;
      }
    }
  }
}
}  // namespace
}  // namespace textio
