/*
 * Checks helpers of the POSIX host by their return values alone, so no real terminal has to be
 * opened or changed. Fixed input goes in: a hand-made termios, signal names and codeset names. The
 * tests share no state and can run in any order.
 */
#include "host/posix/terminal.h"

#include <signal.h>

#include <gtest/gtest.h>

#include "host/posix/posix_host.h"

namespace host {
namespace {

termios cookedModes() {
  termios modes{};
  modes.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  // VMIN 0 and VTIME 5 differ on purpose from the 1 and 0 expected after rawModes, so a version
  // that left them alone would fail.
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 5;
  return modes;
}

TEST(RawModes, KeysComeAsTypedAndOutputStaysProcessed) {
  const termios raw = terminal::rawModes(cookedModes());
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_EQ(raw.c_iflag & IUTF8, IUTF8);
  EXPECT_EQ(raw.c_oflag, OPOST | ONLCR);  // LF stays CR LF for anything else on the terminal
  EXPECT_EQ(raw.c_cflag, CS8 | CREAD);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
}

TEST(PosixHostParts, CrashHookNamesTheSignalsItMayRaise) {
  EXPECT_EQ(crashSignalNamed("SEGV"), SIGSEGV);
  EXPECT_EQ(crashSignalNamed("SIGABRT"), SIGABRT);
  EXPECT_EQ(crashSignalNamed("BUS"), SIGBUS);
  EXPECT_EQ(crashSignalNamed(nullptr), std::nullopt);
  EXPECT_EQ(crashSignalNamed(""), std::nullopt);
  // KILL is a real signal name and still gives nothing: the lookup takes a limited set, with or
  // without the SIG prefix.
  EXPECT_EQ(crashSignalNamed("KILL"), std::nullopt);
  EXPECT_EQ(crashSignalNamed("1"), std::nullopt);
}

TEST(PosixHostParts, CodesetNames) {
  EXPECT_TRUE(isUtf8Codeset("UTF-8"));
  EXPECT_TRUE(isUtf8Codeset("utf8"));
  EXPECT_FALSE(isUtf8Codeset("ANSI_X3.4-1968"));
  EXPECT_FALSE(isUtf8Codeset(nullptr));
  EXPECT_TRUE(isLatin1Codeset("ISO-8859-1"));
  EXPECT_TRUE(isLatin1Codeset("iso8859-15"));
  EXPECT_FALSE(isLatin1Codeset("ISO-8859-2"));
  EXPECT_FALSE(isLatin1Codeset("UTF-8"));
}

}  // namespace
}  // namespace host
