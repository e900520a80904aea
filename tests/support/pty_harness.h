// A command running on a pseudo-terminal of its own, for end-to-end tests of what a program does
// to a real terminal: the keys it is sent, the bytes it writes, the signals it gets, how it ends,
// and the terminal's modes before, during and after the run.
//
// The command becomes the leader of a new session whose controlling terminal is the
// pseudo-terminal (standard input, output and error, unless Options redirect one). The harness
// keeps the terminal side open as well, so it can read the terminal's modes at any time. Every
// wait is bounded; the destructor kills what is still running.
//
//   PtyProcess run({"/bin/stty", "size"});
//   ASSERT_TRUE(run.waitForOutput("25 80"));
//   ASSERT_TRUE(run.waitForExit());
//   EXPECT_TRUE(sameModes(run.modesAtStart(), run.modes()));
//
// Job control: a session leader's process group has no parent in its session, so stop signals
// are dropped for it. To stop and continue a program, run it from a job-control shell on the
// terminal, e.g. {"bash", "--norc", "--noprofile", "--noediting", "-i"}, and type the command.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// A terminal's modes as read at one moment: its four flag words and its control characters.
struct TerminalModes {
  std::uint64_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t control = 0;
  std::uint64_t local = 0;
  std::vector<std::uint8_t> characters;  // by their index (VMIN, VTIME, ...)
};

class PtyProcess {
 public:
  struct Options {
    int rows = 25;
    int columns = 80;
    // "NAME=value" entries set for the command on top of the inherited environment.
    std::vector<std::string> environment;
    // When set, standard input comes from this file instead of the terminal.
    std::string inputFile;
    // When set, standard output goes to this file (created or emptied) instead of the terminal.
    std::string outputFile;
  };

  // Starts `command` (looked up in PATH) on a new pseudo-terminal of the given size; throws
  // std::runtime_error when the terminal or the process cannot be made. No core files.
  PtyProcess(const std::vector<std::string>& command, const Options& options);
  explicit PtyProcess(const std::vector<std::string>& command) : PtyProcess(command, Options{}) {}
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  int pid() const { return pid_; }

  // Types bytes as if from the keyboard.
  void send(std::string_view bytes);
  // Reads the terminal's output until `text` has appeared in all the output so far, at most
  // `timeoutMs`. False when it did not appear in time (or the terminal was hung up).
  bool waitForOutput(std::string_view text, int timeoutMs = 5000);
  // Reads whatever the command writes within `ms`.
  void readFor(int ms);
  // Everything read from the terminal so far.
  const std::string& output() const { return output_; }

  // The terminal's modes as they were before the command started, and as they are now.
  const TerminalModes& modesAtStart() const { return modesAtStart_; }
  TerminalModes modes() const;
  // Waits until `accept(modes())` holds, at most `timeoutMs`, reading output meanwhile.
  bool waitForModes(const std::function<bool(const TerminalModes&)>& accept, int timeoutMs = 5000);

  // Sends `signal` to the command, or to the terminal's foreground process group (the job a
  // shell on the terminal runs in the foreground).
  void signal(int signal);
  void signalForeground(int signal);
  // Closes the harness's side of the terminal: the command's terminal hangs up as when a
  // terminal window is closed (SIGHUP). Output and modes cannot be read afterwards.
  void hangUp();

  // Waits until the command has ended, reading its output meanwhile; its wait status (for
  // WIFEXITED and friends), or none when it did not end within `timeoutMs`.
  std::optional<int> waitForExit(int timeoutMs = 5000);
  // Waits until the command itself has stopped (not a job of a shell it runs).
  bool waitForStop(int timeoutMs = 5000);

 private:
  bool readOnce(int timeoutMs);
  void reap(int options);

  int master_ = -1;
  int terminal_ = -1;  // the harness's descriptor of the terminal side
  int pid_ = -1;
  std::optional<int> status_;
  bool stopped_ = false;
  TerminalModes modesAtStart_;
  std::string output_;
};

// The same input, output, control and local flags and the same control characters.
bool sameModes(const TerminalModes& a, const TerminalModes& b);
// No line editing, no echo, no signals from keys.
bool isRawMode(const TerminalModes& modes);
// The flags that matter for a terminal program, in the manner of stty ("icanon -echo ..."),
// for failure messages.
std::string describeModes(const TerminalModes& modes);

}  // namespace support
