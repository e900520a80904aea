// The program on a pseudo-terminal of its own where a user could leave it stuck: a drill file
// that is a FIFO whose writer sends nothing, /dev/zero as the drill or the rack file, a
// translation that goes on and on, a shell loop around it. Each way out ends it within a moment
// with "*Unterbrochen*", gives the terminal back as it was and lets it die of its signal, so that
// the caller sees the cause.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/process_runner.h"
#include "tests/e2e/transcript.h"
#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::describeModes;
using support::isRawMode;
using support::PtyProcess;
using support::sameModes;

// How long an interruption may take to end the program: well within a second when the machine
// is idle, with room for a loaded one and the sanitizers.
constexpr int EndWithinMs = 2000;
// Starting the program may take longer (a build with sanitizers).
constexpr int StartWithinMs = 20000;
constexpr std::string_view KeyPrompt = "Beliebige Taste";
// The last bytes of the screen's end: auto-wrap on, the cursor shown.
constexpr std::string_view ScreenGivenBack = "\x1b[?7h\x1b[?25h";

std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

PtyProcess::Options terminalOptions() {
  PtyProcess::Options options;
  options.environment = {"LC_ALL=C.UTF-8", "TERM=xterm"};
  return options;
}

// `sh -c` runs `script` in `dir`; TRAXOMAT in it stands for the program.
std::vector<std::string> shellRunning(const TempDir& dir, std::string script) {
  const std::string program = quoted(TRAX_BINARY);
  for (std::size_t at = script.find("TRAXOMAT"); at != std::string::npos;
       at = script.find("TRAXOMAT", at + program.size())) {
    script.replace(at, 8, program);
  }
  return {"/bin/sh", "-c", "cd " + quoted(dir.path().string()) + " && " + script};
}

// A FIFO held open for reading and writing by the test: the program finds a writer, and the
// writer sends nothing unless the test does.
int silentFifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) return -1;
  return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

enum class Place { SilentFifo, DevZero, Prompt };

struct Stuck {
  const char* name;
  const char* options;  // the command line
  const char* shown;    // on the screen once the program is there
  Place place;          // SILENT.DRL is a FIFO with a silent writer, ZERO.DRL is /dev/zero
};

const Stuck StuckPlaces[] = {
    {"a FIFO drill whose writer is silent", "r-rack.drl d-silent.drl", "R-RACK.DRL D-SILENT.DRL",
     Place::SilentFifo},
    {"/dev/zero as the drill file", "r-rack.drl d-zero.drl", "R-RACK.DRL D-ZERO.DRL",
     Place::DevZero},
    {"/dev/zero as the drill file of the modern reading", "f-auto r-rack.drl d-zero.drl",
     "F-AUTO R-RACK.DRL D-ZERO.DRL", Place::DevZero},
    {"/dev/zero as the rack file", "r-zero.drl d-board.drl", "R-ZERO.DRL D-BOARD.DRL",
     Place::DevZero},
    {"the rack prompt", "", "Rack-Datei", Place::Prompt},
};

TEST(StuckProgram, EachSignalFromOutsideEndsItAtOnceByThatSignal) {
  for (const Stuck& stuck : StuckPlaces) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(stuck.name) + ", signal " + std::to_string(signal));
      TempDir dir;
      dir.copyExamples();
      int writer = -1;
      if (stuck.place == Place::SilentFifo) {
        writer = silentFifo(dir / "SILENT.DRL");
        ASSERT_GE(writer, 0) << "no FIFO";
      } else if (stuck.place == Place::DevZero) {
        fs::create_symlink("/dev/zero", dir / "ZERO.DRL");
      }
      PtyProcess run(shellRunning(dir, std::string("exec TRAXOMAT ") + stuck.options),
                     terminalOptions());
      // The banner and the tail are on the screen although the program never waits for a key.
      ASSERT_TRUE(run.waitForOutput(Banner, StartWithinMs)) << run.output();
      ASSERT_TRUE(run.waitForOutput(stuck.shown, StartWithinMs)) << run.output();
      ASSERT_TRUE(run.waitForModes(isRawMode)) << describeModes(run.modes());
      run.readFor(100);  // well inside the wait or the endless field by now
      EXPECT_EQ(::waitpid(run.pid(), nullptr, WNOHANG), 0) << "it ended by itself";
      const std::size_t mark = run.output().size();

      run.signal(signal);
      const auto status = run.waitForExit(EndWithinMs);
      ASSERT_TRUE(status) << "still running " << EndWithinMs << " ms after the signal";
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
      const std::string end = run.output().substr(mark);
      EXPECT_NE(end.find("*Unterbrochen*"), std::string::npos) << testing::PrintToString(end);
      EXPECT_EQ(end.find(KeyPrompt), std::string::npos) << "a key prompt after a signal";
      EXPECT_TRUE(end.ends_with(ScreenGivenBack)) << testing::PrintToString(end);
      EXPECT_TRUE(sameModes(run.modes(), run.modesAtStart())) << describeModes(run.modes());
      if (writer >= 0) ::close(writer);
    }
  }
}

