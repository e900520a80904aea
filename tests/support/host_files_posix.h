// The POSIX host's files beneath the whole-program harness, on system calls that a test may
// fail or watch.
//
//   support::FaultySyscalls calls;
//   h.run({.commandLine = "r-rack.drl d-board.drl", .hostFiles = support::posixFilesOn(calls)});
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/posix/syscalls.h"
#include "tests/support/host_files.h"

namespace support {

// A PosixFileSystem on `calls` (which must outlive the run).
HostFilesMaker posixFilesOn(host::Syscalls& calls);

// Every call forwarded to another Syscalls; the open handles are tracked, so a test can tell
// that nothing was left open. Subclasses override a call to make it fail.
class TrackingSyscalls : public host::Syscalls {
 public:
  explicit TrackingSyscalls(host::Syscalls& inner = host::realSyscalls()) : inner_(inner) {}

  int openPath(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* buffer, std::size_t size) override;
  int truncate(int fd, off_t length) override { return inner_.truncate(fd, length); }
  int close(int fd) override;
  int statPath(const char* path, struct stat& status) override {
    return inner_.statPath(path, status);
  }
  int statHandle(int fd, struct stat& status) override { return inner_.statHandle(fd, status); }
  int listDirectory(const char* path, std::vector<std::string>& names) override {
    return inner_.listDirectory(path, names);
  }
  int makeBlocking(int fd) override { return inner_.makeBlocking(fd); }
  int getTerminal(int fd, host::TerminalAttributes& state) override {
    return inner_.getTerminal(fd, state);
  }
  int setTerminal(int fd, const host::TerminalAttributes& state) override {
    return inner_.setTerminal(fd, state);
  }
  int workingDirectory(std::string& path) override { return inner_.workingDirectory(path); }

  // The host path each open handle was opened with.
  const std::vector<std::pair<int, std::string>>& openHandles() const { return open_; }
  // The path an open handle was opened with; empty when it is not open.
  std::string pathOf(int fd) const;
  // Every path opened so far, in order.
  const std::vector<std::string>& opened() const { return opened_; }

 protected:
  host::Syscalls& inner_;

 private:
  std::vector<std::pair<int, std::string>> open_;
  std::vector<std::string> opened_;
};

}  // namespace support
