/*
 * Checks how floats and 16-bit integers become a decimal form of sign, digit integer and power of
 * ten, and how such a form is rounded to k digits. Results are turned into short strings, so
 * expectations can be written as plain text. Floats are held against a fixed table and then
 * against a reference built from snprintf, over seeded random values. The power-of-ten quotient
 * and the digit count are compared with plain division and with a table of edge values.
 */
#include "textio/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace textio {
namespace {

// "-8000000119209290e-16": sign, digits, exponent.
std::string show(const DecimalForm& form) {
  // The DigitString temporary lives to the end of the full expression and append copies the
  // characters, so the view is still valid when it is read.
  return std::string(form.negative ? "-" : "")
      .append(DigitString(form).view())
      .append("e")
      .append(std::to_string(form.exponent));
}

// Builds a form straight from its parts, so rounding is tested apart from the conversion of
// floats. stoull throws if the digits do not fit.
DecimalForm formOf(bool negative, const std::string& digits, int exponent) {
  return decimalOf(negative, std::stoull(digits), exponent);
}

TEST(DecimalOfSingle, SixteenDigitsOfTheStoredValue) {
  struct Case {
    float value;
    const char* form;
  };
  // 0.8f is stored as 0.80000001192092895..., whose 16 digits are 8000000119209290 with exponent
  // -16; dropping the trailing zero gives 800000011920929e-15.
  const Case cases[] = {
      {0.0f, "0e0"},
      {-0.0f, "0e0"},  // a negative zero is not negative
      {1.0f, "1e0"},
      {-7.0f, "-7e0"},
      {25.4f, "2539999961853027e-14"},
      {0.8f, "800000011920929e-15"},
      {0.0315f, "3150000050663948e-17"},
      {0.03125f, "3125e-5"},
      {0.00005f, "4999999873689376e-20"},
      {12345678.0f, "12345678e0"},
      {1e10f, "1e10"},
      {-123456.7890625f, "-1234567890625e-7"},
      {FLT_MAX, "3402823466385289e23"},
      {FLT_TRUE_MIN, "1401298464324817e-60"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(decimalOf(c.value)), c.form) << c.value;
}

// The form the correctly rounded %.15e text of the widened value gives.
std::string byPrintf(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", std::fabs(static_cast<double>(value)));
  // The text is one digit, the point, 15 digits, 'e' at index 17 and the exponent from index 18.
  // Reading all 16 digits as an integer lowers the exponent by 15.
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 15);
  int exponent = std::atoi(text + 18) - 15;
  // Each zero removed raises the exponent by one, which keeps the value; the size check leaves a
  // lone "0" standing.
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  return (std::signbit(value) ? "-" : "") + digits + "e" + std::to_string(exponent);
}

TEST(DecimalOfSingle, AgreesWithPrintfOverRandomBitPatterns) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Infinities and NaN have no digits to compare, and byPrintf would keep the sign of a negative
    // zero, which decimalOf drops.
    if (!std::isfinite(value) || value == 0.0f) continue;
    ASSERT_EQ(show(decimalOf(value)), byPrintf(value)) << std::hexfloat << value;
  }
}

// Magnitudes from about 1e-16 to 1e16 take the integer arithmetic; below and above the library.
TEST(DecimalOfSingle, AgreesWithPrintfAcrossTheIntegerRangeAndItsEdges) {
  std::mt19937 random(77);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
  // Exponents 60 to 190 span 2^-67 to just below 2^64, past both edges of the integer range.
  // Neither 0 nor 255 occurs, so no zero, subnormal, infinity or NaN needs skipping.
  std::uniform_int_distribution<std::uint32_t> biased(60, 190);
  for (int i = 0; i < 300000; ++i) {
    const std::uint32_t bits = biased(random) << 23 | mantissa(random);
    const float value = std::bit_cast<float>(bits);
    ASSERT_EQ(show(decimalOf(value)), byPrintf(value)) << std::hexfloat << value;
  }
  // Ties at the 17th digit go to the even neighbour, as the library rounds them.
  EXPECT_EQ(show(decimalOf(0x1p-24f)), "5960464477539062e-23");  // 5.9604644775390625e-08
  // 2^53 still has 16 digits, while 2^54 has 17 and must be rounded.
  for (float value : {0x1p-24f, 0x1p-25f, 0x3p-26f, 0x1p-30f, 0x1.fffffep23f, 0x1p24f, 0x1p53f,
                      0x1p54f, 1e16f, 1e-16f, 1e-17f}) {
    EXPECT_EQ(show(decimalOf(value)), byPrintf(value)) << std::hexfloat << value;
  }
}

