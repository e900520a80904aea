// The host on a real pseudo-terminal: keys as the terminal sends them, and the terminal given
// back on every way out. The program under test is this test binary itself, started with
// TRAX_HOST_CHILD naming what it should do instead of running the tests.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/posix/posix_host.h"
#include "tests/support/pty_harness.h"

namespace host {
namespace {

using support::describeModes;
using support::isRawMode;
using support::PtyProcess;
using support::sameModes;

// --- the program on the terminal ----------------------------------------------------------

std::string nameOf(Key key) {
  static const char* const names[] = {
      "Byte",       "Backspace", "Del",        "Ins",      "Left", "Right",    "Up",
      "Down",       "Home",      "End",        "PgUp",     "PgDn", "CtrlLeft", "CtrlRight",
      "CtrlHome",   "CtrlEnd",   "CtrlPgDn",   "ShiftTab", "Esc",  "Alt",      "Function",
      "Unmappable", "Break",     "EndOfInput", "Resize"};
  std::string name = names[static_cast<int>(key.name)];
  if (key.name == KeyName::Byte || key.name == KeyName::Alt)
    name.append(" ").append(std::to_string(key.byte));
  return name;
}

void say(PosixHost& host, const std::string& text) {
  host.output().write(text);
  host.output().flush();
}

// Shows a cell and the cursor, says READY, then names each key it reads until 'q' (status 0),
// Break (the end by the interruption's signal, as the program ends) or the end of the input
// (3).
int echoKeys() {
  const char* argv[] = {"child"};
  PosixHost host(1, argv);
  host.crashAtFirstWait(crashSignalNamed(std::getenv("TRAX_TEST_CRASH")));
  if (Display* display = host.display()) {
    display->putCell(1, 1, Cell{'X', 0x1E});
    display->setCursor(1, 2, CursorShape::Underline);
    display->flush();
  }
  say(host, "READY");
  for (;;) {
    const Key key = host.keys().readKey();
    say(host, std::string("<").append(nameOf(key)) + ">");
    if (key == Key{KeyName::Byte, 'q'}) return 0;
    if (key.name == KeyName::Break) host.endByInterruption();
    if (key.name == KeyName::EndOfInput) return 3;
  }
}

[[maybe_unused]] const bool childRan = [] {
  const char* role = std::getenv("TRAX_HOST_CHILD");
  if (role == nullptr) return false;
  std::exit(std::string(role) == "keys" ? echoKeys() : 99);
}();

// --- the tests ----------------------------------------------------------------------------

std::string selfPath() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path);
  return std::string(path, size > 0 ? static_cast<std::size_t>(size) : 0);
}

PtyProcess::Options childOptions(std::vector<std::string> more = {}) {
  PtyProcess::Options options;
  options.environment = {"TRAX_HOST_CHILD=keys", "LC_ALL=C.UTF-8", "TERM=xterm"};
  options.environment.insert(options.environment.end(), more.begin(), more.end());
  return options;
}

