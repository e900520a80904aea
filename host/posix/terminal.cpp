#include "host/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/posix/eintr.h"
#include "host/posix/fd_wait.h"
#include "host/posix/temporaries.h"

namespace host::terminal {
namespace {

// Everything here is reached from signal handlers: plain data and lock-free atomics only.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<std::uint32_t>::is_always_lock_free);

int ttyFd = -1;
termios savedModes;
termios rawModesOfSession;
std::atomic<bool> saved{false};
std::atomic<bool> wantRaw{false};   // raw mode was asked for: taken again after a stop
std::atomic<bool> raw{false};       // raw mode is in force now
std::atomic<bool> finished{false};  // restore() ran: the session is over
std::atomic<bool> away{false};      // given back for a stop, not yet taken again

int screenFd = -1;
struct RestoreBytes {
  char bytes[MaxRestoreBytes];
  std::size_t size = 0;
};
// Two slots: a handler reads the current one while the main flow fills the other.
RestoreBytes restoreSlots[2];
std::atomic<int> currentSlot{-1};  // -1: nothing published, the screen was never set up

int wakePipe[2] = {-1, -1};
std::atomic<int> interruption{0};
std::atomic<bool> typedFirst{false};  // the interruption recorded first is a typed Ctrl+C
std::atomic<std::uint32_t> resumes{0};
std::atomic<std::uint32_t> resizes{0};

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The interruption signals that had a handler installed (the others were ignored at start).
std::atomic<bool> handled[NSIG] = {};
// Every other signal whose default action ends the process: the crash signals, a broken pipe,
// limits and timers, and the user signals sent from outside.
// SIGXFSZ is not among them: it is ignored, so that a write beyond the file size limit fails
// with EFBIG and the program reports a full disk.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT,
                                SIGTRAP, SIGSYS,  SIGPIPE, SIGXCPU,   SIGALRM,
                                SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGPOLL};

// A stack for the handlers, so that a stack overflow still gives the terminal back.
alignas(16) char handlerStack[64 * 1024];

// How long the way out waits for a terminal that takes no bytes (nobody reads it): with the
// screen output's own wait it stays within the 100 ms an interruption may take.
constexpr int StalledMs = 40;
std::atomic<bool> screenStalled{false};  // the screen output gave up: nobody reads it

// False when the terminal did not take the bytes in time: it is stalled or gone.
bool writeFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    pollfd ready{fd, POLLOUT, 0};
    if (retryOnEintr([&] { return ::poll(&ready, 1, StalledMs); }) <= 0) return false;
    const long written = writeWithoutBlocking(fd, bytes, size);
    // No room after all, or a signal: the bounded wait comes first.
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (written <= 0) return false;  // a terminal that is gone takes nothing more
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
}

// Undoes the set-up for now: the screen's restore bytes, then the saved modes.
// The modes are set at once, not after the output has drained: raw mode changes no output
// processing, and a terminal that nobody reads would never drain.
void leave() {
  const int slot = currentSlot.load();
  if (slot >= 0 && screenFd >= 0 && !screenStalled.load()) {
    writeFully(screenFd, restoreSlots[slot].bytes, restoreSlots[slot].size);
  }
  if (raw.exchange(false)) retryOnEintr([] { return ::tcsetattr(ttyFd, TCSANOW, &savedModes); });
}

// Takes the terminal again after the process continued: raw mode, the cursor hidden; the
// mirror sees resumeCount() move and sets the screen up again before its next output.
void reenter() {
  away.store(false);
  if (finished.load()) return;
  if (wantRaw.load() && ::tcsetattr(ttyFd, TCSADRAIN, &rawModesOfSession) == 0) raw.store(true);
  if (currentSlot.load() >= 0 && screenFd >= 0) writeFully(screenFd, "\x1b[?25l", 6);
  resumes.fetch_add(1);
  wake();
}

void record(int signal, bool typed) {
  int none = 0;
  if (interruption.compare_exchange_strong(none, signal) && typed) typedFirst.store(true);
  wake();
}

void onInterrupt(int signal) {
  const int savedErrno = errno;
  record(signal, false);
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  resizes.fetch_add(1);
  wake();
  errno = savedErrno;
}