TEST(DecimalOfInteger, ExactDigits) {
  EXPECT_EQ(show(decimalOf(std::int16_t{0})), "0e0");
  EXPECT_EQ(show(decimalOf(std::int16_t{53})), "53e0");
  EXPECT_EQ(show(decimalOf(std::int16_t{-7})), "-7e0");
  EXPECT_EQ(show(decimalOf(std::int16_t{100})), "1e2");
  EXPECT_EQ(show(decimalOf(std::int16_t{-32768})), "-32768e0");
  EXPECT_EQ(show(decimalOf(std::int16_t{32767})), "32767e0");
}

TEST(DecimalRounding, HalfAwayFromZeroWithCarry) {
  struct Case {
    const char* digits;
    int exponent;
    int k;
    const char* expected;
  };
  // k counts significant digits. 12345 to 3 drops 45, less than half of 100, and gives 123e2.
  // 9995e-3 to 3 carries to 1000e-2, which is stripped to 1e1. With k = 0 the whole number is
  // weighed against half a unit of the place above its first digit.
  const Case cases[] = {
      {"123", 0, 5, "123e0"},  // fewer digits than asked: unchanged
      {"123", 0, 3, "123e0"},
      {"12345", 0, 3, "123e2"},
      {"12355", 0, 4, "1236e1"},
      {"1204", 0, 3, "12e2"},  // trailing zeros leave the digit string
      {"1299", 0, 3, "13e2"},
      {"19", 0, 1, "2e1"},
      {"9995", -3, 3, "1e1"},  // 9.995 -> 10.0: every kept digit was 9
      {"999995994568", -11, 5, "1e1"},
      {"3125", -5, 3, "313e-4"},  // 0.03125 -> 0.0313
      {"5", -1, 0, "1e0"},        // k = 0: 0.5 -> 1
      {"96", -2, 0, "1e0"},
      {"4", -1, 0, "0e0"},  // k = 0 below the half: zero
      {"4999999873689376", -20, 0, "0e0"},
      {"10000005", 0, 7, "1000001e1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(roundedTo(formOf(false, c.digits, c.exponent), c.k)), c.expected)
        << c.digits << "e" << c.exponent << " to " << c.k;
  }
}

TEST(DecimalRounding, TheSignStaysAndATieGoesToTheLargerMagnitude) {
  EXPECT_EQ(show(roundedTo(formOf(true, "3125", -5), 3)), "-313e-4");
  EXPECT_EQ(show(roundedTo(formOf(true, "25", -1), 1)), "-3e0");
  EXPECT_EQ(show(roundedTo(formOf(true, "4", -6), 0)), "-0e0");  // the caller decides on "-0"
}

TEST(DecimalHelpers, QuotientsByPowersOfTenMatchDivision) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    // Ten to the 16th is the largest power that still gives a nonzero quotient below 2^54.
    const std::uint64_t n = random() >> 10;  // below 2^54
    for (int j = 0; j <= 16; ++j) {
      ASSERT_EQ(quotientByPowerOfTen(n, j), n / PowersOfTen[j]) << n << " / 10^" << j;
    }
  }
  // Random draws are not sure to reach the top of the range, so it is tried by itself.
  const std::uint64_t top = (std::uint64_t{1} << 54) - 1;
  for (int j = 0; j <= 16; ++j) EXPECT_EQ(quotientByPowerOfTen(top, j), top / PowersOfTen[j]);
}

TEST(DecimalHelpers, DigitCounts) {
  struct Case {
    std::uint64_t value;
    int digits;
  };
  // Zero counts as one digit. The other rows sit on both sides of a power of ten, up to the 20
  // digits of the largest 64-bit value.
  const Case cases[] = {{0, 1},
                        {1, 1},
                        {9, 1},
                        {10, 2},
                        {99, 2},
                        {100, 3},
                        {999999999999999ull, 15},
                        {1000000000000000ull, 16},
                        {9999999999999999999ull, 19},
                        {10000000000000000000ull, 20},
                        {~std::uint64_t{0}, 20}};
  for (const auto& c : cases) EXPECT_EQ(decimalDigitCount(c.value), c.digits) << c.value;
}

}  // namespace
}  // namespace textio
