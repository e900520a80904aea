// The built program in a real terminal: a detached tmux session of 80 x 25 cells. Keys go in
// with send-keys, the screen comes back with its colours; the terminal's modes are compared
// before and after each run inside the pane itself. Skipped, with the reason, without tmux.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/process_runner.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Colours as the terminal numbers them (SGR 30-37 give 0-7, 90-97 give 8-15).
constexpr int SgrBlack = 0;         // SGR 30
constexpr int SgrLightGrey = 7;     // SGR 37 / 47
constexpr int SgrBrightCyan = 14;   // SGR 96: the screen's light cyan
constexpr int SgrBrightWhite = 15;  // SGR 97: the screen's bright white

std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string utf8(const std::string& cp437Text) {
  std::string text;
  for (char c : cp437Text) text += c == '\x81' ? std::string("\xc3\xbc") : std::string(1, c);
  return text;
}

// One run of the program in a tmux pane. The pane's script fills the screen with junk (so that
// the clearing at start shows), records `stty -g`, runs the program (its pid in the file "pid"),
// records its exit status and `stty -g` again, prints "AFTER" and waits to be killed. The script
// outlives a Ctrl+C that the program passes on to its process group, as a typed Ctrl+C reaches
// the whole job outside raw mode.
class TerminalRun {
 public:
  TerminalRun() { dir_.copyExamples(); }

  // `crash`, when given, is the value of TRAX_TEST_CRASH ("SEGV"), put before the command of the
  // program's test build, the one that reads it.
  void launch(const std::vector<std::string>& args, const std::string& crash = "") {
    const std::string environment = crash.empty() ? "" : "TRAX_TEST_CRASH=" + crash;
    std::string command = shellQuote(crash.empty() ? TRAX_BINARY : TRAX_CRASH_BINARY);
    for (const std::string& a : args) command.append(" ").append(shellQuote(a));
    std::string script = "cd ";
    script.append(shellQuote(dir_.path().string()))
        .append(" || exit 1\n")
        .append("trap : INT\n")
        .append("i=0; while [ $i -lt 30 ]; do echo \"JUNK $i JUNK\"; i=$((i+1)); done\n")
        .append("stty -g >stty.before\n")
        .append("ulimit -c 0\n")
        .append(environment)
        .append(" sh -c 'echo $$ >pid.tmp; mv pid.tmp pid; exec \"$@\"' traxomat ")
        .append(command)
        .append("\necho $? >status.tmp\n")
        .append("stty -g >stty.after\n")
        .append("printf 'AFTER\\n'\n")
        .append("mv status.tmp status\n")
        .append("exec sleep 600\n");
    writeFile(dir_ / "run.sh", script);
    session_.emplace(dir_.path(), "sh " + shellQuote((dir_ / "run.sh").string()));
  }

  const TempDir& dir() const { return dir_; }
  TmuxSession& tmux() { return *session_; }

  pid_t pid() {
    if (!waitForFile(dir_ / "pid")) return -1;
    return static_cast<pid_t>(std::stol(readFile(dir_ / "pid")));
  }

