/*
 * Runs a command on a pseudo-terminal and lets a test type to it, read its output, watch the
 * terminal modes and wait for it to stop or exit. The constructor prepares both ends and forks;
 * the child makes the terminal its own and executes the command. The waiting methods keep reading
 * into the shared `output_`, because a command blocked on a full terminal would never reach the
 * awaited state. Stops and exits are noticed in reap().
 */
#include "tests/support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>

extern char** environ;

namespace support {

static_assert(std::is_same_v<pid_t, int>, "PtyProcess::pid() hands out the process id as an int");

namespace {

TerminalModes modesOf(const termios& state) {
  return TerminalModes{state.c_iflag, state.c_oflag, state.c_cflag, state.c_lflag,
                       std::vector<std::uint8_t>(std::begin(state.c_cc), std::end(state.c_cc))};
}

TerminalModes modesOf(int fd) {
  // Zeroed first, so that a failed query yields zero flags and not random ones.
  termios state{};
  ::tcgetattr(fd, &state);
  return modesOf(state);
}

std::int64_t nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Never negative: poll() would take a negative timeout as waiting for ever. The callers read 0 as
// time run out.
int msLeft(std::int64_t deadline) {
  const std::int64_t left = deadline - nowMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The inherited environment with `overrides` ("NAME=value") put over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited "TERM=xterm" is left out when "TERM=dumb" is among the overrides, so the name
    // does not appear twice. An entry without '=' counts as a name as a whole.
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& o : overrides) {
      replaced = replaced || std::string_view(o).substr(0, o.find('=')) == name;
    }
    if (!replaced) result.emplace_back(text);
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// null at the end is what exec needs to find the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec.
[[noreturn]] void becomeCommand(const char* terminalName, const PtyProcess::Options& options,
                                char** argv, char** envp) {
  ::setsid();
  const int tty = ::open(terminalName, O_RDWR);
  // Only a session leader can take a controlling terminal, hence setsid() before this. Status 126
  // means the setup failed, 127 that the command could not be executed. _exit() skips the exit
  // handlers and buffered output copied from the parent.
  if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(126);
  const int in = options.inputFile.empty() ? tty : ::open(options.inputFile.c_str(), O_RDONLY);
  const int out = options.outputFile.empty()
                      ? tty
                      : ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(tty, 2);
  ::close_range(3, ~0U, 0);

  // Blocked and ignored signals survive exec; without this reset the command would inherit those
  // of the test runner.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);

  ::execvpe(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& command, const Options& options) {
  if (command.empty()) throw std::runtime_error("PtyProcess: no command");
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("posix_openpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
  // The parent keeps this end open to query the modes, and so that the master does not report a
  // hang-up as soon as the command closes its own.
  terminal_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0) fail(std::string("open ") + name);
  // Size and starting modes are settled before the fork, so the command sees the right size from
  // the start and cannot change the modes before they are recorded.
  const winsize size{static_cast<unsigned short>(options.rows),
                     static_cast<unsigned short>(options.columns), 0, 0};
  ::ioctl(master_, TIOCSWINSZ, &size);
  modesAtStart_ = modesOf(terminal_);

  // Everything that allocates is done before the fork, which leaves the child only system calls to
  // make. The strings must outlive the pointer lists.
  std::vector<std::string> arguments = command;
  std::vector<std::string> environment = environmentWith(options.environment);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) becomeCommand(name, options, argv.data(), envp.data());
}

PtyProcess::~PtyProcess() {
  // After a reaped exit the id may belong to another process, so nothing is signalled then. The
  // second kill reaches a child that has not yet made its own group; waiting for it leaves no
  // zombie.
  if (pid_ > 0 && !status_) {
    ::kill(-pid_, SIGKILL);  // the command's process group, a shell's children included
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);  // hangs up whatever still runs on the terminal
  if (terminal_ >= 0) ::close(terminal_);
}

void PtyProcess::send(std::string_view bytes) {
  // A terminal may take only part of the bytes, so the rest is sent again. After hangUp() nothing
  // is sent.
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Appends at most one chunk to the output. False covers a timeout, an error and a closed master
// alike; a timeout of 0 takes only what is already there.
bool PtyProcess::readOnce(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, timeoutMs) <= 0) return false;
  char bytes[4096];
  const ssize_t got = ::read(master_, bytes, sizeof bytes);
  if (got <= 0) return false;
  output_.append(bytes, static_cast<std::size_t>(got));
  return true;
}

bool PtyProcess::waitForOutput(std::string_view text, int timeoutMs) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  // Searches all output since the start, so text that arrived before the call is found at once.
  while (output_.find(text) == std::string::npos) {
    const int left = msLeft(deadline);
    if (left == 0 || master_ < 0) return false;
    readOnce(left);
  }
  return true;
}

