// The leading number of a text: decimal and radix numerals, the type suffix, the binary64 and
// binary32 roundings at the edges of their ranges.
#include "textio/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "textio/error.h"
#include "textio/fields.h"

namespace textio {
namespace {

constexpr ErrorCode NoError = 0;

struct NumberCase {
  std::string text;
  double value;
  ErrorCode error = NoError;
};

// Checks value and error of every row; a zero must be +0.
void expectRows(std::initializer_list<NumberCase> rows) {
  for (const NumberCase& row : rows) {
    double value = -1;
    ErrorCode error = NoError;
    try {
      value = leadingNumber(Text(row.text));
    } catch (const RuntimeError& failure) {
      error = failure.code();
    }
    EXPECT_EQ(error, row.error) << '"' << row.text << '"';
    if (row.error != NoError) continue;
    EXPECT_EQ(value, row.value) << '"' << row.text << '"';
    if (value == 0) {
      EXPECT_FALSE(std::signbit(value)) << '"' << row.text << '"';
    }
  }
}

TEST(LeadingNumber, DecimalNumerals) {
  expectRows({
      {"012345", 12345}, {"023456T2", 23456}, {"023456T", 23456},
      {"-1.5", -1.5},    {" 12 34", 1234},    {"- 5", -5},
      {"1 E 3", 1000},   {"1E3", 1000},       {"1e3", 1000},
      {"3D2", 300},      {"3d2", 300},        {"1E", 1},
      {"1E+", 1},        {"2.5E-1", 0.25},    {"", 0},
      {"Y5", 0},         {".5", 0.5},         {"1.2.3", 1.2},
      {"--5", 0},        {"-0", 0},           {".", 0},
      {"+7", 7},         {"0.1", 0.1},        {"\t\n 42", 42},
      {"\r5", 5},        {"1\r\n2", 12},      {"1.5E", 1.5},
      {"5E2.5", 500},    {"-.25e+2", -25},    {"000.000", 0},
      {"1,5", 1},
  });
}

TEST(LeadingNumber, OnlyEighteenSignificantDigitsCount) {
  expectRows({
      {"123456789012345678", 123456789012345678.0},
      // The 19th and 20th digits are passed over but still move the point.
      {"12345678901234567890", 12345678901234567800.0},
      {"1" + std::string(30, '0'), 1e30},
      {"0.000" + std::string("123456789012345678999"), 0.000123456789012345678},
      // 2^53 + 1 is halfway between two binary64 values; the passed-over 1 does not tip it,
      // so the tie goes to the even neighbour.
      {"9007199254740993.001", 9007199254740992.0},
      {"9007199254740993.01", 9007199254740994.0},
      {std::string(200, '0') + "7", 7},
  });
}

// What follows a run of digits decides whether it can still change the number: a blank, tab,
// CR or LF (more digits may follow), a point, an exponent letter or a type suffix can.
TEST(LeadingNumber, DigitsAloneAndWhatFollowsThem) {
  expectRows({
      {"0", 0},
      {"000", 0},
      {"007", 7},
      {"012345Y", 12345},
      {"12 3", 123},
      {"12\t3", 123},
      {"12\n3", 123},
      {"12\r3", 123},
      {"12.5", 12.5},
      {"12e1", 120},
      {"12D1", 120},
      {"12%", 12},
      {"12&", 12},
      {"12#", 12},
      {"12!", 12},
      {"40000%", 0, errors::TypeMismatch},
      {"12-3", 12},
      {"12+3", 12},
      {"999999999999999", 999999999999999.0},     // 15 digits
      {"9999999999999999", 10000000000000000.0},  // 16: the nearest binary64
      {"9007199254740993", 9007199254740992.0},   // 2^53 + 1: the tie goes to the even one
      {"0000000000000000000123", 123},
  });
}

// The binary64 nearest to a numeral, as the standard library's correctly rounded conversion
// gives it; `text` must be in a form that both read alike (no "+", no blanks, "e" only).
double correctlyRounded(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ec, std::errc()) << text;
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

void expectCorrectlyRounded(const std::string& text) {
  const double value = leadingNumber(Text(text));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
            std::bit_cast<std::uint64_t>(correctlyRounded(text)))
      << text << " gave " << value;
}

// Where one multiplication or division by an exact power of ten is correctly rounded, and just
// beyond, where it would not be: 10^23 is not exact in binary64, nor is a significand above 2^53.
TEST(LeadingNumber, NearestAtTheEdgesOfTheExactProduct) {
  for (const char* text : {
           "1e22",
           "1e23",
           "1e-22",
           "1e-23",
           "9007199254740992e22",
           "9007199254740992e-22",
           "9007199254740993e22",
           "9007199254740993e-22",
           "9007199254740991e23",
           "123456789012345e-22",
           "0.1",
           "0.2",
           "0.3",
           "2.2250738585072014e-308",
           "4.35",
           "17976931348623157e292",
           "8.98846567431158e307",
           "5e-324",
           "1.5e-323",
           "0.8",
           "0.03937008",
           "12.345",
           "-0.0001",
           "-1e-5",
           "3.0517578125e-05",
       }) {
    expectCorrectlyRounded(text);
  }
}

// Random numerals of up to 18 significant digits with leading zeros, a point anywhere and
// exponents on both sides of the exactly computable range: every one must come out as the
// correctly rounded binary64.
TEST(LeadingNumber, RandomNumeralsComeOutCorrectlyRounded) {
  std::mt19937_64 random(20261222);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 200000; ++i) {
    std::string digits(static_cast<std::size_t>(below(4)), '0');
    const int significant = 1 + below(18);
    digits += static_cast<char>('1' + below(9));
    for (int d = 1; d < significant; ++d) digits += static_cast<char>('0' + below(10));
    // Trailing zeros now and then, which make long numerals exact.
    if (below(4) == 0) digits.append(static_cast<std::size_t>(below(6)), '0');
    std::string text = below(3) == 0 ? "-" : "";
    const int point = below(static_cast<int>(digits.size()) + 2) - 1;  // -1: no point
    text += point < 0 ? digits : digits.substr(0, point) + "." + digits.substr(point);
    switch (below(3)) {
      case 0:
        break;
      case 1:
        text.append("e").append(
            std::to_string(below(61) - 30));  // around the range of exact powers
        break;
      default:
        text.append("e").append(std::to_string(below(560) - 290));
        break;
    }
    expectCorrectlyRounded(text);
    if (HasFailure()) break;  // one report is enough
  }
}