  // Polls the screen until it shows `text`; gives up early once the program has ended.
  bool waitFor(std::string_view text, Screen& screen) {
    auto deadline = Clock::now() + RunLimit;
    for (;;) {
      bool ended = fs::exists(dir_ / "status");
      screen = tmux().capture();
      if (screen.contains(text)) return true;
      if (ended || Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
  }

  // The program's exit status as the pane's shell saw it, or -1 when it does not end in time.
  int waitForEnd() {
    if (!waitForFile(dir_ / "status")) return -1;
    return std::stoi(readFile(dir_ / "status"));
  }

  // The terminal as it was before the program: the same modes, the scroll region over the
  // whole screen, the cursor shown, default colours, no alternate screen.
  void expectTerminalGivenBack() {
    std::string before = readFile(dir_ / "stty.before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(readFile(dir_ / "stty.after"), before) << "stty -g differs after the end";
    Screen screen;
    ASSERT_TRUE(tmux().waitForText("AFTER", &screen, 5s)) << screen.dump();
    EXPECT_EQ(tmux().paneFormat("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
    EXPECT_EQ(tmux().paneFormat("#{cursor_flag},#{alternate_on}"), "1,0");
    EXPECT_EQ(screen.styleOf("AFTER"), CellStyle{}) << "colours not reset";
    // The shell goes on where the program's output ended, never above a line it wrote.
    int afterRow = screen.find("AFTER")->first;
    for (int r = afterRow + 1; r < screen.rows(); ++r)
      EXPECT_EQ(screen.row(r), "") << "the cursor was put back above program output\n"
                                   << screen.dump();
  }

  // `stty -a` of the pane's terminal now, read from outside.
  std::string sttyNow() {
    return runCommand({"stty", "-a", "-F", tmux().paneFormat("#{pane_tty}")}).out;
  }

 private:
  TempDir dir_;
  std::optional<TmuxSession> session_;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without tmux these tests fail, so that a run that cannot show the terminal never looks
    // like one that passed; TRAX_SKIP_TMUX_TESTS=1 skips them where that is meant.
    if (auto reason = tmuxMissing()) {
      if (tmuxTestsMaySkip()) GTEST_SKIP() << *reason;
      FAIL() << *reason << " (install tmux, or set TRAX_SKIP_TMUX_TESTS=1 to skip them)";
    }
  }

  // Starts a run and fails the test when tmux does not start; `prepare` may add files first.
  TerminalRun& start(const std::vector<std::string>& args,
                     const std::function<void(const TempDir&)>& prepare = {},
                     const std::string& crash = "") {
    run_.emplace();
    if (prepare) prepare(run_->dir());
    run_->launch(args, crash);
    if (!run_->tmux().started()) ADD_FAILURE() << run_->tmux().startError();
    return *run_;
  }

  std::optional<TerminalRun> run_;
};

const std::string RackPromptEnd = "rack file  (.DRL) =";
const std::string DrillPromptEnd = "drill file =";

TEST_F(TerminalTest, PromptsShowTheirColoursRefuseACommaAndNameTheScriptInLightCyan) {
  TerminalRun& run = start({});
  Screen screen;
  ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();

  EXPECT_FALSE(screen.contains("JUNK")) << "screen not cleared at start\n" << screen.dump();
  EXPECT_EQ(screen.row(0), "");
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(2), Banner);
  auto hint = screen.styleOf(HintLine);
  ASSERT_TRUE(hint) << screen.dump();
  EXPECT_EQ(hint->fg, SgrBrightWhite);
  EXPECT_TRUE(screen.contains(utf8(RackHint))) << screen.dump();
  auto drl = screen.styleOf(".DRL");
  ASSERT_TRUE(drl) << screen.dump();
  EXPECT_TRUE((drl->fg == SgrBlack && drl->bg == SgrLightGrey) || drl->reverse)
      << "\".DRL\" not in reverse video: fg " << drl->fg << " bg " << drl->bg;
  std::string modes = run.sttyNow();
  EXPECT_NE(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find("-echo "), std::string::npos) << modes;

  run.tmux().typeText("A,B");
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor("Korrigieren Sie die Eingabe", screen)) << screen.dump();
  auto typed = screen.find(RackPrompt + "A,B");
  ASSERT_TRUE(typed) << screen.dump();
  EXPECT_EQ(screen.row(typed->first + 1), "");
  EXPECT_EQ(screen.row(typed->first + 2), "Korrigieren Sie die Eingabe");
  EXPECT_EQ(screen.row(typed->first + 3), ") =");

  run.tmux().typeText("rack.drl");
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor(DrillPromptEnd, screen)) << screen.dump();
  run.tmux().typeText("board.drl");
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor(LoadLine, screen)) << screen.dump();
  ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();

  screen = run.tmux().capture();
  auto scriptName = screen.styleOf("board.SCR");
  ASSERT_TRUE(scriptName) << screen.dump();
  EXPECT_EQ(scriptName->fg, SgrBrightCyan);
  EXPECT_EQ(readFile(run.dir() / "BOARD.SCR"),
            replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from board.drl"));
  run.expectTerminalGivenBack();
}

// Backspace, the arrows, Home, End, Ins and overwriting shape the answers on their way in.
TEST_F(TerminalTest, EditingKeysShapeTheTypedNames) {
  TerminalRun& run = start({});
  Screen screen;
  ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
  // "rck.drX" -> Backspace, "l" -> "rck.drl"; to position 1, insert "a" -> "rack.drl".
  run.tmux().typeText("rck.drX");
  run.tmux().sendKeys({"BSpace"});
  run.tmux().typeText("l");
  run.tmux().sendKeys({"Left", "Left", "Home", "Right", "IC"});
  run.tmux().typeText("a");
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor(DrillPromptEnd, screen)) << screen.dump();
  EXPECT_TRUE(screen.contains(RackPrompt + "rack.drl")) << screen.dump();

