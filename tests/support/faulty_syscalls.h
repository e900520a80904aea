// Syscalls that forward to other Syscalls (the real ones by default), record every call, and
// fail on demand: the n-th call of some kinds (or of any kind) with a chosen errno, once or
// from then on, or a write that stores fewer bytes than asked.
//
//   support::FaultySyscalls calls;
//   host::PosixFileSystem files(calls);
//   calls.failNth(host::SyscallKind::Write, 2, ENOSPC);          // the 2nd write from now
//   calls.failNthOfAny(5, EIO, support::FaultMode::Persistent);  // the 5th call and all after
//   calls.shortWrite(1, 100);                                    // the next write stores 100
//   calls.log();   // "open /tmp/x/BOARD.DRL -> 3", "write 3 32768 -> -1 ENOSPC (injected)", ...
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/posix/syscalls.h"
#include "tests/support/fault_mode.h"

namespace support {

class FaultySyscalls : public host::Syscalls {
 public:
  explicit FaultySyscalls(host::Syscalls& inner = host::realSyscalls()) : inner_(inner) {}

  struct Call {
    host::SyscallKind kind;
    std::string target;  // the path, or the descriptor and size
    long result;
    int error;  // errno when result < 0
    bool injected;
  };

  // The `nth` call (1-based, counted from now) among `kinds` fails with `error`; an empty list
  // of kinds counts calls of any kind.
  void failNth(std::vector<host::SyscallKind> kinds, int nth, int error,
               FaultMode mode = FaultMode::Transient);
  void failNth(host::SyscallKind kind, int nth, int error, FaultMode mode = FaultMode::Transient) {
    failNth(std::vector<host::SyscallKind>{kind}, nth, error, mode);
  }
  void failNthOfAny(int nth, int error, FaultMode mode = FaultMode::Transient) {
    failNth(std::vector<host::SyscallKind>{}, nth, error, mode);
  }
  // The `nth` write from now stores at most `bytes` bytes (0: it stores nothing and returns 0).
  void shortWrite(int nth, std::size_t bytes, FaultMode mode = FaultMode::Transient);
  void clearFaults() { faults_.clear(); }

  const std::vector<Call>& calls() const { return calls_; }
  int count(host::SyscallKind kind) const;
  int total() const { return static_cast<int>(calls_.size()); }
  int injectedCount() const;
  // One line per call.
  std::string log() const;
  void clearLog() { calls_.clear(); }

  int openPath(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* buffer, std::size_t size) override;
  int truncate(int fd, off_t length) override;
  int close(int fd) override;
  int statPath(const char* path, struct stat& status) override;
  int statHandle(int fd, struct stat& status) override;
  int listDirectory(const char* path, std::vector<std::string>& names) override;
  int makeBlocking(int fd) override;
  int getTerminal(int fd, host::TerminalAttributes& state) override;
  int setTerminal(int fd, const host::TerminalAttributes& state) override;
  int workingDirectory(std::string& path) override;

 private:
  struct Fault {
    std::vector<host::SyscallKind> kinds;
    int nth;
    int error;          // 0 for a short write
    std::size_t bytes;  // a short write's count
    FaultMode mode;
    int seen = 0;
  };

  // The fault that strikes this call, or none; every fault counts the call.
  const Fault* strike(host::SyscallKind kind);
  template <typename Result, typename Forward>
  Result perform(host::SyscallKind kind, std::string target, Forward forward);

  host::Syscalls& inner_;
  std::vector<Fault> faults_;
  std::vector<Call> calls_;
};

}  // namespace support
