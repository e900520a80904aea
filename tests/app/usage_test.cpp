/*
 * Checks the help and version texts that conventionalText and windowsConventionalText build from a
 * flag and a directory. The tests pin the passages that belong to one host, hold each help line to
 * the console's width and require the remaining help text to agree. A change to the wording for
 * one host therefore usually needs the same change for the other.
 */
#include "app/usage.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(UsageText, OnWindowsNamesTheTextBesideTheProgramAndTheWindowsStatus) {
  const std::string text = windowsConventionalText(ConventionalFlag::Help, "C:\\TOOLS\\TRAX");
  EXPECT_NE(text.find("  0xC000013A  interrupted by Ctrl+C"), std::string::npos);
  // The POSIX interruption status must not appear anywhere in the Windows text, not just be
  // missing from the status list.
  EXPECT_EQ(text.find("130"), std::string::npos);
  EXPECT_EQ(text.find("man traxomat"), std::string::npos);
  EXPECT_TRUE(text.ends_with("More / mehr:  C:\\TOOLS\\TRAX\\TRAXHELP.TXT\n"));
  // cmd has no printf: the example of piped answers is one cmd runs.
  EXPECT_NE(text.find("The answers may come from a pipe:  type answers.txt | traxomat\n"),
            std::string::npos);
  EXPECT_EQ(text.find("printf"), std::string::npos);
}

// A console is 80 columns wide; code page 437 bytes are one column each.
TEST(UsageText, EveryLineFitsAConsole) {
  const std::string texts[] = {
      conventionalText(ConventionalFlag::Help, "/usr/share/doc/traxomat"),
      windowsConventionalText(ConventionalFlag::Help, "C:\\Program Files\\traxomat-1.0.1-win64"),
  };
  // The directory is part of the text, so its length counts towards the limit: with the Windows
  // path above, the closing "More / mehr:" line is 14 + 37 + 13 = 64 columns.
  for (const std::string& text : texts) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      EXPECT_LE(line.size(), 80u) << line;
      start = end + 1;
    }
  }
}

TEST(UsageText, BothHostsShareEverythingButThePipeTheInterruptionAndWhereTheHelpIs) {
  const std::string posix = conventionalText(ConventionalFlag::Help, "/usr/share/doc/traxomat");
  const std::string windows = windowsConventionalText(ConventionalFlag::Help, "C:\\TRAX");
  const std::string pipe = "The answers may come from a pipe:  ";
  const std::string shared =
      "       the drill file asks for F- (one line on standard error names it)\n";
  // The slices below are cut at these positions, so the test stops here if either passage is
  // missing.
  ASSERT_NE(posix.find(shared), std::string::npos);
  ASSERT_NE(posix.find(pipe), std::string::npos);
  EXPECT_EQ(posix.substr(0, posix.find(pipe)), windows.substr(0, windows.find(pipe)));
  const std::string rest = "The script (BOARD.SCR";
  // The second slice starts after the pipe example, which differs by host, and stops just before
  // the shared sentence.
  EXPECT_EQ(posix.substr(posix.find(rest), posix.find(shared) - posix.find(rest)),
            windows.substr(windows.find(rest), windows.find(shared) - windows.find(rest)));
  EXPECT_NE(posix.find(pipe + "printf 'rack.drl\\nboard.drl\\n' | traxomat\n"), std::string::npos);
  EXPECT_TRUE(
      posix.ends_with("  130  interrupted by Ctrl+C / mit Strg+C abgebrochen\n\n"
                      "More / mehr:  man traxomat,  /usr/share/doc/traxomat/TRAXHELP.TXT\n"));
  // Different directories are passed on purpose: the version text must depend on neither directory
  // nor host.
  EXPECT_EQ(windowsConventionalText(ConventionalFlag::Version, "C:\\X"),
            conventionalText(ConventionalFlag::Version, "/usr/share"));
}

}  // namespace
}  // namespace app