  // "bxard.drl" -> Home, Right, overwrite "x" with "o", End -> "board.drl".
  run.tmux().typeText("bxard.drl");
  run.tmux().sendKeys({"Home", "Right"});
  run.tmux().typeText("o");
  run.tmux().sendKeys({"End", "Enter"});
  ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
  screen = run.tmux().capture();
  EXPECT_TRUE(screen.contains(DrillPrompt + "board.drl")) << screen.dump();
  EXPECT_EQ(readFile(run.dir() / "BOARD.SCR"),
            replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from board.drl"));
  run.expectTerminalGivenBack();
}

// The window shrinks and grows while a name is typed: the screen is painted again in the new
// size with the prompt and the typed text in view on the cursor's row, the reserved row stays
// the last, and the line is still edited as before.
TEST_F(TerminalTest, AResizeAtAPromptKeepsThePromptAndTheTypedTextInView) {
  TerminalRun& run = start({"r-missing.drl", "d-board.drl"});
  Screen screen;
  ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
  run.tmux().typeText("rack.drX");
  ASSERT_TRUE(run.waitFor(RackPromptEnd + "rack.drX", screen)) << screen.dump();

  const struct {
    int columns;
    int rows;
  } sizes[] = {{80, 15}, {100, 30}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    run.tmux().resize(size.columns, size.rows);
    // The scroll region over the new text window shows that the program has painted again.
    const std::string region = "0," + std::to_string(size.rows - 2);
    auto deadline = Clock::now() + RunLimit;
    do {
      std::this_thread::sleep_for(50ms);
      screen = run.tmux().capture();
    } while (!(screen.rows() == size.rows && screen.contains(RackPrompt + "rack.drX") &&
               run.tmux().paneFormat("#{scroll_region_upper},#{scroll_region_lower}") == region) &&
             Clock::now() < deadline);
    ASSERT_EQ(screen.rows(), size.rows) << screen.dump();
    auto typed = screen.find(RackPrompt + "rack.drX");
    ASSERT_TRUE(typed) << screen.dump();
    EXPECT_EQ(run.tmux().paneFormat("#{cursor_y}"), std::to_string(typed->first)) << screen.dump();
    EXPECT_EQ(screen.row(size.rows - 1), "") << "the reserved row\n" << screen.dump();
    EXPECT_TRUE(screen.contains(" 53 File not found MISSING.DRL")) << screen.dump();
    EXPECT_EQ(run.tmux().paneFormat("#{scroll_region_upper},#{scroll_region_lower}"), region);
  }
  // Still the same line: Backspace takes the X back.
  run.tmux().sendKeys({"BSpace"});
  run.tmux().typeText("l");
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor(DrillPromptEnd, screen)) << screen.dump();
  EXPECT_TRUE(screen.contains(RackPrompt + "rack.drl")) << screen.dump();
  run.tmux().typeText("board.drl");
  run.tmux().sendKeys({"Enter"});
  ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
  EXPECT_EQ(readFile(run.dir() / "BOARD.SCR"),
            replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from board.drl"));
}

// Alt keys are swallowed at a prompt: Alt+Backspace and Alt+Enter keep the answer typed so
// far, Alt with a letter only rings the bell.
TEST_F(TerminalTest, AltKeysAreSwallowedAndTheAnswerKept) {
  TerminalRun& run = start({});
  Screen screen;
  ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
  run.tmux().typeText("rack.drl");
  run.tmux().sendKeys({"M-BSpace", "M-Enter", "M-Tab", "M-x", "M-1"});
  run.tmux().sendKeys({"Enter"});
  ASSERT_TRUE(run.waitFor(DrillPromptEnd, screen)) << screen.dump();
  EXPECT_TRUE(screen.contains(RackPrompt + "rack.drl")) << screen.dump();
  run.tmux().typeText("board.drl");
  run.tmux().sendKeys({"Enter"});
  ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
  EXPECT_TRUE(fs::exists(run.dir() / "BOARD.SCR"));
}

// A name with an umlaut typed at the prompt of a UTF-8 terminal is the UTF-8 name on disk,
// also when the disk spells it in upper case; the script is Bä.SCR in UTF-8.
TEST_F(TerminalTest, TypedUmlautNamesAreFoundAndTheScriptNamedInUtf8) {
  for (const char* onDisk : {"b\xc3\xa4.drl", "B\xc3\x84.DRL"}) {
    SCOPED_TRACE(onDisk);
    TerminalRun& run =
        start({}, [&](const TempDir& dir) { fs::rename(dir / "BOARD.DRL", dir / onDisk); });
    Screen screen;
    ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
    run.tmux().typeText("rack.drl");
    run.tmux().sendKeys({"Enter"});
    ASSERT_TRUE(run.waitFor(DrillPromptEnd, screen)) << screen.dump();
    run.tmux().typeText("b\xc3\xa4.drl");
    run.tmux().sendKeys({"Enter"});
    ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
    screen = run.tmux().capture();
    EXPECT_TRUE(screen.contains(DrillPrompt + "b\xc3\xa4.drl")) << screen.dump();
    EXPECT_TRUE(screen.contains("b\xc3\xa4.SCR")) << screen.dump();
    EXPECT_TRUE(fs::exists(run.dir() / "B\xc3\xa4.SCR"));
    EXPECT_EQ(readFile(run.dir() / "B\xc3\xa4.SCR"),
              replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from b\x84.drl"));
  }
}

// --help and --version on a terminal: the text, exit 0, the screen not cleared, nothing asked,
// the terminal as it was.
TEST_F(TerminalTest, HelpAndVersionLeaveTheScreenAlone) {
  for (const char* flag : {"--help", "--version"}) {
    SCOPED_TRACE(flag);
    TerminalRun& run = start({flag});
    ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
    Screen screen;
    ASSERT_TRUE(run.tmux().waitForText("AFTER", &screen, 5s)) << screen.dump();
    EXPECT_TRUE(screen.contains(std::string(flag) == "--help" ? "TRAXHELP.TXT" : Banner))
        << screen.dump();
    EXPECT_TRUE(screen.contains(std::string(flag) == "--help" ? "R\xc3\xbc"
                                                                "ckgabewert"
                                                              : "JUNK 29 JUNK"))
        << screen.dump();
    EXPECT_FALSE(screen.contains(HintLine)) << screen.dump();
    run.expectTerminalGivenBack();
  }
}

// ---- Every way the program ends gives the terminal back. ----

enum class Ending {
  Finish,
  FailureEnd,
  CtrlCAtPrompt,
  SignalAtPrompt,
  SigintDuringTranslation,
  CrashAtPrompt,
};

struct EndingCase;
void PrintTo(const EndingCase& c, std::ostream* os);

struct EndingCase {
  const char* name;
  Ending ending;
  int signal;          // for SignalAtPrompt
  const char* crash;   // for CrashAtPrompt: the value of TRAX_TEST_CRASH
  int expectedStatus;  // -1: any status but 0
  const char* shown;   // text the screen shows at the end
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalEnding : public TerminalTest, public ::testing::WithParamInterface<EndingCase> {};

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  auto deadline = Clock::now() + 20s;
  while (done < bytes.size() && Clock::now() < deadline) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno == EPIPE)
      return;  // the program has gone: nothing more to feed
    else
      std::this_thread::sleep_for(5ms);
  }
}

