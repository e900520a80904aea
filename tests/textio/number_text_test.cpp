// The leading number of a text: decimal and radix numerals, the type suffix, the binary64 and
// binary32 roundings at the edges of their ranges.
#include "textio/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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