void PtyProcess::readFor(int ms) {
  const std::int64_t deadline = nowMs() + ms;
  for (int left = ms; left > 0; left = msLeft(deadline)) readOnce(left);
}

TerminalModes PtyProcess::modes() const {
  return modesOf(terminal_);
}

bool PtyProcess::waitForModes(const std::function<bool(const TerminalModes&)>& accept,
                              int timeoutMs) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  while (!accept(modes())) {
    const int left = msLeft(deadline);
    if (left == 0) return false;
    // Short slices, because a change of modes does not make the master readable and has to be
    // polled for.
    readOnce(std::min(left, 10));
  }
  return true;
}

void PtyProcess::signal(int signal) {
  // Cleared before the signal goes out, so that waitForStop() waits for the next stop and does not
  // report the last one.
  if (signal == SIGCONT) stopped_ = false;
  ::kill(pid_, signal);
}

void PtyProcess::signalForeground(int signal) {
  // The group in front can differ from the command's own when a shell has started a job.
  const pid_t group = ::tcgetpgrp(master_);
  if (group > 0) ::kill(-group, signal);
}

void PtyProcess::hangUp() {
  if (master_ >= 0) ::close(master_);
  // Marks the master as closed: sending and reading then do nothing, and the destructor does not
  // close it twice.
  master_ = -1;
}

void PtyProcess::reap(int options) {
  if (status_) return;
  int status = 0;
  // WNOHANG makes this a mere look; the callers do the waiting. A result other than the id means
  // nothing has changed. Once an exit is stored, the process is not asked about again.
  if (::waitpid(pid_, &status, options | WNOHANG) != pid_) return;
  // Stops are reported only when the caller passes WUNTRACED, as waitForStop() does.
  if (WIFSTOPPED(status)) {
    stopped_ = true;
  } else {
    status_ = status;
  }
}

std::optional<int> PtyProcess::waitForExit(int timeoutMs) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  for (reap(0); !status_; reap(0)) {
    const int left = msLeft(deadline);
    if (left == 0) return std::nullopt;
    readOnce(std::min(left, 10));
  }
  // The last output can still lie in the terminal after the exit, so it is drained before
  // returning.
  while (readOnce(0)) {
  }
  // This is the raw wait status, to be taken apart with WIFEXITED and its kin: exit status 3
  // arrives as 768 on Linux.
  return status_;
}

bool PtyProcess::waitForStop(int timeoutMs) {
  const std::int64_t deadline = nowMs() + timeoutMs;
  // An exit ends the wait too, and the result is then false unless a stop was seen before.
  for (reap(WUNTRACED); !stopped_ && !status_; reap(WUNTRACED)) {
    const int left = msLeft(deadline);
    if (left == 0) return false;
    readOnce(std::min(left, 10));
  }
  return stopped_;
}

bool sameModes(const TerminalModes& a, const TerminalModes& b) {
  return a.input == b.input && a.output == b.output && a.control == b.control &&
         a.local == b.local && a.characters == b.characters;
}

bool isRawMode(const TerminalModes& modes) {
  // Raw here means that line editing, echo and signal keys are all off; other flags are not looked
  // at.
  return (modes.local & (ICANON | ECHO | ISIG)) == 0;
}

std::string describeModes(const TerminalModes& modes) {
  struct Flag {
    const char* name;
    // A pointer to member lets one table cover flags from different mode words.
    std::uint64_t TerminalModes::*field;
    tcflag_t bit;
  };
  static const Flag flags[] = {
      {"icanon", &TerminalModes::local, ICANON}, {"echo", &TerminalModes::local, ECHO},
      {"isig", &TerminalModes::local, ISIG},     {"iexten", &TerminalModes::local, IEXTEN},
      {"ixon", &TerminalModes::input, IXON},     {"icrnl", &TerminalModes::input, ICRNL},
      {"opost", &TerminalModes::output, OPOST},  {"onlcr", &TerminalModes::output, ONLCR},
  };
  std::string text;
  for (const Flag& flag : flags) {
    if (!text.empty()) text += ' ';
    // A cleared flag gets a minus, as in "-icanon -echo isig".
    if ((modes.*flag.field & flag.bit) == 0) text += '-';
    text += flag.name;
  }
  text += " min=" + std::to_string(modes.characters[VMIN]) +
          " time=" + std::to_string(modes.characters[VTIME]);
  return text;
}

}  // namespace support
