// Running the built traxomat (and helper commands) as a child process with pipes on all three
// standard streams, with a deadline on every wait.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace e2e {

using namespace std::chrono_literals;

// The default bound for one run of the program; generous, because the tests also run on a
// build with sanitizers.
inline constexpr std::chrono::milliseconds RunLimit = 60s;

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // the exit status when the process exited
  int signal = 0;     // the signal number when a signal ended it
  bool timedOut = false;

  // "exit 0", "signal 15" or "timed out": for assertion messages.
  std::string describe() const;
};

// A child process whose standard input, output and error are pipes to this process. It runs in
// a new session, so it has no controlling terminal: nothing it does can reach the terminal the
// tests were started from. The destructor kills and reaps a child that is still running.
class ChildProcess {
 public:
  // `environment` holds "NAME=value" entries that replace or add to this process's own.
  ChildProcess(const std::filesystem::path& directory, const std::vector<std::string>& argv,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // Queues bytes for the child's standard input; they are written while the other calls wait.
  void write(std::string_view bytes);
  // Closes the child's standard input once the queued bytes are written.
  void closeInput();
  // Waits until the standard output so far contains `needle`; false when the limit passes or
  // the child ends first.
  bool waitForOutput(std::string_view needle, std::chrono::milliseconds limit = RunLimit);
  void sendSignal(int signal);
  // Waits for the end of the child (killing it when the limit passes) and returns everything.
  RunResult finish(std::chrono::milliseconds limit = RunLimit);
  const std::string& output() const { return result_.out; }

 private:
  // Moves bytes for at most `slice`; returns false when there is nothing left to wait for.
  bool pump(std::chrono::milliseconds slice);
  void reap(bool block);

  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string pending_;
  bool closeWhenWritten_ = false;
  bool exited_ = false;
  RunResult result_;
};

// The program under test, run in `directory` with the given arguments and standard input,
// under the C locale: every byte of the console passes unchanged.
RunResult runTraxomat(const std::filesystem::path& directory, const std::vector<std::string>& args,
                      std::string_view input = {});
// The same under the locale `locale` (LC_ALL), e.g. "C.UTF-8".
RunResult runTraxomatIn(const std::string& locale, const std::filesystem::path& directory,
                        const std::vector<std::string>& args, std::string_view input = {});

// Any command, looked up in PATH, with a bounded wait; used for tmux and stty.
RunResult runCommand(const std::vector<std::string>& argv, std::string_view input = {},
                     std::chrono::milliseconds limit = 20s);

using support::readFile;
using support::writeFile;

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir : public support::TempDir {
 public:
  TempDir() : support::TempDir("trax-e2e-") {}
  // Copies every file of examples/ into the directory.
  void copyExamples() const;
};

// The names in `directory` that start with a dot (a temporary left behind), sorted.
std::vector<std::string> hiddenFilesIn(const std::filesystem::path& directory);

// A script of an earlier run, which an unfinished conversion must leave as it is.
inline const std::string OldScript = "Text 'an older script\r\nHole (1 2);\r\n";

// A file of tests/golden/.
std::string golden(std::string_view name);
// Lines joined with CR LF, each one ended by it.
std::string crlf(const std::vector<std::string>& lines);
// Every CR LF turned into a bare LF.
std::string toLf(std::string_view bytes);
// Replaces the first occurrence of `from` by `to`; fails the test when there is none.
std::string replaceOnce(std::string text, std::string_view from, std::string_view to);

}  // namespace e2e