// The wait status of `pid` once it has ended within `ms`, without reading its terminal.
std::optional<int> endedWithin(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// A terminal that nobody reads: the program's screen output stalls, and a signal still ends it
// at once, with the terminal's modes given back.
TEST(StuckProgram, ASignalEndsItWhileNobodyReadsTheTerminal) {
  TempDir dir;
  dir.copyExamples();
  std::string noise = "%\r\n";
  for (int i = 0; i < 300000; ++i) noise += "NOISE " + std::to_string(i) + " not understood\r\n";
  writeFile(dir / "NOISY.DRL", noise + "M30\r\n");
  PtyProcess run(shellRunning(dir, "exec TRAXOMAT r-rack.drl d-noisy.drl"), terminalOptions());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the output fills the terminal
  ASSERT_FALSE(endedWithin(run.pid(), 0)) << "it ended although nobody read its output";
  run.signal(SIGTERM);
  const auto status = endedWithin(run.pid(), EndWithinMs);
  ASSERT_TRUE(status) << "still running " << EndWithinMs << " ms after the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_TRUE(sameModes(run.modes(), run.modesAtStart())) << describeModes(run.modes());
}

// Presses a key until the program has ended (keys typed during the key prompt's short pause
// are thrown away); its wait status.
std::optional<int> answerKeyPrompt(PtyProcess& run) {
  for (int i = 0; i < 50; ++i) {
    run.send("x");
    if (const auto status = run.waitForExit(200)) return status;
  }
  return std::nullopt;
}

std::string holes(int first, int count) {
  std::string text;
  char line[32];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(line, sizeof line, "X%06dY%06d\r\n", i % 4000, (i / 4000) % 1000);
    text += line;
  }
  return text;
}