// Waits until the program has read everything written so far into the FIFO `fd`.
bool waitUntilDrained(const TempDir& dir, int fd) {
  auto deadline = Clock::now() + RunLimit;
  int unread = 1;
  while (Clock::now() < deadline && !fs::exists(dir / "status")) {
    if (::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::string holes(int count) {
  std::string text;
  char line[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "X%06dY%06d\r\n", i % 4000, i / 4000);
    text += line;
  }
  return text;
}

// The drill file is a FIFO that the test feeds: the translation is under way, and waits for
// more data, when the signal arrives. After it the rest of the data and the end follow. The
// test holds the FIFO open for reading and writing from before the start, so that the
// program's open finds a writer and its reads wait for data instead of seeing the end.
int openFeed(const TempDir& dir) {
  ::signal(SIGPIPE, SIG_IGN);
  if (::mkfifo((dir / "BIG.DRL").c_str(), 0600) != 0) return -1;
  int fd = ::open((dir / "BIG.DRL").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) writeAll(fd, crlf({"M48", "%", "T01"}) + holes(1000));
  return fd;
}

void interruptTranslation(TerminalRun& run, int feed) {
  bool drained = waitUntilDrained(run.dir(), feed);
  if (drained) {
    pid_t pid = run.pid();
    if (pid > 0) ::kill(pid, SIGINT);
    std::this_thread::sleep_for(100ms);
    writeAll(feed, holes(1000));
  }
  ::close(feed);
  ASSERT_TRUE(drained) << "the program did not read the drill file";
}

TEST_P(TerminalEnding, LeavesTheTerminalAsItWas) {
  const EndingCase& c = GetParam();
  std::vector<std::string> args;
  if (c.ending == Ending::Finish) args = {"r-rack.drl", "d-board.drl"};
  if (c.ending == Ending::FailureEnd) args = {"r-rack.drl", "d-noy.drl"};
  if (c.ending == Ending::SigintDuringTranslation) args = {"r-rack.drl", "d-big.drl"};
  const std::string crash = c.ending == Ending::CrashAtPrompt ? c.crash : "";
  int feed = -1;
  TerminalRun& run = start(
      args,
      [&](const TempDir& dir) {
        writeFile(dir / "NOY.DRL", crlf({"%", "T01", "X001000", "M30"}));
        if (c.ending == Ending::SigintDuringTranslation) feed = openFeed(dir);
      },
      crash);
  if (c.ending == Ending::SigintDuringTranslation) {
    ASSERT_GE(feed, 0) << "no FIFO";
  }

  Screen screen;
  switch (c.ending) {
    case Ending::Finish:
    case Ending::FailureEnd:
    case Ending::CrashAtPrompt:
      break;
    case Ending::CtrlCAtPrompt:
      ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
      run.tmux().typeText("rack");
      run.tmux().sendKeys({"C-c"});
      // On a console the interruption ends with the key prompt, which waits for one key.
      ASSERT_TRUE(run.waitFor("Beliebige Taste", screen)) << screen.dump();
      EXPECT_TRUE(
          screen.contains("Beliebige Taste zum Fortsetzen dr\xc3\xbc"
                          "cken"))
          << screen.dump();
      // Keys typed during its short pause are thrown away: press one until the program ends.
      for (int i = 0; i < 100 && !fs::exists(run.dir() / "status"); ++i) {
        run.tmux().typeText("x");
        std::this_thread::sleep_for(200ms);
      }
      break;
    case Ending::SignalAtPrompt: {
      ASSERT_TRUE(run.waitFor(RackPromptEnd, screen)) << screen.dump();
      pid_t pid = run.pid();
      ASSERT_GT(pid, 0);
      ::kill(pid, c.signal);
      break;
    }
    case Ending::SigintDuringTranslation:
      interruptTranslation(run, feed);
      break;
  }
  int status = run.waitForEnd();
  ASSERT_NE(status, -1) << "the program did not end\n" << run.tmux().capture().dump();
  if (c.expectedStatus >= 0)
    EXPECT_EQ(status, c.expectedStatus);
  else
    EXPECT_NE(status, 0);
  std::cout << "[ status   ] " << c.name << ": " << status << "\n";
  screen = run.tmux().capture();
  EXPECT_TRUE(screen.contains(c.shown)) << screen.dump();
  run.expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalEnding,
    ::testing::Values(
        EndingCase{"NormalFinish", Ending::Finish, 0, "", 0, "BOARD.SCR"},
        EndingCase{"ProgammEnd", Ending::FailureEnd, 0, "", 1, "Progamm End"},
        EndingCase{"CtrlCAtPrompt", Ending::CtrlCAtPrompt, 0, "", 130, "=rack*Unterbrochen*"},
        EndingCase{"SigintAtPrompt", Ending::SignalAtPrompt, SIGINT, "", 130, "*Unterbrochen*"},
        EndingCase{"SigintDuringTranslation", Ending::SigintDuringTranslation, 0, "", 130,
                   "EXCELLON Format"},
        EndingCase{"Sigterm", Ending::SignalAtPrompt, SIGTERM, "", -1, "AFTER"},
        EndingCase{"Sighup", Ending::SignalAtPrompt, SIGHUP, "", -1, "AFTER"},
        EndingCase{"Sigquit", Ending::SignalAtPrompt, SIGQUIT, "", -1, "AFTER"},
        EndingCase{"CrashSegv", Ending::CrashAtPrompt, 0, "SEGV", -1, "AFTER"},
        EndingCase{"CrashAbrt", Ending::CrashAtPrompt, 0, "ABRT", -1, "AFTER"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Z at a prompt under a job-control shell stops the program with the terminal given back;
// after `fg` it is raw again and the answer typed so far is still there. The shell is dash
// where it exists: it leaves the terminal's modes alone, so what the test sees while the job
// is stopped is what the program left (bash would put its own saved modes back).
TEST_F(TerminalTest, CtrlZStopsWithTheTerminalCookedAndFgMakesItRawAgain) {
  std::string shell =
      fs::exists("/usr/bin/dash") ? "/usr/bin/dash" : "/bin/bash --norc --noprofile";
  TempDir dir;
  dir.copyExamples();
  TmuxSession tmux(dir.path(), "env -u ENV PS1='$ ' " + shell + " -i");
  ASSERT_TRUE(tmux.started()) << tmux.startError();
  Screen screen;
  ASSERT_TRUE(tmux.waitForText("$", &screen)) << screen.dump();
  std::string tty = tmux.paneFormat("#{pane_tty}");
  auto modes = [&] { return runCommand({"stty", "-g", "-F", tty}).out; };
  const std::string cooked = modes();
  ASSERT_FALSE(cooked.empty());

  tmux.typeText("cd " + shellQuote(dir.path().string()) + " && " + shellQuote(TRAX_BINARY));
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText(RackPromptEnd, &screen)) << screen.dump();
  EXPECT_NE(modes(), cooked) << "not in raw mode at the prompt";
  tmux.typeText("ra");
  tmux.sendKeys({"C-z"});
  ASSERT_TRUE(tmux.waitForText("Stopped", &screen)) << screen.dump();
  EXPECT_EQ(modes(), cooked) << "the terminal is not cooked while the program is stopped";

  tmux.typeText("fg");
  tmux.sendKeys({"Enter"});
  auto deadline = Clock::now() + RunLimit;
  while (modes() == cooked && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_NE(modes(), cooked) << "not raw again after fg";

  tmux.typeText("ck.drl");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText(DrillPromptEnd, &screen)) << screen.dump();
  tmux.typeText("board.drl");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText(LoadLine, &screen)) << screen.dump();
  tmux.typeText("echo status=$?");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("status=0", &screen)) << screen.dump();
  EXPECT_EQ(readFile(dir / "BOARD.SCR"),
            replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from board.drl"));
  EXPECT_EQ(modes(), cooked) << "the terminal is not given back after the end";
}

// A resize while the program waits for a silent FIFO: the screen follows at once, not only when
// data comes, and the conversion goes on once the writer has sent the drill file.
TEST_F(TerminalTest, AResizeWhileAFifoIsAwaitedPaintsTheScreenAgain) {
  int feed = -1;
  TerminalRun& run = start({"r-rack.drl", "d-silent.drl"}, [&](const TempDir& dir) {
    if (::mkfifo((dir / "SILENT.DRL").c_str(), 0600) == 0)
      feed = ::open((dir / "SILENT.DRL").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  });
  ASSERT_GE(feed, 0) << "no FIFO";
  Screen screen;
  ASSERT_TRUE(run.waitFor("R-RACK.DRL D-SILENT.DRL", screen)) << screen.dump();
  run.tmux().resize(80, 15);
  auto deadline = Clock::now() + RunLimit;
  while (run.tmux().paneFormat("#{scroll_region_upper},#{scroll_region_lower}") != "0,13" &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(run.tmux().paneFormat("#{scroll_region_upper},#{scroll_region_lower}"), "0,13");
  screen = run.tmux().capture();
  EXPECT_TRUE(screen.contains("R-RACK.DRL D-SILENT.DRL")) << screen.dump();
  writeAll(feed, readFile(run.dir() / "BOARD.DRL"));
  ::close(feed);
  ASSERT_EQ(run.waitForEnd(), 0) << run.tmux().capture().dump();
  EXPECT_EQ(readFile(run.dir() / "SILENDRL.SCR"),
            replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from SILENT.DRL"));
  ASSERT_TRUE(run.waitFor(LoadLine, screen)) << screen.dump();
}

}  // namespace
}  // namespace e2e