std::string tempFile(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "/" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The screen's end: colours, region, cursor shape, auto-wrap and cursor back.
constexpr std::string_view ScreenGivenBack = "\x1b[0m\x1b[r\x1b[1;2H\x1b[0 q\x1b[?7h\x1b[?25h";

TEST(PtyHarness, StartsTheCommandOnATerminalOfTheGivenSize) {
  const std::vector<std::pair<PtyProcess::Options, std::string>> cases = {
      {PtyProcess::Options{}, "25 80"},
      {PtyProcess::Options{30, 100, {}, {}, {}}, "30 100"},
  };
  for (const auto& [options, size] : cases) {
    PtyProcess stty({"stty", "size"}, options);
    EXPECT_TRUE(stty.waitForOutput(size)) << stty.output();
    const auto status = stty.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
}

TEST(TerminalKeys, DecodesWhatTheTerminalSends) {
  PtyProcess child({selfPath()}, childOptions());
  ASSERT_TRUE(child.waitForOutput("READY")) << child.output();
  ASSERT_TRUE(child.waitForModes(isRawMode)) << describeModes(child.modes());
  EXPECT_NE(child.output().find("\x1b[1;24r"), std::string::npos);  // the text window's region

  const std::vector<std::pair<std::string, std::string>> typed = {
      {"\x1b[A", "<Up>"},
      {"\x1b[1;5C", "<CtrlRight>"},
      {"\x1b", "<Esc>"},  // nothing follows: the Esc key after a moment
      {"\x1b"
       "b",
       "<Alt 98>"},
      {"\xc3\xbc", "<Byte 129>"},
      {"\xe2\x82\xac", "<Unmappable>"},
      {"\x7f", "<Backspace>"},
      {"\x03", "<Byte 3>"},        // Ctrl+C is a byte, no signal
      {"\x1c", "<Byte 28>"},       // nor is Ctrl+backslash
      {"\r", "<Byte 13>"},         // no CR to LF
      {"\x1b[99~a", "<Byte 97>"},  // an unknown key leaves nothing
  };
  for (const auto& [bytes, shown] : typed) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::size_t mark = child.output().size();
    child.send(bytes);
    ASSERT_TRUE(child.waitForOutput(shown)) << child.output().substr(mark);
    EXPECT_EQ(child.output().substr(mark), shown);
  }
  child.send("q");
  const auto status = child.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(sameModes(child.modes(), child.modesAtStart())) << describeModes(child.modes());
  EXPECT_TRUE(child.output().ends_with(ScreenGivenBack)) << testing::PrintToString(child.output());
}

struct WayOut {
  const char* name;
  std::vector<std::string> environment;
  int signal;  // sent once the program waits for a key; 0: 'q' is typed, -1: nothing
  bool exits;  // with `status`, or killed by the signal `status`
  int status;
};

TEST(TerminalSession, EveryWayOutGivesTheTerminalBack) {
  const std::vector<WayOut> cases = {
      {"a normal end", {}, 0, true, 0},
      // The interruptions end the program by their own signal once the terminal is back.
      {"SIGINT", {}, SIGINT, false, SIGINT},
      {"SIGTERM", {}, SIGTERM, false, SIGTERM},
      {"SIGHUP", {}, SIGHUP, false, SIGHUP},
      {"SIGQUIT", {}, SIGQUIT, false, SIGQUIT},
      {"SIGSEGV from outside", {}, SIGSEGV, false, SIGSEGV},
      // Signals that nothing in the program uses still end it by their default action.
      {"SIGUSR1", {}, SIGUSR1, false, SIGUSR1},
      {"SIGALRM", {}, SIGALRM, false, SIGALRM},
      {"a segmentation fault inside", {"TRAX_TEST_CRASH=SEGV"}, -1, false, SIGSEGV},
      {"an abort inside", {"TRAX_TEST_CRASH=ABRT"}, -1, false, SIGABRT},
      {"a bus error inside", {"TRAX_TEST_CRASH=SIGBUS"}, -1, false, SIGBUS},
  };
  for (const WayOut& way : cases) {
    SCOPED_TRACE(way.name);
    PtyProcess child({selfPath()}, childOptions(way.environment));
    ASSERT_TRUE(child.waitForOutput("READY")) << child.output();
    if (way.signal >= 0) {
      ASSERT_TRUE(child.waitForModes(isRawMode));
    }
    if (way.signal == 0) child.send("q");
    if (way.signal > 0) child.signal(way.signal);
    const auto status = child.waitForExit();
    ASSERT_TRUE(status) << child.output();
    if (way.exits) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == way.status) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == way.status) << *status;
    }
    EXPECT_TRUE(sameModes(child.modes(), child.modesAtStart())) << describeModes(child.modes());
    EXPECT_TRUE(child.output().ends_with(ScreenGivenBack))
        << testing::PrintToString(child.output());
  }
}