TEST(LeadingNumber, ExponentClampAndBinary64Range) {
  const double largest = std::numeric_limits<double>::max();
  expectRows({
      {"1E400", 0, errors::Overflow},
      {"1E99999999999", 0, errors::Overflow},
      {"1E-400", 0},
      {"-1E-400", 0},
      {"1E-99999999999", 0},
      {"0E99999", 0},
      {"1.7976931348623157E308", largest},
      {"1.79769313486231570E308", largest},
      // Above the largest finite binary64, even where the nearest would still be finite.
      {"1.79769313486231571E308", 0, errors::Overflow},
      {"1.7976931348623158E308", 0, errors::Overflow},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"2.5E-324", std::numeric_limits<double>::denorm_min()},
      {"2E-324", 0},
      {"2.2250738585072014E-308", std::numeric_limits<double>::min()},
      // Many zeros move the point far, together with an exponent at its clamp.
      {"0." + std::string(240, '0') + "1E32767", 0, errors::Overflow},
      {"1" + std::string(200, '0') + "E-32767", 0},
      {"0." + std::string(240, '0') + "1E300", 1e59},
      {"1" + std::string(100, '0') + "E-100", 1},
  });
}

TEST(LeadingNumber, At255CharactersFromTheFirstNonBlankTheNumberEnds) {
  const std::string pad253(253, ' ');
  expectRows({
      {"1" + pad253 + "2", 12},
      {"1" + pad253 + " 2", 1},
      {std::string(300, ' ') + "7", 7},
      {"1" + pad253 + "%", 1},  // the suffix is the 255th character: checked and accepted
      {"1.5" + std::string(251, ' ') + "%", 0, errors::TypeMismatch},
      {"1.5" + std::string(252, ' ') + "%", 1.5},  // the 256th is never looked at
      {std::string(254, '0') + "3", 3},
      {std::string(255, '0') + "3", 0},
  });
}