// A translation without end: the test feeds holes into the drill FIFO as fast as the program
// takes them. A Ctrl+C typed meanwhile is seen although no key is awaited.
TEST(StuckProgram, CtrlCTypedDuringALongTranslationEndsIt) {
  TempDir dir;
  dir.copyExamples();
  const int feed = silentFifo(dir / "ENDLESS.DRL");
  ASSERT_GE(feed, 0) << "no FIFO";
  writeFile(dir / "ENDLEDRL.SCR", OldScript);
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    std::string pending = "M48\r\n%\r\nT01\r\n";
    for (int next = 0; !stop.load();) {
      if (pending.empty()) {
        pending = holes(next, 1000);
        next += 1000;
      }
      const ssize_t written = ::write(feed, pending.data(), pending.size());
      if (written > 0) {
        pending.erase(0, static_cast<std::size_t>(written));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  PtyProcess run(shellRunning(dir, "exec TRAXOMAT r-rack.drl d-endless.drl"), terminalOptions());
  const bool translating = run.waitForOutput("EXCELLON Format", StartWithinMs);
  if (translating) run.readFor(300);
  const std::size_t mark = run.output().size();
  run.send("\x03");
  const bool prompted = run.waitForOutput(KeyPrompt, EndWithinMs);
  std::optional<int> status;
  if (prompted) status = answerKeyPrompt(run);
  stop.store(true);
  feeder.join();
  ::close(feed);

  ASSERT_TRUE(translating) << run.output();
  ASSERT_TRUE(prompted) << "no key prompt " << EndWithinMs << " ms after Ctrl+C\n"
                        << testing::PrintToString(run.output().substr(mark));
  ASSERT_TRUE(status) << "the key prompt was not answered";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << *status;
  EXPECT_NE(run.output().find("*Unterbrochen*", mark), std::string::npos);
  EXPECT_TRUE(sameModes(run.modes(), run.modesAtStart())) << describeModes(run.modes());
  // Nothing of the unfinished script, no temporary beside it.
  EXPECT_EQ(readFile(dir / "ENDLEDRL.SCR"), OldScript);
  EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
}

// A drill file for the modern reading whose few bytes stand for millions of holes: each
// «R32767X1» repeats the hole before it 32,767 times.
std::string repeatLines(int count) {
  std::string text = "M48\r\nINCH,TZ\r\nT01C0.0315\r\n%\r\nT01\r\nX010000Y010000\r\n";
  for (int i = 0; i < count; ++i) text += "R32767X1\r\n";
  return text + "M30\r\n";
}

// The script's place taken by a FIFO that the test empties as fast as the program writes, so
// that a long conversion costs no disk; counts the bytes that came.
class DrainedScript {
 public:
  explicit DrainedScript(const fs::path& path) {
    if (::mkfifo(path.c_str(), 0600) == 0) fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ >= 0) reader_ = std::thread([this] { drain(); });
  }
  ~DrainedScript() {
    stop_.store(true);
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ready() const { return fd_ >= 0; }
  std::size_t received() const { return received_.load(); }

 private:
  void drain() {
    char bytes[65536];
    while (!stop_.load()) {
      const ssize_t got = ::read(fd_, bytes, sizeof bytes);
      if (got > 0) {
        received_.fetch_add(static_cast<std::size_t>(got));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> received_{0};
  std::thread reader_;
};

// Repeat lines give hours of work for a few kilobytes read: a signal from outside and a typed
// Ctrl+C still end the program at once, wherever in the repeats it is. The script goes to
// /dev/null, which takes every byte at once and never makes the program wait.
TEST(StuckProgram, EachInterruptionEndsALongRunOfRepeatedHoles) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "Ctrl+C typed" : "SIGTERM");
    TempDir dir;
    dir.copyExamples();
    writeFile(dir / "REP.DRL", repeatLines(4000));
    fs::create_symlink("/dev/null", dir / "REP.SCR");
    PtyProcess run(shellRunning(dir, "exec TRAXOMAT f-auto r-rack.drl d-rep.drl"),
                   terminalOptions());
    ASSERT_TRUE(run.waitForOutput("Format", StartWithinMs)) << run.output();
    run.readFor(300);
    ASSERT_EQ(::waitpid(run.pid(), nullptr, WNOHANG), 0) << "it ended by itself";
    const std::size_t mark = run.output().size();

    std::optional<int> status;
    if (typed) {
      run.send("\x03");
      ASSERT_TRUE(run.waitForOutput(KeyPrompt, EndWithinMs))
          << "no key prompt " << EndWithinMs << " ms after Ctrl+C";
      status = answerKeyPrompt(run);
    } else {
      run.signal(SIGTERM);
      status = run.waitForExit(EndWithinMs);
    }
    ASSERT_TRUE(status) << "still running " << EndWithinMs << " ms after the interruption";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == (typed ? SIGINT : SIGTERM)) << *status;
    EXPECT_NE(run.output().find("*Unterbrochen*", mark), std::string::npos);
    EXPECT_TRUE(sameModes(run.modes(), run.modesAtStart())) << describeModes(run.modes());
  }
}

// The shell for job control: dash where it exists, as it leaves the terminal's modes alone.
std::vector<std::string> jobControlShell() {
  if (fs::exists("/usr/bin/dash")) return {"/usr/bin/dash", "-i"};
  return {"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"};
}

// Ctrl+Z typed while the program works stops it as at a prompt, with the terminal given back;
// `fg` takes the terminal again, paints the screen anew and the work goes on.
TEST(StuckProgram, CtrlZTypedDuringALongConversionStopsItUntilFg) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir / "REP.DRL", repeatLines(4000));
  DrainedScript script(dir / "REP.SCR");
  ASSERT_TRUE(script.ready()) << "no FIFO";
  PtyProcess::Options options = terminalOptions();
  options.environment.push_back("PS1=$ ");
  options.environment.push_back("ENV=/dev/null");
  PtyProcess run(jobControlShell(), options);
  ASSERT_TRUE(run.waitForOutput("$ ", StartWithinMs)) << run.output();
  run.send("cd " + quoted(dir.path().string()) + " && " + quoted(TRAX_BINARY) +
           " f-auto r-rack.drl d-rep.drl\r");
  ASSERT_TRUE(run.waitForOutput("Format", StartWithinMs)) << run.output();
  ASSERT_TRUE(run.waitForModes(isRawMode)) << describeModes(run.modes());
  run.readFor(200);

  run.send("\x1a");
  ASSERT_TRUE(run.waitForOutput("Stopped", EndWithinMs)) << run.output();
  EXPECT_FALSE(isRawMode(run.modes())) << "raw while the program is stopped";
  run.readFor(200);  // what the FIFO still held
  const std::size_t whileStopped = script.received();
  run.readFor(300);
  EXPECT_EQ(script.received(), whileStopped) << "the work went on while stopped";

  const std::size_t mark = run.output().size();
  run.send("fg\r");
  ASSERT_TRUE(run.waitForModes(isRawMode)) << describeModes(run.modes());
  for (int waited = 0; waited < EndWithinMs && run.output().find(Banner, mark) == std::string::npos;
       waited += 50) {
    run.readFor(50);
  }
  EXPECT_NE(run.output().find(Banner, mark), std::string::npos) << "the screen was not painted";
  for (int waited = 0; waited < EndWithinMs && script.received() == whileStopped; waited += 50) {
    run.readFor(50);
  }
  EXPECT_GT(script.received(), whileStopped) << "the work did not go on after fg";

  run.send("\x03");
  ASSERT_TRUE(run.waitForOutput(KeyPrompt, EndWithinMs)) << run.output().substr(mark);
  const std::size_t prompted = run.output().size();
  for (int i = 0; i < 50 && run.output().find(ScreenGivenBack, prompted) == std::string::npos;
       ++i) {
    run.send("x");
    run.readFor(200);
  }
  run.send(
      "\x15"
      "echo END-$?\r");  // Ctrl+U drops keys typed after the end
  EXPECT_TRUE(run.waitForOutput("END-130", EndWithinMs)) << run.output().substr(mark);
}

