/*
 * Checks the help and version texts for both hosts by comparing them with each other and with
 * fixed endings, so a change to wording they share must be made for both.
 */
#include "app/usage.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(UsageText, OnWindowsNamesTheTextBesideTheProgramAndTheWindowsStatus) {
  const std::string text = windowsConventionalText(ConventionalFlag::Help, "C:\\TOOLS\\TRAX");
  EXPECT_NE(text.find("  0xC000013A  interrupted by Ctrl+C"), std::string::npos);
  // 130 is the interruption status in the other host's text and must not turn up here.
  EXPECT_EQ(text.find("130"), std::string::npos);
  EXPECT_EQ(text.find("man traxomat"), std::string::npos);
  EXPECT_TRUE(text.ends_with("More / mehr:  C:\\TOOLS\\TRAX\\TRAXHELP.TXT\n"));
}

TEST(UsageText, BothHostsShareEverythingButTheInterruptionAndWhereTheHelpIs) {
  const std::string posix = conventionalText(ConventionalFlag::Help, "/usr/share/doc/traxomat");
  const std::string windows = windowsConventionalText(ConventionalFlag::Help, "C:\\TRAX");
  const std::string shared =
      "       the drill file asks for F- (one line on standard error names it)\n";
  // Without this line in the text, find() would give npos and the substr() below would compare
  // whole texts.
  ASSERT_NE(posix.find(shared), std::string::npos);
  EXPECT_EQ(posix.substr(0, posix.find(shared)), windows.substr(0, windows.find(shared)));
  EXPECT_TRUE(
      posix.ends_with("  130  interrupted by Ctrl+C / mit Strg+C abgebrochen\n\n"
                      "More / mehr:  man traxomat,  /usr/share/doc/traxomat/TRAXHELP.TXT\n"));
  // The directories differ on purpose: the version text must not depend on them.
  EXPECT_EQ(windowsConventionalText(ConventionalFlag::Version, "C:\\X"),
            conventionalText(ConventionalFlag::Version, "/usr/share"));
}

}  // namespace
}  // namespace app
