// Delimited fields: what each read takes, what it leaves for the next one, and its failures.
#include "textio/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "tests/support/errors.h"
#include "textio/error.h"
#include "textio/field_views.h"

namespace textio {
namespace {

// What errorOf is expected to give when the call raises nothing, so one comparison covers success
// and failure.
constexpr ErrorCode NoError = 0;

// The bytes a source still holds; reading them ends the source.
std::string rest(InputSource& source) {
  std::string bytes;
  // The byte stays an int until it has been compared with End; narrowed to char first, a data byte
  // could be taken for the end.
  for (int b = source.nextByte(); b != InputSource::End; b = source.nextByte()) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

using support::errorOf;

// The bytes are std::string and not character pointers because some rows hold NUL bytes. `left` is
// what remains once the field and its delimiter are gone.
struct TextFieldCase {
  const char* name;
  std::string bytes;
  std::string field;
  std::string left;
};

// Test output names the row, not its bytes.
void PrintTo(const TextFieldCase& row, std::ostream* out) {
  *out << row.name;
}

// One table serves both the copying read and the view read, so a new row tests the two together
// and they cannot drift apart.
class TextFieldRows : public testing::TestWithParam<TextFieldCase> {};

// Blocks of one and three bytes put every byte of a row at a block edge once.
constexpr std::size_t BufferSizes[] = {512, 1, 3};

// Runs `check` on a fresh source over `bytes` for each block size; a failure names the size.
template <typename Check>
void inEveryBlockSize(const std::string& bytes, Check check) {
  for (std::size_t bufferSize : BufferSizes) {
    SCOPED_TRACE(testing::Message() << "blocks of " << bufferSize);
    // Both objects are built anew on each pass, since `check` uses the source up. The memory is
    // declared first and so outlives the source that reads from it.
    MemorySource memory(bytes);
    InputSource source(memory, bufferSize);
    check(source);
  }
}

TEST_P(TextFieldRows, ReadsOneFieldAndLeavesTheRest) {
  const TextFieldCase& row = GetParam();
  inEveryBlockSize(row.bytes, [&](InputSource& source) {
    EXPECT_EQ(readTextField(source).str(), row.field);
    // The end is asked for before rest(), which would drain the source and make the answer true in
    // any case. Here it shows that the field's own line end went with it.
    if (row.left.empty()) {
      EXPECT_TRUE(atEnd(source));
    }
    EXPECT_EQ(rest(source), row.left);
  });
}

TEST_P(TextFieldRows, TheViewReadTakesTheSame) {
  const TextFieldCase& row = GetParam();
  inEveryBlockSize(row.bytes, [&](InputSource& source) {
    EXPECT_EQ(readTextFieldView(source), row.field);
    EXPECT_EQ(rest(source), row.left);
  });
}

// A std::string, so that + can join it with literals on either side; two plain literals cannot be
// added.
const std::string Q = "\"";

// Two steps show in these rows: bytes are gathered up to a delimiter, then an item is cut from
// them. In TabThenQuote the tab keeps the quote from protecting the comma, so the gathered bytes
// are tab, quote, a; the item skips the tab, opens at the quote and yields "a". After a closing
// quote, blanks and one delimiter are taken, but an x stays for the next read. Rows with a NUL
// give an explicit length, as a literal alone would stop there. Row names become test names and
// must be unique.
INSTANTIATE_TEST_SUITE_P(
    Fields, TextFieldRows,
    testing::Values(
        TextFieldCase{"RestOfXLine", "012345Y023456\r\nX1", "012345Y023456", "X1"},
        TextFieldCase{"LineAndEnd", "1000\r\n", "1000", ""},
        TextFieldCase{"EmptyLine", "\r\nT01", "", "T01"},
        TextFieldCase{"Word", "NCH\r\n", "NCH", ""},
        TextFieldCase{"CommaEndsField", "NCH,LZ\r\n", "NCH", "LZ\r\n"},
        TextFieldCase{"LfJoinsNextLine", "\nX012345Y023456\r\nM30", "X012345Y023456", "M30"},
        TextFieldCase{"CrAfterLfDropped", "\n\rabc\r\n", "abc", ""},
        TextFieldCase{"BlanksAroundTrimmed", "  abc  \r\n", "abc", ""},
        TextFieldCase{"TabsKeptAtTheBack", "\tabc\t\r\n", "abc\t", ""},
        TextFieldCase{"QuotedWithComma", " " + Q + "a, b" + Q + " x\r\n", "a, b", "x\r\n"},
        TextFieldCase{"QuotedOverLines", Q + "a\r\nb" + Q + "\r\n", "a\r\nb", ""},
        TextFieldCase{"QuotedUpToTheEnd", Q + "abc", "abc", ""},
        TextFieldCase{"PlainUpToTheEnd", "abc", "abc", ""},
        TextFieldCase{"NulDropped", std::string("a\0b\r\n", 5), "ab", ""},
        TextFieldCase{"NulDroppedInQuotes", Q + std::string("a\0,b", 4) + Q + ",c", "a,b", "c"},
        TextFieldCase{"QuoteThenComma", Q + "a" + Q + "  ,b", "a", "b"},
        TextFieldCase{"QuoteThenLineEnd", Q + "a" + Q + "  \r\nb", "a", "b"},
        TextFieldCase{"QuoteInsideAWordIsKept", "a" + Q + "b,c", "a" + Q + "b", "c"},
        TextFieldCase{"CrWithoutLf", "ab\rcd", "ab", "cd"},
        TextFieldCase{"LfsAndCrBetweenLines", "a\n\n\rb\r\n", "ab", ""},
        TextFieldCase{"ByteAfterLfIsCr", "a\n\r\r\nb", "a", "b"},
        TextFieldCase{"HighBytesKept", "\x81\x94\xE1\r\n", "\x81\x94\xE1", ""},
        // Not quoted for the field (a tab comes first), so the comma ends it; the item
        // still begins at the quote.
        TextFieldCase{"TabThenQuote", "\t" + Q + "a,b" + Q + "\r\n", "a", "b" + Q + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks before the end are no field, unlike an empty line, which reads as an empty text.
TEST(TextFieldEnd, NothingOrOnlyBlanksRaises62) {
  for (const char* bytes : {"", "   "}) {
    MemorySource memory(bytes);
    InputSource source(memory);
    EXPECT_EQ(errorOf([&] { readTextField(source); }), errors::InputPastEnd) << '"' << bytes << '"';
    // The first attempt has already used up the blanks; the second must fail in the same way and
    // not return an empty field.
    EXPECT_EQ(errorOf([&] { readTextField(source); }), errors::InputPastEnd);
  }
}

TEST(TextFieldEnd, ReadsAfterTheLastFieldRaise62) {
  MemorySource memory("a,b\r\n");
  InputSource source(memory);
  EXPECT_EQ(readTextField(source), Text("a"));
  EXPECT_EQ(readTextField(source), Text("b"));
  EXPECT_TRUE(atEnd(source));
  // The line end went with "b", so nothing is left. The number reads must report the end too, not
  // return 0 as they do for an empty line.
  EXPECT_EQ(errorOf([&] { readTextField(source); }), errors::InputPastEnd);
  EXPECT_EQ(errorOf([&] { readInt16Field(source); }), errors::InputPastEnd);
  EXPECT_EQ(errorOf([&] { readSingleField(source); }), errors::InputPastEnd);
}

// The longest field that fits; the line end after it is not counted, and is still consumed.
TEST(TextFieldLength, UpTo32766BytesAFieldIsRead) {
  const std::string longest(32766, 'a');
  const std::string bytes = longest + "\r\nX";
  inEveryBlockSize(bytes, [&](InputSource& source) {
    EXPECT_EQ(readTextField(source).str(), longest);
    EXPECT_EQ(rest(source), "X");
  });
}

TEST(TextFieldLength, AFieldOf32767BytesRaises5) {
  const std::string tooLong = std::string(32767, '7') + "\r\n";
  // The unary + turns each lambda into a plain function pointer, which gives the braced list a
  // single element type.
  for (auto read :
       {+[](InputSource& s) { readTextField(s); }, +[](InputSource& s) { readInt16Field(s); }}) {
    inEveryBlockSize(tooLong, [&](InputSource& source) {
      // So many sevens would overflow an Int16, yet the length error is the one raised: the limit
      // applies while bytes are gathered, before any conversion.
      EXPECT_EQ(errorOf([&] { read(source); }), errors::IllegalFunctionCall);
      EXPECT_EQ(rest(source), "\r\n");  // the source stops after the byte that did not fit
    });
  }
}

// A quoted field keeps its opening quote, so it holds one byte fewer between its quotes.
TEST(TextFieldLength, TheOpeningQuoteCountsToTheLimit) {
  // 32765 bytes and the opening quote make 32766, the most a field may hold. The closing quote is
  // not counted.
  const std::string fits = std::string(32765, 'q');
  const std::string fitting = Q + fits + Q + "\r\nX";
  MemorySource fittingFile(fitting);
  InputSource source(fittingFile);
  EXPECT_EQ(readTextField(source).str(), fits);
  EXPECT_EQ(rest(source), "X");

  // One more q makes 32767 with the opening quote. That q is consumed and raises the error, so the
  // closing quote and the line end remain.
  const std::string tooLong = Q + fits + "q" + Q + "\r\n";
  MemorySource tooLongFile(tooLong);
  InputSource longSource(tooLongFile);
  EXPECT_EQ(errorOf([&] { readTextField(longSource); }), errors::IllegalFunctionCall);
  EXPECT_EQ(rest(longSource), Q + "\r\n");
}

// A number field's two readings, and what the read leaves for the next one.
struct NumberFieldCase {
  const char* name;
  std::string bytes;
  std::int16_t integer;
  // Each reading has its own error because they can differ: 40000 overflows an Int16 but is a
  // valid Single. Where an error is expected, the value beside it is not compared and stands at 0.
  ErrorCode integerError;
  float single;
  ErrorCode singleError;
  std::string left;
};

// Test output names the row, not its bytes.
void PrintTo(const NumberFieldCase& row, std::ostream* out) {
  *out << row.name;
}

// Both number reads run over the same rows. What is left is a single column, as the bytes a read
// takes must not depend on the type asked for.
class NumberFieldRows : public testing::TestWithParam<NumberFieldCase> {};

TEST_P(NumberFieldRows, AsInt16) {
  const NumberFieldCase& row = GetParam();
  inEveryBlockSize(row.bytes, [&](InputSource& source) {
    std::int16_t value = 0;
    EXPECT_EQ(errorOf([&] { value = readInt16Field(source); }), row.integerError);
    // After an error `value` still holds its initial 0, which says nothing about the conversion,
    // so it is compared only on success.
    if (row.integerError == NoError) {
      EXPECT_EQ(value, row.integer);
    }
    // A failed conversion has still consumed the whole field.
    EXPECT_EQ(rest(source), row.left);
  });
}

TEST_P(NumberFieldRows, AsSingle) {
  const NumberFieldCase& row = GetParam();
  inEveryBlockSize(row.bytes, [&](InputSource& source) {
    float value = 0;
    EXPECT_EQ(errorOf([&] { value = readSingleField(source); }), row.singleError);
    if (row.singleError == NoError) {
      // Exact equality is meant: the rows pin down the very float that comes out, and a tolerance
      // would hide a wrong last bit.
      EXPECT_EQ(value, row.single);
    }
    // A failed conversion has still consumed the whole field.
    EXPECT_EQ(rest(source), row.left);
  });
}

// A blank ends a number field though not a text field: "12 34" gives 12 and leaves "34". Blanks
// before a delimiter go with it, so "99999 , 7" leaves " 7". Int16 values are rounded with ties to
// even, 2.5 to 2 and 3.5 to 4. In NulDropped the literal is split because "\02" would be read as
// one octal escape. In SingleRoundedTwice the halfway point is 1 + 2^-24; rounding the text
// directly to binary32 would give the next float above 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberFieldRows,
    testing::Values(
        NumberFieldCase{"LeadingZero", "01\r\n", 1, NoError, 1.0f, NoError, ""},
        NumberFieldCase{"Plain", "48\r\n", 48, NoError, 48.0f, NoError, ""},
        NumberFieldCase{"UpToTheEnd", "30", 30, NoError, 30.0f, NoError, ""},
        NumberFieldCase{"LetterEndsNumber", "1C0.035\r\n", 1, NoError, 1.0f, NoError, ""},
        NumberFieldCase{"Fraction", "0.80\r\n", 1, NoError, 0.8f, NoError, ""},
        NumberFieldCase{"LeadingBlank", " 0.8\r\n", 1, NoError, 0.8f, NoError, ""},
        NumberFieldCase{"Word", "table\r\n", 0, NoError, 0.0f, NoError, ""},
        NumberFieldCase{"EmptyLine", "\r\n", 0, NoError, 0.0f, NoError, ""},
        NumberFieldCase{"EmptyBeforeComma", ",x", 0, NoError, 0.0f, NoError, "x"},
        NumberFieldCase{"TieDown", "2.5", 2, NoError, 2.5f, NoError, ""},
        NumberFieldCase{"TieUp", "3.5", 4, NoError, 3.5f, NoError, ""},
        NumberFieldCase{"NegativeTie", "-2.5", -2, NoError, -2.5f, NoError, ""},
        NumberFieldCase{"BeyondInt16", "40000", 0, errors::Overflow, 40000.0f, NoError, ""},
        NumberFieldCase{"BlankEndsNumber", "12 34\r\n", 12, NoError, 12.0f, NoError, "34\r\n"},
        NumberFieldCase{"UnitLeft", "0.80 mm\r\n", 1, NoError, 0.8f, NoError, "mm\r\n"},
        NumberFieldCase{"WordBeforeComma", "ETRIC,TZ\r\n", 0, NoError, 0.0f, NoError, "TZ\r\n"},
        NumberFieldCase{"LfKeptInField", "\nT02 0.9\r\n", 0, NoError, 0.0f, NoError, "0.9\r\n"},
        NumberFieldCase{"QuoteIsOrdinary", "\"5\"", 0, NoError, 0.0f, NoError, ""},
        NumberFieldCase{"PercentOnFraction", "1.5%", 0, errors::TypeMismatch, 0.0f,
                        errors::TypeMismatch, ""},
        NumberFieldCase{"BeyondSingle", "1E39", 0, errors::Overflow, 0.0f, errors::Overflow, ""},
        // Beyond the table: conversion failures come after the field and its line end.
        NumberFieldCase{"FailureConsumesLineEnd", "1.5%\r\nX", 0, errors::TypeMismatch, 0.0f,
                        errors::TypeMismatch, "X"},
        NumberFieldCase{"OverflowConsumesLineEnd", "99999 , 7", 0, errors::Overflow, 99999.0f,
                        NoError, " 7"},
        NumberFieldCase{"LfJoinsDigits", "1\n\r2\r\n", 12, NoError, 12.0f, NoError, ""},
        NumberFieldCase{"BlanksThenLineEnd", "7   \r\nX", 7, NoError, 7.0f, NoError, "X"},
        NumberFieldCase{"NulDropped",
                        std::string("4\0"
                                    "2,",
                                    4),
                        42, NoError, 42.0f, NoError, ""},
        NumberFieldCase{"LargestSingle", "3.4028235E38", 0, errors::Overflow,
                        std::numeric_limits<float>::max(), NoError, ""},
        // The binary64 nearest to the text lies halfway between two binary32 values; the tie
        // then goes to the even one, although the text itself lies above the halfway point.
        NumberFieldCase{"SingleRoundedTwice", "1.00000005960464478", 1, NoError, 1.0f, NoError, ""},
        NumberFieldCase{"Int16Range", "-32768", -32768, NoError, -32768.0f, NoError, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The blank in "T01 0.80" does not end a text field, so the first line comes back whole; the comma
// in the second line splits it in two.
TEST(FieldSequence, ARackLineReadsAsTextThenNumber) {
  MemorySource memory("T01 0.80\r\nT02,1.2\r\n");
  InputSource source(memory);
  EXPECT_EQ(readTextField(source), Text("T01 0.80"));
  EXPECT_EQ(readTextField(source), Text("T02"));
  EXPECT_EQ(readSingleField(source), 1.2f);
  EXPECT_TRUE(atEnd(source));
}

// A character read takes exactly one byte, and the field read after it consumes the line end, so
// the next character is the M and not a CR.
TEST(FieldSequence, CharactersAndFieldsMix) {
  MemorySource memory("X012345Y023456\r\nM30\r\n");
  InputSource source(memory);
  EXPECT_EQ(readChar(source), Text("X"));
  EXPECT_EQ(readTextField(source), Text("012345Y023456"));
  EXPECT_EQ(readChar(source), Text("M"));
  EXPECT_EQ(readInt16Field(source), 30);
  EXPECT_TRUE(atEnd(source));
}

// The byte and view reads take what readChar and readTextField take, with the same end.
TEST(FieldSequence, BytesAndViewsMixLikeCharactersAndTexts) {
  MemorySource memory("X012345Y023456\r\n\x81\r\n");
  // Blocks of three bytes are shorter than the 13-byte field, so the view cannot simply point into
  // the current block.
  InputSource source(memory, 3);
  EXPECT_EQ(readByte(source), 'X');
  const std::string_view line = readTextFieldView(source);
  EXPECT_EQ(line, "012345Y023456");
  EXPECT_EQ(readByte(source), 0x81);
  EXPECT_EQ(line, "012345Y023456");  // a byte read leaves the field buffer alone
  // Line ends mean nothing to a byte read: after a single byte, the CR and LF come out as data.
  EXPECT_EQ(readByte(source), '\r');
  EXPECT_EQ(readByte(source), '\n');
  EXPECT_TRUE(atEnd(source));
  EXPECT_EQ(errorOf([&] { readByte(source); }), errors::InputPastEnd);
  EXPECT_EQ(errorOf([&] { readTextFieldView(source); }), errors::InputPastEnd);
}

struct TextItemCase {
  const char* name;
  std::string text;
  std::string item;
  // True when nothing but trailing blanks came after the item; `following` then has no meaning and
  // the rows put 0 there.
  bool atEnd;
  char following;
};

// Test output names the row, not its bytes.
void PrintTo(const TextItemCase& row, std::ostream* out) {
  *out << row.name;
}

class TextItemRows : public testing::TestWithParam<TextItemCase> {};

TEST_P(TextItemRows, SplitsItemAndFollowingCharacter) {
  const TextItemCase& row = GetParam();
  const TextItem result = parseTextItem(Text(row.text));
  EXPECT_EQ(result.item.str(), row.item);
  EXPECT_EQ(result.atEnd, row.atEnd);
  if (!row.atEnd) {
    // Plain char may be signed, so without the cast a byte above 127 would compare as a negative
    // number.
    EXPECT_EQ(result.following, static_cast<std::uint8_t>(row.following));
  }
}

// Spaces, tabs and LFs are skipped before an item and after a closing quote, but only spaces are
// trimmed behind an unquoted one: "abc \t  " keeps its tab and the space before it. A CR is an
// ordinary character, and so is a quote that is not the first character of the item.
INSTANTIATE_TEST_SUITE_P(
    Items, TextItemRows,
    testing::Values(TextItemCase{"Empty", "", "", true, 0},
                    TextItemCase{"Plain", "rack.drl", "rack.drl", true, 0},
                    TextItemCase{"LeadingSpaceSkipped", " \t\nabc", "abc", true, 0},
                    TextItemCase{"TrailingBlanksOnly", "abc \t  ", "abc \t", true, 0},
                    TextItemCase{"CommaFollows", "ab  ,cd", "ab", false, ','},
                    TextItemCase{"Quoted", "\"a, b\" \t\nx", "a, b", false, 'x'},
                    TextItemCase{"QuotedKeepsBlanks", "\" a \"", " a ", true, 0},
                    TextItemCase{"QuotedToTheEnd", "\"abc", "abc", true, 0},
                    TextItemCase{"QuotedThenComma", "\"a\",b", "a", false, ','},
                    TextItemCase{"QuoteLater", "a\"b\"", "a\"b\"", true, 0},
                    TextItemCase{"CrIsNoSpace", "\rab", "\rab", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
  double value;
  std::int16_t rounded;
  ErrorCode error;
};

TEST(RoundToInt16, NearestWithTiesToEvenAndOverflowOutsideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The range is judged after rounding: -32768.5 goes to the even -32768 and is valid, while
  // 32767.5 goes to 32768 and fails. 0.49999999999999994 is the largest double below one half;
  // adding 0.5 and cutting off the fraction would wrongly give 1. NaN makes every ordered
  // comparison false, so a check that only looks for values too small or too large would let it
  // through.
  const RoundCase rows[] = {
      {0.5, 0, NoError},
      {1.5, 2, NoError},
      {2.5, 2, NoError},
      {3.5, 4, NoError},
      {-2.5, -2, NoError},
      {32767.4, 32767, NoError},
      {32767.5, 0, 6},
      {-32768.5, -32768, NoError},
      {-32768.6, 0, 6},
      {-0.5, 0, NoError},
      {-0.6, -1, NoError},
      {0.49999999999999994, 0, NoError},
      {1e300, 0, 6},
      {-inf, 0, 6},
      {inf, 0, 6},
      {nan, 0, 6},
      {-32767.5, -32768, NoError},
      {32766.5, 32766, NoError},
  };
  for (const RoundCase& row : rows) {
    std::int16_t value = 0;
    EXPECT_EQ(errorOf([&] { value = roundToInt16(row.value); }), row.error) << row.value;
    if (row.error == NoError) {
      EXPECT_EQ(value, row.rounded) << row.value;
    }
  }
}

}  // namespace
}  // namespace textio