// `for i in 1 2; do traxomat; done`: Ctrl+C at the first prompt stops the loop, as it stops any
// other program in the loop, and the second run never starts.
TEST(StuckProgram, CtrlCStopsAShellLoopAroundTheProgram) {
  TempDir dir;
  dir.copyExamples();
  PtyProcess run(shellRunning(dir, "for i in 1 2; do TRAXOMAT; echo LOOP-$i; done; echo LOOP-END"),
                 terminalOptions());
  ASSERT_TRUE(run.waitForOutput("Rack-Datei", StartWithinMs)) << run.output();
  ASSERT_TRUE(run.waitForOutput(") =", StartWithinMs)) << run.output();
  ASSERT_TRUE(run.waitForModes(isRawMode)) << describeModes(run.modes());
  run.send("rack\x03");
  ASSERT_TRUE(run.waitForOutput("*Unterbrochen*", EndWithinMs)) << run.output();
  ASSERT_TRUE(run.waitForOutput(KeyPrompt, EndWithinMs)) << run.output();
  const auto status = answerKeyPrompt(run);
  ASSERT_TRUE(status) << run.output();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << "the shell: " << *status;
  EXPECT_EQ(run.output().find("LOOP-"), std::string::npos) << run.output();
  EXPECT_EQ(run.output().find(Banner), run.output().rfind(Banner)) << "a second run started";
  EXPECT_TRUE(sameModes(run.modes(), run.modesAtStart())) << describeModes(run.modes());
}

}  // namespace
}  // namespace e2e
