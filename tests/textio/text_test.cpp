/*
 * Pins down the text functions by their edge cases: searching, cutting, comparing, joining and
 * growing a text. Positions count from 1, and a text holds at most 32767 bytes. Requests that
 * reach past the end are clipped or answered with an empty text or 0, while a start below 1, a
 * negative length or an overlong result raises 5. The tests share no state, so each can run alone.
 */
#include "textio/text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/errors.h"

namespace textio {
namespace {

using support::errorOf;

TEST(TextSearch, PositionsAndTheEmptyCases) {
  struct Case {
    std::int16_t start;
    const char* text;
    const char* pattern;
    std::int16_t expected;
  };
  // An empty pattern is found at the start itself while that lies within the text: start 3 in
  // "ABC" gives 3, start 4 gives 0. Hits count from the beginning of the text, not from the start:
  // "AB" sought from 2 in "ABAB" is at 3.
  const Case cases[] = {
      {1, "ABC", "A", 1},     {4, "ABC", "", 0},    {3, "ABC", "", 3},    {1, "", "", 0},
      {1, "", "A", 0},        {2, "ABAB", "AB", 3}, {4, "ABAB", "AB", 0}, {9, "ABC", "C", 0},
      {1, "ABC", "ABCD", 0},  {2, "ABC", "BC", 2},  {1, "abc", "B", 0},   {1, "A\xE1Z", "\xE1", 2},
      {32767, "ABC", "A", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search(c.start, Text(c.text), Text(c.pattern)), c.expected)
        << "search(" << c.start << ", \"" << c.text << "\", \"" << c.pattern << "\")";
  }
}

TEST(TextSearch, StartBelowOneIsRefusedEvenForAnEmptyText) {
  EXPECT_EQ(errorOf([] { search(0, "ABC", "A"); }), 5);
  // Start 1 with two empty texts gives 0, so the start has to be checked before the empty case is
  // answered.
  EXPECT_EQ(errorOf([] { search(-1, "", ""); }), 5);
}

TEST(TextCutting, LeftRightAndMiddleParts) {
  const Text abc("ABC");
  EXPECT_EQ(leftPart(abc, 5), abc);
  EXPECT_EQ(leftPart(abc, 0), Text());
  EXPECT_EQ(leftPart(abc, 2), Text("AB"));
  EXPECT_EQ(rightPart(abc, 0), Text());
  EXPECT_EQ(rightPart(abc, 2), Text("BC"));
  EXPECT_EQ(rightPart(abc, 32767), abc);
  EXPECT_EQ(middlePart(abc, 4, 1), Text());
  EXPECT_EQ(middlePart(abc, 2, RestOfText), Text("BC"));
  EXPECT_EQ(middlePart(abc, 2, 1), Text("B"));
  // Only one byte is left from position 3, so the length 5 is cut to 1.
  EXPECT_EQ(middlePart(abc, 3, 5), Text("C"));
  EXPECT_EQ(middlePart(abc, 1, 0), Text());
  EXPECT_EQ(middlePart(Text(), 1, RestOfText), Text());
}

TEST(TextCutting, NegativeLengthsAndStartsBelowOneAreRefused) {
  EXPECT_EQ(errorOf([] { leftPart("ABC", -1); }), 5);
  EXPECT_EQ(errorOf([] { rightPart("ABC", -1); }), 5);
  EXPECT_EQ(errorOf([] { middlePart("ABC", 0, 1); }), 5);
  EXPECT_EQ(errorOf([] { middlePart("ABC", 2, -2); }), 5);
  // The length is checked first, also where the start lies beyond the text.
  EXPECT_EQ(errorOf([] { middlePart("ABC", 9, -1); }), 5);
}

TEST(TextCompare, UnsignedBytesAndLengths) {
  struct Case {
    // Strings with their own length, because a plain C string would end at the zero bytes some
    // rows contain.
    std::string a;
    std::string b;
    Ordering expected;
  };
  const Case cases[] = {
      {"AB", "ABC", Ordering::Less},
      {"a", "B", Ordering::Greater},
      {"9", "0", Ordering::Greater},
      {"", "", Ordering::Equal},
      {"", "A", Ordering::Less},
      {"\x81", "z", Ordering::Greater},  // byte 129 sorts above 122
      {"\xFF", std::string(1, '\0'), Ordering::Greater},
      {std::string("A\0B", 3), std::string("A\0C", 3), Ordering::Less},
      {"ABC", "ABC", Ordering::Equal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(Text(c.a), Text(c.b)), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(TextConcat, JoinsUpToTheLimitAndRefusesBeyond) {
  // Two halves make 32768 bytes, one too many; 16384 and 16383 make exactly 32767.
  const Text half(std::string(16384, 'x'));
  EXPECT_EQ(errorOf([&] { concat(half, half); }), 5);
  const Text almost(std::string(16383, 'y'));
  const Text joined = concat(half, almost);
  EXPECT_EQ(joined.length(), 32767);
  EXPECT_EQ(joined.at(1), 'x');
  EXPECT_EQ(joined.at(32767), 'y');
  EXPECT_EQ(concat("AB", ""), Text("AB"));
  // A zero byte is data and must not end the text when joining.
  EXPECT_EQ(concat(Text(std::string(1, '\0')), "\xFF").str(), std::string("\0\xFF", 2));
}

TEST(TextValue, LimitsAndRelease) {
  EXPECT_EQ(errorOf([] { Text(std::string(32768, 'z')); }), 5);
  // One byte short of the limit, so the first append fills the text and the second is refused.
  Text grown(std::string(32766, 'z'));
  grown.append('!');
  EXPECT_EQ(errorOf([&] { grown.append('?'); }), 5);
  EXPECT_EQ(grown.length(), 32767);  // the refused byte left the text as it was

  Text variable("local");
  const Text copy = variable;
  releaseText(variable);
  EXPECT_TRUE(variable.empty());
  EXPECT_EQ(copy, Text("local"));  // value semantics: the copy keeps its bytes
}

}  // namespace
}  // namespace textio
