// The raw POSIX calls beneath the file system, one virtual per call, so that a test can record
// every call and make any of them fail. Each returns what its POSIX call returns (-1 on failure,
// with errno set) and never retries EINTR: the file system does that, with retryOnEintr.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class SyscallKind : std::uint8_t {
  Open,
  Read,
  Write,
  Truncate,
  Close,
  StatPath,
  StatHandle,
  ListDirectory,
  MakeBlocking,
  GetTerminal,
  SetTerminal,
  WorkingDirectory,
  Rename,
  Unlink,
  ReadLink,
  CopyAttributes,
};

const char* syscallName(SyscallKind kind);

// A terminal's attributes as tcgetattr gives them and tcsetattr takes them.
using TerminalAttributes = struct termios;

class Syscalls {
 public:
  virtual ~Syscalls() = default;
  virtual int openPath(const char* path, int flags, mode_t mode) = 0;  // open
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
  virtual int truncate(int fd, off_t length) = 0;  // ftruncate
  virtual int close(int fd) = 0;
  virtual int statPath(const char* path, struct stat& status) = 0;  // stat, links followed
  virtual int statHandle(int fd, struct stat& status) = 0;          // fstat
  // The entry names of the directory `path`, "." and ".." left out (opendir, readdir).
  virtual int listDirectory(const char* path, std::vector<std::string>& names) = 0;
  // Clears O_NONBLOCK (fcntl F_GETFL, F_SETFL).
  virtual int makeBlocking(int fd) = 0;
  virtual int getTerminal(int fd, TerminalAttributes& state) = 0;        // tcgetattr
  virtual int setTerminal(int fd, const TerminalAttributes& state) = 0;  // tcsetattr TCSANOW
  virtual int workingDirectory(std::string& path) = 0;                   // getcwd
  virtual int renamePath(const char* from, const char* to) = 0;          // rename
  virtual int unlinkPath(const char* path) = 0;                          // unlink
  // The target of the symbolic link `path` (readlink); EINVAL when `path` is no link.
  virtual int readLink(const char* path, std::string& target) = 0;
  // Gives `fd` the permission bits of `from` (fchmod) and, where they differ, its owner and
  // group (fchown, whose refusal is no failure: only root may give a file away).
  virtual int copyAttributes(int fd, const struct stat& from) = 0;
};

// The calls of the running process.
Syscalls& realSyscalls();

}  // namespace host