TEST(TerminalSession, HangUpEndsTheProgramAsAnInterruption) {
  PtyProcess child({selfPath()}, childOptions());
  ASSERT_TRUE(child.waitForOutput("READY"));
  ASSERT_TRUE(child.waitForModes(isRawMode));
  child.hangUp();
  const auto status = child.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << *status;
}

// Keys from the terminal, output to a file: raw mode, and not one escape sequence in the file.
TEST(TerminalSession, OutputToAFileGetsNoEscapeSequences) {
  PtyProcess::Options options = childOptions();
  options.outputFile = tempFile("keys_output.txt", "");
  PtyProcess child({selfPath()}, options);
  ASSERT_TRUE(child.waitForModes(isRawMode));
  child.send("x");
  child.send("q");
  const auto status = child.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(contentOf(options.outputFile), "READY<Byte 120><Byte 113>");
  EXPECT_TRUE(sameModes(child.modes(), child.modesAtStart())) << describeModes(child.modes());
}

// The screen on the terminal, the keys from a file: the terminal's modes are left alone.
TEST(TerminalSession, InputFromAFileIsAStreamOfBytes) {
  PtyProcess::Options options = childOptions();
  options.inputFile = tempFile("keys_input.txt", "ab\n\x1b[A");
  PtyProcess child({selfPath()}, options);
  const auto status = child.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3);
  EXPECT_NE(child.output().find("READY<Byte 97><Byte 98><Byte 13><Byte 10><Byte 27><Byte 91>"
                                "<Byte 65><EndOfInput>"),
            std::string::npos)
      << testing::PrintToString(child.output());
  EXPECT_TRUE(child.output().ends_with(ScreenGivenBack));
  EXPECT_TRUE(sameModes(child.modes(), child.modesAtStart())) << describeModes(child.modes());
}

// Ctrl+Z under a job-control shell: the terminal is cooked while the program is stopped, raw
// again after fg, the screen the shell wrote on is painted again, and the keys still arrive.
TEST(TerminalSession, CtrlZStopsWithTheTerminalGivenBackAndFgTakesItAgain) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for job control";
  PtyProcess::Options options = childOptions({"PS1=$ ", "HISTFILE=/dev/null"});
  PtyProcess shell({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, options);
  ASSERT_TRUE(shell.waitForOutput("$ ")) << shell.output();
  const support::TerminalModes shellModes = shell.modes();
  const auto shellsOwn = [&](const support::TerminalModes& m) { return sameModes(m, shellModes); };
  shell.send(selfPath() + "\r");
  ASSERT_TRUE(shell.waitForOutput("READY")) << shell.output();
  ASSERT_TRUE(shell.waitForModes(isRawMode));

  std::size_t mark = shell.output().size();
  shell.send("\x1a");
  ASSERT_TRUE(shell.waitForOutput("Stopped")) << shell.output();
  EXPECT_TRUE(shell.waitForModes(shellsOwn)) << describeModes(shell.modes());
  EXPECT_NE(shell.output().find(ScreenGivenBack, mark), std::string::npos);

  const std::size_t beforeFg = shell.output().size();
  shell.send("fg\r");
  ASSERT_TRUE(shell.waitForModes(isRawMode)) << shell.output();
  mark = shell.output().size();
  shell.send("\x1b[B");
  ASSERT_TRUE(shell.waitForOutput("<Down>")) << shell.output().substr(mark);
  // The set-up again, then the cell the program had drawn, before the cursor shows.
  EXPECT_NE(shell.output().find("\x1b[1;24r\x1b[0;93;44mX\x1b[0;37;40m ", beforeFg),
            std::string::npos)
      << testing::PrintToString(shell.output().substr(beforeFg));
  shell.send("q");
  ASSERT_TRUE(shell.waitForModes(shellsOwn));
  shell.send("exit\r");
  const auto status = shell.waitForExit();
  ASSERT_TRUE(status) << shell.output();
}

}  // namespace
}  // namespace host