TEST(LeadingNumber, RadixNumerals) {
  expectRows({
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&HFFFF", -1},
      {"&H10000", 65536},
      {"&", 0},
      {"&H", 0},
      {"&9", 0},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&O177777", -1},
      {"&H-1F", -31},
      {"&-17", -15},
      {"&H+1F", 31},
      {"  &H1F", 31},
      {"&H 1F", 0},
      {"&HFFFFFFFF", 4294967295.0},
      {"&H00000000000000000001", 1},
      {"&178", 15},
      {"&H1G", 1},
      {"&H100000000", 0, errors::Overflow},
      {"&O40000000000", 0, errors::Overflow},
  });
}

TEST(LeadingNumber, TypeSuffix) {
  expectRows({
      {"5%", 5},
      {"70000&", 70000},
      {"%", 0, errors::TypeMismatch},
      {"12.5%", 0, errors::TypeMismatch},
      {"40000%", 0, errors::TypeMismatch},
      {"1.5&", 0, errors::TypeMismatch},
      {"1E2%", 0, errors::TypeMismatch},
      {"5.%", 0, errors::TypeMismatch},
      {"-%", 0, errors::TypeMismatch},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"-32769%", 0, errors::TypeMismatch},
      {"0%", 0},
      {"5 %", 5},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"2147483648&", 0, errors::TypeMismatch},
      {"5#", 5},
      {"5!", 5},
      {"5$", 5},
      {"&HFFFF%", -1},
      {"&HFFFF&", 65535},
      {"&HFFFFFFFF&", 0, errors::TypeMismatch},
      {"&H%", 0, errors::TypeMismatch},
      {"&&", 0, errors::TypeMismatch},
      {"&1 %", 1},                          // no blank is passed over after a radix number
      {"\r&H1F", 0, errors::TypeMismatch},  // a CR first: decimal, and "&" follows no digit
  });
}

TEST(NearestBinary32, RoundsToNearestAndOverflowsOnlyBeyondTheLargest) {
  const float largest = std::numeric_limits<float>::max();
  const float tiniest = std::numeric_limits<float>::denorm_min();
  struct Row {
    double value;
    float single;
    ErrorCode error;
  };
  const Row rows[] = {
      {0.8, 0.8f, NoError},
      {double(largest), largest, NoError},
      {0x1.fffffefffffffp127, largest, NoError},
      {0x1.ffffffp127, 0, errors::Overflow},
      {-0x1.ffffffp127, 0, errors::Overflow},
      {-double(largest), -largest, NoError},
      {1e39, 0, errors::Overflow},
      {0x1.000001p0, 1.0f, NoError},  // a tie goes to the even neighbour
      {0x1.000003p0, 0x1.000004p0f, NoError},
      {1.4e-45, tiniest, NoError},
      {1e-46, 0, NoError},
      {-1e-46, 0, NoError},
      {std::numeric_limits<double>::quiet_NaN(), 0, errors::Overflow},
  };
  for (const Row& row : rows) {
    float value = -1;
    ErrorCode error = NoError;
    try {
      value = nearestBinary32(row.value);
    } catch (const RuntimeError& failure) {
      error = failure.code();
    }
    EXPECT_EQ(error, row.error) << row.value;
    if (row.error != NoError) continue;
    EXPECT_EQ(value, row.single) << row.value;
    EXPECT_FALSE(std::signbit(value) && value == 0) << row.value;
  }
}

}  // namespace
}  // namespace textio
