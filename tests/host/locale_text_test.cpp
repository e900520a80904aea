// Text at the host boundary: decoding into code page 437, encoding back, what a reader of the
// output sees, the arguments' own spellings, and the console's stream in the locale's
// encoding.
#include "host/locale_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_rig.h"
#include "tests/support/scripted_keys.h"
#include "textio/error.h"
#include "textio/print.h"
#include "textio/trap.h"

namespace host {
namespace {

constexpr char Unmapped = static_cast<char>(cp437::Unmapped);

TEST(LocaleText, CodesetsByTheirNames) {
  EXPECT_EQ(codesetNamed("UTF-8"), Codeset::Utf8);
  EXPECT_EQ(codesetNamed("utf8"), Codeset::Utf8);
  EXPECT_EQ(codesetNamed("ISO-8859-15"), Codeset::Latin1);
  EXPECT_EQ(codesetNamed("ANSI_X3.4-1968"), Codeset::Bytes);
  EXPECT_EQ(codesetNamed("KOI8-R"), Codeset::Bytes);
  EXPECT_EQ(codesetNamed(nullptr), Codeset::Bytes);
}

TEST(LocaleText, HostTextIsDecodedIntoCodePage437) {
  struct Case {
    Codeset codeset;
    std::string host;
    std::string inside;
  };
  const std::vector<Case> cases = {
      {Codeset::Utf8, "b\xc3\xa4.drl", "b\x84.drl"},
      {Codeset::Utf8, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc2\xb5", "\x8e\x99\x9a\xe1\xe6"},
      {Codeset::Utf8, "p\xc5\x82yta", std::string("p") + Unmapped + "yta"},  // ł: no byte
      {Codeset::Utf8, "\xc2\xa7", std::string(1, Unmapped)},      // §: the glyph of a control byte
      {Codeset::Utf8, "\xe2\x8c\x82", std::string(1, Unmapped)},  // ⌂: the glyph of 127
      {Codeset::Utf8, "a\xc3", std::string("a") + Unmapped},      // cut short
      {Codeset::Utf8, "\xed\xa0\x80", std::string(3, Unmapped)},  // a surrogate: three bytes
      {Codeset::Latin1, "b\xe4\xa4", std::string("b\x84") + Unmapped},
      {Codeset::Bytes, "b\xc3\xa4\x7f", "b\xc3\xa4\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.host));
    EXPECT_EQ(decodeHostText(c.host, c.codeset), c.inside);
  }
  std::vector<std::string> originals;
  EXPECT_EQ(decodeHostText("a\xc5\x82\xc3", Codeset::Utf8, &originals),
            std::string("a") + Unmapped + Unmapped);
  EXPECT_EQ(originals, (std::vector<std::string>{"a", "\xc5\x82", "\xc3"}));
}

TEST(LocaleText, CodePage437IsEncodedForTheHostWhereItCanBe) {
  EXPECT_EQ(encodeHostText("B\x84.SCR", Codeset::Utf8), "B\xc3\xa4.SCR");
  EXPECT_EQ(encodeHostText("\xc4\x01", Codeset::Utf8), "\xe2\x94\x80\x01");
  EXPECT_EQ(encodeHostText("B\x84", Codeset::Latin1), "B\xe4");
  EXPECT_EQ(encodeHostText("\xc4", Codeset::Latin1), std::nullopt);  // ─ is no Latin-1 character
  EXPECT_EQ(encodeHostText(std::string("a") + Unmapped, Codeset::Utf8), std::nullopt);
  EXPECT_EQ(encodeHostText("\x84\x7f", Codeset::Bytes), "\x84\x7f");
  // Every byte but 127 comes back from its host form.
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    const std::string inside(1, static_cast<char>(byte));
    SCOPED_TRACE(byte);
    EXPECT_EQ(decodeHostText(*encodeHostText(inside, Codeset::Utf8), Codeset::Utf8), inside);
  }
}

TEST(LocaleText, TheReaderSeesGlyphsOrQuestionMarks) {
  EXPECT_EQ(shownText("m\x81ssen\r\n", Codeset::Utf8), "m\xc3\xbcssen\r\n");
  EXPECT_EQ(shownText(std::string("P") + Unmapped, Codeset::Utf8), "P?");
  EXPECT_EQ(shownText("\x81\xc4", Codeset::Latin1), "\xfc?");
  EXPECT_EQ(shownText("m\x81ssen", Codeset::Bytes), "m\x81ssen");
}

// A text's control bytes reach the reader as their glyphs, never as controls: no escape
// sequence, bell or cursor move passes. Tab, LF and CR stay what they are.
TEST(LocaleText, ControlBytesAreShownAsTheirGlyphs) {
  struct Row {
    std::string text;
    Codeset codeset;
    std::string shown;
  };
  const std::string escape = "\x1b[2J";
  const Row rows[] = {
      {escape, Codeset::Utf8, "\xe2\x86\x90[2J"},  // ← [2J
      {escape, Codeset::Latin1, "?[2J"},
      {escape, Codeset::Bytes, "?[2J"},
      {"\x07\x08\x0b\x0c\x1a", Codeset::Utf8,
       "\xe2\x80\xa2\xe2\x97\x98\xe2\x99\x82\xe2\x99\x80\xe2\x86\x92"},  // • ◘ ♂ ♀ →
      {"\x14\x15\x01", Codeset::Latin1, "\xb6\xa7?"},                    // ¶ § ?
      {"\x14\x15\x01", Codeset::Bytes, "???"},
      {std::string("a\0b", 3), Codeset::Bytes, "a b"},  // byte 0 shows as a blank
      {std::string("a\0b", 3), Codeset::Utf8, "a b"},
      {"\x7f", Codeset::Utf8, "?"},
      {"\x7f", Codeset::Bytes, "?"},
      {"a\tb\r\n", Codeset::Bytes, "a\tb\r\n"},
      {"a\tb\r\n", Codeset::Utf8, "a\tb\r\n"},
      {"m\x81ssen\x1b", Codeset::Bytes, "m\x81ssen?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text) + " " +
                 std::to_string(static_cast<int>(row.codeset)));
    EXPECT_EQ(shownText(row.text, row.codeset), row.shown);
    support::RecordingStream target;
    LocaleStream shown(target, row.codeset);
    shown.write(row.text);
    EXPECT_EQ(target.bytes, row.shown);
  }
}

TEST(LocaleText, CodePage437LettersFoldToUpperCase) {
  const std::string lower = "az\x84\x94\x81\x82\x86\x91\x87\xa4";
  const std::string upper = "AZ\x8e\x99\x9a\x90\x8f\x92\x80\xa5";
  for (std::size_t i = 0; i < lower.size(); ++i) {
    EXPECT_EQ(cp437::foldLetter(static_cast<std::uint8_t>(lower[i])),
              static_cast<std::uint8_t>(upper[i]));
    EXPECT_EQ(cp437::foldLetter(static_cast<std::uint8_t>(upper[i])),
              static_cast<std::uint8_t>(upper[i]));
  }
  EXPECT_EQ(cp437::foldLetter(0x83), 0x83);  // â has no capital in code page 437
}

// A name cut out of the command tail, in which a character had no byte, reaches the host spelt
// as it was given; its script name, which shares the base name, too.
TEST(ArgumentSpellings, RestoreTheCharactersWithoutAByte) {
  const char* argv[] = {"traxomat", "r-rack.drl", "d-p\xc5\x82yta\xc3\xa4.d\xc5\x82l"};
  const ArgumentSpellings spellings(3, argv, Codeset::Utf8);
  const std::string drill = std::string("P") + Unmapped + "YTA\x84.D" + Unmapped + "L";
  EXPECT_EQ(spellings.restore(drill), "P\xc5\x82YTA\xc3\xa4.D\xc5\x82L");
  EXPECT_EQ(spellings.restore(std::string("P") + Unmapped + "YTA\x84.SCR"),
            "P\xc5\x82YTA\xc3\xa4.SCR");
  EXPECT_EQ(spellings.restore(std::string("X") + Unmapped + ".DRL"), std::nullopt);
  EXPECT_EQ(spellings.restore("RACK.DRL"), "RACK.DRL");
}

// A host name against a name inside: letters fold, a character without a byte is only the one
// its spelling gives, byte for byte; without a spelling it matches nothing.
TEST(LocaleText, ACharacterWithoutAByteMatchesOnlyItsOwnSpelling) {
  const std::string name = std::string("P") + Unmapped + "YTA";
  const HostSpelling l = {"P", "\xc5\x82", "Y", "T", "A"};  // ł
  const struct {
    const char* entry;
    const HostSpelling* spelling;
    Codeset codeset;
    bool same;
  } cases[] = {
      {"p\xc5\x82yta", &l, Codeset::Utf8, true},       {"P\xc5\x82YTA", &l, Codeset::Utf8, true},
      {"P\xc5\x81YTA", &l, Codeset::Utf8, false},      // Ł
      {"P\xe2\x82\xacYTA", &l, Codeset::Utf8, false},  // €
      {"P\xffYTA", &l, Codeset::Utf8, false},          // a broken byte
      {"P\xc5\x82YTA", nullptr, Codeset::Utf8, false}, {"PYTA", &l, Codeset::Utf8, false},
      {"P\x7fyta", nullptr, Codeset::Bytes, true},  // byte 127 is a byte like any other here
  };
  for (const auto& row : cases) {
    EXPECT_EQ(sameFoldedName(row.entry, name, row.spelling, row.codeset), row.same)
        << testing::PrintToString(std::string(row.entry));
  }
  EXPECT_TRUE(sameFoldedName("g\xc3\xb6.drl", "G\x99.DRL", nullptr, Codeset::Utf8));  // GÖ.DRL
}

// The console's output stream shows umlauts in UTF-8, the fatal report included.
TEST(LocaleStream, ConsoleStreamAndFatalReportInUtf8) {
  support::RecordingStream target;
  LocaleStream shown(target, Codeset::Utf8);
  support::ConsoleRig rig({.outputStream = true, .inputStream = true});
  textio::ConsoleSetup setup{.outputStream = true, .inputStream = true};
  setup.output = &shown;
  setup.clock = &rig.clock;
  textio::Console console(setup);
  textio::Printer printer(console);
  support::ScriptedKeys keys;
  textio::ErrorTrap trap;
  textio::ProgramServices services{console, printer, keys, &rig.clock, {}, {}};
  const int status = textio::runProtected(trap, services, [&](auto) -> int {
    console.putText(textio::Text("Dateinamen m\x81ssen"));
    console.lineEnd();
    textio::raiseError(64);  // no handler: the fatal report
  });
  EXPECT_EQ(status, textio::ExitFailed);
  EXPECT_TRUE(
      target.bytes.starts_with("Dateinamen m\xc3\xbcssen\r\n\r\nUnzul\xc3\xa4ssiger "
                               "Dateiname in Zeile Keine Zeilennummer"))
      << target.bytes;
}

}  // namespace
}  // namespace host