// Installed with SA_RESETHAND | SA_NODEFER: raising the signal again ends the process by its
// default action, as if nothing had caught it.
void onCrash(int signal) {
  temporaries::removeAll();
  restore();
  ::raise(signal);
}

void onContinue(int) {
  const int savedErrno = errno;
  reenter();
  errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Gives the terminal back, stops by the default action and, once continued, takes it again
// (SIGCONT's handler usually has; where the stop was refused, this does it).
void onStop(int) {
  const int savedErrno = errno;
  if (!finished.load()) {
    away.store(true);
    leave();
  }
  setHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  setHandler(SIGTSTP, onStop, SA_RESTART);
  if (away.load()) reenter();
  errno = savedErrno;
}

bool ignoredNow(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void restoreAtExit() {
  restore();
}

}  // namespace

termios rawModes(const termios& cooked) {
  termios modes = cooked;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

bool saveModes(int fd) {
  if (saved.load()) return fd == ttyFd;
  if (::tcgetattr(fd, &savedModes) != 0) return false;
  ttyFd = fd;
  rawModesOfSession = rawModes(savedModes);
  saved.store(true);
  std::atexit(restoreAtExit);
  return true;
}

bool enterRawMode() {
  if (!saved.load() || finished.load()) return false;
  if (::tcsetattr(ttyFd, TCSADRAIN, &rawModesOfSession) != 0) return false;
  wantRaw.store(true);
  raw.store(true);
  return true;
}

bool inRawMode() {
  return raw.load();
}

void setScreenFd(int fd) {
  screenFd = fd;
}

void publishRestoreSequence(std::string_view bytes) {
  const int next = currentSlot.load() == 0 ? 1 : 0;
  RestoreBytes& slot = restoreSlots[next];
  slot.size = std::min(bytes.size(), MaxRestoreBytes);
  std::memcpy(slot.bytes, bytes.data(), slot.size);
  currentSlot.store(next);
}

void noteScreenStalled() {
  screenStalled.store(true);
}

void restore() noexcept {
  if (finished.exchange(true)) return;
  const int savedErrno = errno;
  leave();
  errno = savedErrno;
}

void installSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;

  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  ::sigaltstack(&stack, nullptr);

  // A signal ignored when the program started (nohup, a background job) stays ignored. The
  // interruptions restart no call: a write that blocks on a stalled output returns at once.
  for (int signal : InterruptSignals) {
    if (!ignoredNow(signal)) {
      setHandler(signal, onInterrupt, 0);
      handled[signal].store(true);
    }
  }
  setHandler(SIGWINCH, onResize, SA_RESTART);
  setHandler(SIGXFSZ, SIG_IGN, 0);
  for (int signal : CrashSignals) {
    if (!ignoredNow(signal)) setHandler(signal, onCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  }
  if (!ignoredNow(SIGTSTP)) setHandler(SIGTSTP, onStop, SA_RESTART);
  setHandler(SIGCONT, onContinue, SA_RESTART);
}

int wakeFd() {
  return wakePipe[0];
}

void drainWake() {
  if (wakePipe[0] < 0) return;
  char bytes[64];
  while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

int interruptSignal() {
  return interruption.load();
}

void noteTypedInterrupt() {
  record(SIGINT, true);
}

void noteHangUp() {
  record(SIGHUP, false);
}

bool interruptTyped() {
  return typedFirst.load();
}

std::uint32_t resizeCount() {
  return resizes.load();
}

void endByInterruption(bool keyboardInForeground) {
  restore();
  const int signal = interruption.load() != 0 ? interruption.load() : SIGINT;
  if (handled[signal].load()) {
    setHandler(signal, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // A Ctrl+C typed in raw mode reaches the whole foreground job, as the terminal's own
    // Ctrl+C would have done: a shell that runs the program in a loop stops too.
    // No signal recorded: the interruption was a Ctrl+C read at a prompt.
    const bool typed = typedFirst.load() || interruption.load() == 0;
    if (keyboardInForeground && typed && signal == SIGINT) {
      ::kill(0, signal);
    }
    ::raise(signal);
  }
  ::_exit(128 + signal);
}

std::uint32_t resumeCount() {
  return resumes.load();
}

void suspendProcess() {
  ::raise(SIGTSTP);
}

Size sizeOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace host::terminal
