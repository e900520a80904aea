// Control bytes of a drill file's text on a piped standard output: shown as their glyphs, so that
// no file can send an escape sequence, a bell or a cursor move to the terminal that shows a log.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

// Bytes below 32 but tab, LF and CR, and 127.
std::string controlsIn(const std::string& bytes) {
  std::string found;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\t' && c != '\n' && c != '\r') || byte == 127) found.push_back(c);
  }
  return found;
}

TEST(ControlBytes, ALineNotUnderstoodShowsTheirGlyphs) {
  struct Row {
    const char* locale;
    const char* option;  // "" for the station's translation
    const char* shown;   // the line not understood as the output shows it
  };
  const Row rows[] = {
      {"C.UTF-8", "", ">\xe2\x86\x90]0;owned\xe2\x80\xa2\xe2\x86\x90[2J?<?"},
      {"C", "", ">?]0;owned??[2J?<?"},
      {"C.UTF-8", "f-auto", ">Q\xe2\x86\x90]0;owned\xe2\x80\xa2\xe2\x86\x90[2J?<?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + " " + row.option);
    TempDir dir;
    writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\n");
    // After the station's header a line that starts with Q is not understood; the translation
    // shows it without its first byte, the modern reading whole. 127 inside is the byte that
    // stands for an unmapped character, shown as "?".
    writeFile(dir.path() / "CTRL.DRL",
              "M48\r\nINCH,TZ\r\n%\r\nQ\x1b]0;owned\x07\x1b[2J\x7f\r\nT01\r\nX001000Y001000\r\n"
              "M30\r\n");
    std::vector<std::string> args = {"r-rack.drl", "d-ctrl.drl"};
    if (*row.option != '\0') args.insert(args.begin(), row.option);
    const RunResult run = runTraxomatIn(row.locale, dir.path(), args);
    EXPECT_EQ(controlsIn(run.out), "") << testing::PrintToString(run.out);
    EXPECT_EQ(controlsIn(run.err), "") << testing::PrintToString(run.err);
    EXPECT_NE(run.out.find(row.shown), std::string::npos) << testing::PrintToString(run.out);
    // The program's own line ends pass as they are.
    EXPECT_NE(run.out.find("\r\nEXCELLON"), std::string::npos) << testing::PrintToString(run.out);
    // The script is file content: bytes, never converted.
    EXPECT_NE(readFile(dir.path() / "CTRL.SCR").find("Hole ("), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
