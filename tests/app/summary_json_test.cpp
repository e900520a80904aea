/*
 * Checks the JSON text that summaryJson writes for a Summary, mostly by parsing it back and
 * comparing values with literals. A filled Summary from sample() feeds each test; some overwrite
 * its file name and script before writing it out. The raw string is examined where parsing would
 * hide the answer: the closing newline, a negative zero, equal bytes and escapes. A value changed
 * in sample() needs the matching literal changed in the first test.
 */
#include "app/summary_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace app::summary {
namespace {

Summary sample() {
  Summary s;
  File f;
  f.name = "boards/NEW-PTH.DRL";
  f.reading = "modern";
  f.format = "EXCELLON METRIC LZ 3.3 Format";
  f.units = Setting{"metric", "line 2"};
  f.zeros = Setting{"LZ", "digits"};
  f.digits = Setting{"3.3", "default"};
  f.skipped.push_back({17, "G02X1Y2"});
  s.files.push_back(f);
  s.tools.push_back({0, 1, 0.8, "rack", 0.81, 12, 0, "plated"});
  // Neither diameter is known for this tool, so both must be written as null, not as 0 or left
  // out.
  s.tools.push_back({0, 7, std::nullopt, "none", std::nullopt, 0, 0, "unknown"});
  s.holes = 12;
  s.slots = 2;
  s.arcs = 1;
  s.skippedLines = 1;
  // 30.00004 differs from 30 only in the fifth decimal, so maxY must come out as 30.0. The width
  // is derived from the two x values: 40.5 - (-1.25) = 41.75.
  s.extent = {-1.25, 0, 40.5, 30.00004, false};
  s.placement.mirrorX = true;
  s.placement.turn = 90;
  s.placement.zero = true;
  // The negative zero is deliberate input for the search for "-0" at the end of the first test.
  // That search covers the whole text, so a sample value such as -0.5 would fail it too.
  s.shift = {3.5, -0.0};
  s.grid = "mm";
  s.checks.push_back("Two holes overlap at 1.0000 2.0000");
  s.script = "boards/NEW-PTH.SCR";
  s.status = 2;
  return s;
}

TEST(SummaryJson, EveryFieldInItsPlace) {
  const std::string text = summaryJson(sample());
  ASSERT_TRUE(text.ends_with("}\n"));
  // ordered_json keeps the keys in the order of the text; plain json would sort them by name and
  // the comparison of key order below would mean nothing.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "files", "tools", "counts", "extent",
                                            "placement", "checks", "script", "status"}));
  EXPECT_EQ(j["version"], version);
  const auto& f = j["files"][0];
  EXPECT_EQ(f["name"], "boards/NEW-PTH.DRL");
  EXPECT_EQ(f["reading"], "modern");
  EXPECT_EQ(f["format"], "EXCELLON METRIC LZ 3.3 Format");
  EXPECT_EQ(f["units"]["value"], "metric");
  EXPECT_EQ(f["units"]["from"], "line 2");
  EXPECT_EQ(f["zeros"]["from"], "digits");
  EXPECT_EQ(f["digits"]["value"], "3.3");
  EXPECT_EQ(f["skipped"][0]["line"], 17);
  EXPECT_EQ(f["skipped"][0]["text"], "G02X1Y2");
  const auto& t = j["tools"];
  EXPECT_EQ(t[0]["file"], 0);
  EXPECT_EQ(t[0]["number"], 1);
  EXPECT_EQ(t[0]["diameter"], 0.8);
  EXPECT_EQ(t[0]["source"], "rack");
  EXPECT_EQ(t[0]["fileDiameter"], 0.81);
  EXPECT_EQ(t[0]["holes"], 12);
  EXPECT_EQ(t[0]["slots"], 0);
  EXPECT_EQ(t[0]["plating"], "plated");
  EXPECT_TRUE(t[1]["diameter"].is_null());
  EXPECT_TRUE(t[1]["fileDiameter"].is_null());
  EXPECT_EQ(j["counts"]["holes"], 12);
  EXPECT_EQ(j["counts"]["slots"], 2);
  EXPECT_EQ(j["counts"]["arcs"], 1);
  EXPECT_EQ(j["counts"]["skippedLines"], 1);
  EXPECT_EQ(j["extent"]["minX"], -1.25);
  EXPECT_EQ(j["extent"]["maxY"], 30.0) << "four decimals of a millimetre";
  EXPECT_EQ(j["extent"]["width"], 41.75);
  EXPECT_EQ(j["placement"]["mirrorX"], true);
  EXPECT_EQ(j["placement"]["mirrorY"], false);
  EXPECT_EQ(j["placement"]["turn"], 90);
  EXPECT_EQ(j["placement"]["zero"], true);
  EXPECT_EQ(j["placement"]["shift"]["x"], 3.5);
  EXPECT_EQ(j["placement"]["grid"], "mm");
  EXPECT_EQ(j["checks"][0], "Two holes overlap at 1.0000 2.0000");
  EXPECT_EQ(j["script"], "boards/NEW-PTH.SCR");
  EXPECT_EQ(j["status"], 2);
  EXPECT_EQ(text.find("-0"), std::string::npos) << "no negative zero";
}

