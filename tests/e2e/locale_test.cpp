// The program at home on a Linux system: its console in the locale's encoding, names with
// umlauts typed, piped and given on the command line, the conventional flags, and two device
// rules. Standard input and output are pipes here; the terminal runs are in terminal_test.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/locale_text.h"
#include "tests/e2e/process_runner.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string Utf8Locale = "C.UTF-8";

// What the stream shows of a code page 437 transcript under a UTF-8 locale.
std::string inUtf8(const std::string& cp437) {
  return host::shownText(cp437, host::Codeset::Utf8);
}

std::vector<std::string> scriptsIn(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".SCR") found.push_back(entry.path().filename().string());
  return found;
}

// The same transcripts as under the C locale, with the umlauts in UTF-8; the script's bytes
// are the same.
TEST(Utf8Locale, TranscriptsShowTheUmlautsInUtf8) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomatIn(Utf8Locale, dir.path(), {"r-rack.drl", "d-board.drl"});
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.out, inUtf8(golden("BOARD.TXT")));
  EXPECT_EQ(readFile(dir / "BOARD.SCR"), golden("BOARD.SCR"));

  TempDir piped;
  piped.copyExamples();
  run = runTraxomatIn(Utf8Locale, piped.path(), {}, "rack.drl\nboard.drl\n");
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.out, inUtf8(golden("PIPED.TXT")));
  EXPECT_NE(run.out.find("Dateinamen m\xc3\xbcssen"), std::string::npos) << run.out;
}

TEST(Utf8Locale, FailureReportsShowTheUmlautsInUtf8) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomatIn(Utf8Locale, dir.path(), {"r-missing.drl", "d-board.drl"});
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_EQ(run.out, inUtf8(startLines("R-MISSING.DRL D-BOARD.DRL") +
                            crlf({"", " 53 File not found MISSING.DRL", " ", RackHint}) +
                            RackPrompt + crlf({"", " 62 Input past end ", "Progamm End"})));
  run = runTraxomatIn(Utf8Locale, dir.path(), {"r-rack.drl"});
  EXPECT_EQ(run.out, startLines("R-RACK.DRL") + crlf({"Ung\xc3\xbcltige Parameter"}));
}

// bä.drl in UTF-8 on disk: given on the command line and piped at the prompt, it is found and
// its script is Bä.SCR in UTF-8; BÄ.DRL on disk is found for bä.drl too.
TEST(Utf8Locale, UmlautNamesGivenOrPipedAreOneNameWithTheFileOnDisk) {
  struct Case {
    const char* onDisk;
    std::vector<std::string> args;
    const char* input;
    const char* shownScript;  // the script's name as the console shows it
  };
  const std::vector<Case> cases = {
      {"b\xc3\xa4.drl", {"r-rack.drl", "d-b\xc3\xa4.drl"}, "", "B\xc3\xa4.SCR"},
      {"b\xc3\xa4.drl", {}, "rack.drl\nb\xc3\xa4.drl\n", "b\xc3\xa4.SCR"},
      {"B\xc3\x84.DRL", {}, "rack.drl\nb\xc3\xa4.drl\n", "b\xc3\xa4.SCR"},
      {"B\xc3\x84.DRL", {"r-rack.drl", "d-b\xc3\xa4.drl"}, "", "B\xc3\xa4.SCR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onDisk) + " " + (c.args.empty() ? "piped" : "given"));
    TempDir dir;
    dir.copyExamples();
    fs::rename(dir / "BOARD.DRL", dir / c.onDisk);
    RunResult run = runTraxomatIn(Utf8Locale, dir.path(), c.args, c.input);
    ASSERT_EQ(run.describe(), "exit 0") << run.out;
    EXPECT_TRUE(run.out.ends_with("\r\n" + std::string(c.shownScript) + " \r\n")) << run.out;
    EXPECT_EQ(scriptsIn(dir.path()), std::vector<std::string>{"B\xc3\xa4.SCR"});
  }
}

// Under the C locale the bytes of a name pass unchanged, as they always did: the UTF-8 bytes of
// the argument stand for two code page 437 characters.
TEST(CLocale, NamesAndTheConsolePassByteForByte) {
  TempDir dir;
  dir.copyExamples();
  fs::rename(dir / "BOARD.DRL", dir / "b\xc3\xa4.drl");
  RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-b\xc3\xa4.drl"});
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_TRUE(run.out.starts_with(startLines("R-RACK.DRL D-B\xc3\xa4.DRL"))) << run.out;
  EXPECT_EQ(scriptsIn(dir.path()), std::vector<std::string>{"B\xc3\xa4.SCR"});
}

// --help, -h and --version: a text on standard output, exit 0, nothing asked, nothing read.
TEST(ConventionalFlags, HelpAndVersionPrintAndEndWithoutAsking) {
  for (const std::string locale : {"C", "C.UTF-8"}) {
    for (const char* flag : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(locale + " " + flag);
      TempDir dir;
      RunResult run = runTraxomatIn(locale, dir.path(), {flag}, "rack.drl\n");
      EXPECT_EQ(run.describe(), "exit 0");
      EXPECT_TRUE(run.out.starts_with(Banner + "\n")) << run.out;
      // Nothing of a run: no hint line, no prompt waiting at the end.
      EXPECT_EQ(run.out.find(HintLine), std::string::npos) << run.out;
      EXPECT_TRUE(run.out.ends_with(".TXT\n") || run.out == Banner + "\n") << run.out;
      EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
      if (std::string(flag) == "--version") {
        EXPECT_EQ(run.out, Banner + "\n");
      } else {
        for (const char* part : {"R-", "D-", "T-#", "F-AUTO", "rack file  (.DRL) =", "drill file =",
                                 "130", "man traxomat", "TRAXHELP.TXT"})
          EXPECT_NE(run.out.find(part), std::string::npos) << part;
        EXPECT_NE(run.out.find(locale == "C" ? "R\x81"
                                               "ckgabewert"
                                             : "R\xc3\xbc"
                                               "ckgabewert"),
                  std::string::npos);
      }
    }
  }
  // With anything else beside the flag the program runs as before.
  TempDir dir;
  RunResult run = runTraxomat(dir.path(), {"--help", "x"});
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_TRUE(run.out.starts_with(startLines("--HELP X"))) << run.out;
}

// A script that is /dev/full: the write finds no room on a character device, which is 57 with
// the channel closed at once; the program ends without a fatal report.
TEST(DeviceRules, DevFullAsTheScriptGives57AndClosesTheChannel) {
  TempDir dir;
  dir.copyExamples();
  fs::create_symlink("/dev/full", dir / "BOARD.SCR");
  RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-board.drl"});
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_EQ(run.out, startLines("R-RACK.DRL D-BOARD.DRL") +
                         crlf({"", " 57 Device I/O error BOARD.SCR", "Progamm End"}));
}

// The keyboard as the rack file: its end cannot be tested, which is 5.
TEST(DeviceRules, KeyboardAsTheRackFailsAtTheEndTestWith5) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomat(dir.path(), {"r-kybd:", "d-board.drl"}, "T01 0.80\r\n");
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_EQ(run.out, startLines("R-KYBD: D-BOARD.DRL") +
                         crlf({"", " 5 Illegal function call *** KYBD:", "Progamm End"}));
}

}  // namespace
}  // namespace e2e
