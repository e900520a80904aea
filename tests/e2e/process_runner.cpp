/*
 * Runs a program as a child process and collects its output, exit status and signal. The
 * constructor forks with three pipes and keeps the parent's ends non-blocking; after that a single
 * step, pump, moves bytes both ways and checks for the child's end. waitForOutput and finish
 * repeat that step until their condition holds or the deadline passes, and queued input moves only
 * while one of them runs. The run helpers queue the input, ask for it to be closed, then call
 * finish. The remaining functions prepare directories and expected texts for the tests.
 */
#include "tests/e2e/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

#include <gtest/gtest.h>

namespace e2e {

static_assert(std::is_same_v<pid_t, int>, "ChildProcess::pid() hands out the process id as an int");

namespace {

using Clock = std::chrono::steady_clock;

// Takes the descriptor by reference and leaves -1 behind, so a second close does nothing and
// pump's `>= 0` tests skip a closed pipe.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// drain reads until nothing is left; on a blocking descriptor that last read would hang and no
// deadline would be kept.
void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; returns false at the end of the pipe.
bool drain(int fd, std::string& into) {
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty but open pipe gives true. End of file (n == 0) and any other read error give false,
    // and pump then closes the descriptor.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The child's part between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeChild(const char* directory, char* const* argv, char* const* envp, int in,
                              int out, int err) {
  ::setsid();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals stay ignored across exec, and the constructor ignores SIGPIPE in the parent,
  // so the child would otherwise start with it ignored.
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(s, SIG_DFL);
  if (::chdir(directory) != 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::execvpe(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> hiddenFilesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunResult::describe() const {
  // Tested first because a run killed at its limit also carries signal 9 from the reap.
  if (timedOut) return "timed out (killed)";
  if (signal != 0) return "signal " + std::to_string(signal);
  return "exit " + std::to_string(exitCode);
}

// This process's environment with `overrides` ("NAME=value") put in place of the same names.
static std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    // Whole names are compared: with the override "LC_ALL=C.UTF-8" an inherited "LC_ALL=C" is
    // dropped, and the override is appended after the loop.
    const bool replaced = std::any_of(
        overrides.begin(), overrides.end(),
        [&](const std::string& o) { return std::string_view(o).substr(0, o.find('=')) == name; });
    if (!replaced) entries.emplace_back(text);
  }
  entries.insert(entries.end(), overrides.begin(), overrides.end());
  return entries;
}

ChildProcess::ChildProcess(const std::filesystem::path& directory,
                           const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
  // The argument and environment arrays are built before the fork because the child may not
  // allocate. They point into `argv` and `entries`, which must stay alive until then.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> entries = environmentWith(environment);
  std::vector<char*> envp;
  for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::string dir = directory.string();
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's ends out of the new program. If it held the write end of its
  // own input, it would never see end of file there.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) becomeChild(dir.c_str(), args.data(), envp.data(), in[0], out[1], err[1]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  for (int fd : {in_, out_, err_}) setNonBlocking(fd);
}

ChildProcess::~ChildProcess() {
  // The negative id reaches the child's whole process group, the plain one a child that has not
  // yet got to setsid. After a reap the id may belong to another process, hence the test of
  // exited_.
  if (!exited_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  closeFd(in_);
  closeFd(out_);
  closeFd(err_);
}

void ChildProcess::write(std::string_view bytes) {
  pending_.append(bytes);
}

void ChildProcess::closeInput() {
  closeWhenWritten_ = true;
  if (pending_.empty()) closeFd(in_);
}

void ChildProcess::sendSignal(int signal) {
  if (!exited_) ::kill(pid_, signal);
}

void ChildProcess::reap(bool block) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // With WNOHANG a child still running gives 0, and nothing is recorded.
  if (r != pid_) return;
  exited_ = true;
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
}

// The call that notices the exit still returns true; the next one drains what was written between
// the last read and the exit, then returns false.
bool ChildProcess::pump(std::chrono::milliseconds slice) {
  if (exited_) {
    // Everything the child wrote is in the pipes now; whatever still holds them open is not
    // the child.
    if (out_ >= 0) drain(out_, result_.out);
    if (err_ >= 0) drain(err_, result_.err);
    closeFd(out_);
    closeFd(err_);
    closeFd(in_);
    return false;
  }
  pollfd fds[3];
  int n = 0;
  if (in_ >= 0 && !pending_.empty()) fds[n++] = {in_, POLLOUT, 0};
  if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
  // The child's exit need not wake poll, for instance when its output pipes are already closed, so
  // the wait is cut to 20 ms to let reap look regularly.
  int wait = static_cast<int>(std::min<std::chrono::milliseconds>(slice, 20ms).count());
  ::poll(fds, static_cast<nfds_t>(n), wait);
  if (in_ >= 0 && !pending_.empty()) {
    // A full pipe may take only part; the rest stays queued for the next step. On EPIPE nobody
    // reads any more, so the queue is dropped, which also lets a requested close go ahead.
    ssize_t w = ::write(in_, pending_.data(), pending_.size());
    if (w > 0) pending_.erase(0, static_cast<size_t>(w));
    if (w < 0 && errno == EPIPE) pending_.clear();
  }
  if (in_ >= 0 && pending_.empty() && closeWhenWritten_) closeFd(in_);
  if (out_ >= 0 && !drain(out_, result_.out)) closeFd(out_);
  if (err_ >= 0 && !drain(err_, result_.err)) closeFd(err_);
  reap(false);
  return true;
}

bool ChildProcess::waitForOutput(std::string_view needle, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  for (;;) {
    // Searches all output since the start, so text that satisfied an earlier wait matches again at
    // once.
    if (result_.out.find(needle) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    if (!pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
      return result_.out.find(needle) != std::string::npos;
  }
}

RunResult ChildProcess::finish(std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (!pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
      return result_;
  }
  result_.timedOut = true;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  // Blocks until the killed child is reaped, which sets exited_; the pump after it therefore
  // collects the remaining output and closes the pipes.
  reap(true);
  pump(0ms);
  return result_;
}

RunResult runTraxomat(const std::filesystem::path& directory, const std::vector<std::string>& args,
                      std::string_view input) {
  return runTraxomatIn("C", directory, args, input);
}

RunResult runTraxomatIn(const std::string& locale, const std::filesystem::path& directory,
                        const std::vector<std::string>& args, std::string_view input) {
  std::vector<std::string> argv{TRAX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child(directory, argv, {"LC_ALL=" + locale});
  child.write(input);
  child.closeInput();
  return child.finish(RunLimit);
}

RunResult runCommand(const std::vector<std::string>& argv, std::string_view input,
                     std::chrono::milliseconds limit) {
  ChildProcess child(std::filesystem::current_path(), argv);
  child.write(input);
  child.closeInput();
  return child.finish(limit);
}

void TempDir::copyExamples() const {
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TRAX_SOURCE_DIR) / "examples")) {
    // Scripts are left out, so none from the examples can be mistaken for the result of a run.
    if (entry.is_regular_file() && entry.path().extension() != ".SCR")
      std::filesystem::copy_file(entry.path(), path() / entry.path().filename());
  }
}

std::string golden(std::string_view name) {
  return readFile(std::filesystem::path(TRAX_SOURCE_DIR) / "tests" / "golden" / name);
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Only a CR directly before LF goes: "a\r\r\nb" becomes "a\r\nb", and a CR at the very end stays.
std::string toLf(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

std::string replaceOnce(std::string text, std::string_view from, std::string_view to) {
  size_t at = text.find(from);
  // A missing `from` marks the test as failed but does not stop it; the text comes back unchanged.
  EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" to replace";
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace e2e