TEST(SummaryJson, SameInputSameBytes) {
  // Two separately built but equal summaries must give the same bytes, not merely equivalent JSON.
  EXPECT_EQ(summaryJson(sample()), summaryJson(sample()));
  Summary empty;
  const nlohmann::json j = nlohmann::json::parse(summaryJson(empty));
  EXPECT_TRUE(j["extent"].is_null());
  EXPECT_TRUE(j["files"].empty());
}

TEST(SummaryJson, AnAbsoluteNameIsItsLastComponent) {
  struct Row {
    const char* given;
    const char* written;
  };
  const Row rows[] = {
      {"/home/ann/boards/NEW-PTH.DRL", "NEW-PTH.DRL"},
      {"C:\\BOARDS\\NEW-PTH.DRL", "NEW-PTH.DRL"},
      {"c:/boards/NEW-PTH.DRL", "NEW-PTH.DRL"},
      {"C:NEW-PTH.DRL", "NEW-PTH.DRL"},  // the drive's own directory is not the run's
      {"\\\\SERVER\\SHARE\\NEW-PTH.DRL", "NEW-PTH.DRL"},
      {"boards/NEW-PTH.DRL", "boards/NEW-PTH.DRL"},  // relative names stay as given
      {"../NEW-PTH.DRL", "../NEW-PTH.DRL"},
      {"NEW-PTH.DRL", "NEW-PTH.DRL"},
  };
  for (const Row& row : rows) {
    // The same name goes in as drill file and as script, so both fields must be shortened by the
    // same rule. A fresh sample for each row keeps one row from affecting the next.
    Summary s = sample();
    s.files[0].name = row.given;
    s.script = row.given;
    const nlohmann::json j = nlohmann::json::parse(summaryJson(s));
    EXPECT_EQ(j["files"][0]["name"], row.written) << row.given;
    EXPECT_EQ(j["script"], row.written) << row.given;
  }
}

TEST(SummaryJson, NamesWithOddBytesStayValidUtf8) {
  Summary s = sample();
  // Code page 437: 0x81 is ü, 0xE1 ß, 0x7F a character the host had no byte for, 0x01 a
  // control byte, 0xFF a no-break space; a quote and a backslash as they are.
  s.files[0].name = std::string("M\x81hle\xE1\x7F\x01\xFF\"\\.DRL");
  s.script = s.files[0].name;
  const std::string text = summaryJson(s);
  const nlohmann::json j = nlohmann::json::parse(text);  // throws on invalid UTF-8
  // Parsing has undone the escapes, so this is the converted name: 0x81 became C3 BC, 0xE1 C3 9F
  // and 0xFF C2 A0, while 0x7F became "?".
  EXPECT_EQ(j["files"][0]["name"], "M\xC3\xBChle\xC3\x9F?\x01\xC2\xA0\"\\.DRL");
  // JSON allows no raw control byte inside a string, so the escape itself is looked for in the
  // unparsed text.
  EXPECT_NE(text.find("\\u0001"), std::string::npos);
  EXPECT_EQ(utf8Text("plain"), "plain");
}

}  // namespace
}  // namespace app::summary
