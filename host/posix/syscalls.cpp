#include "host/posix/syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace host {

const char* syscallName(SyscallKind kind) {
  switch (kind) {
    case SyscallKind::Open:
      return "open";
    case SyscallKind::Read:
      return "read";
    case SyscallKind::Write:
      return "write";
    case SyscallKind::Truncate:
      return "ftruncate";
    case SyscallKind::Close:
      return "close";
    case SyscallKind::StatPath:
      return "stat";
    case SyscallKind::StatHandle:
      return "fstat";
    case SyscallKind::ListDirectory:
      return "readdir";
    case SyscallKind::MakeBlocking:
      return "fcntl";
    case SyscallKind::GetTerminal:
      return "tcgetattr";
    case SyscallKind::SetTerminal:
      return "tcsetattr";
    case SyscallKind::WorkingDirectory:
      return "getcwd";
    case SyscallKind::Rename:
      return "rename";
    case SyscallKind::Unlink:
      return "unlink";
    case SyscallKind::ReadLink:
      return "readlink";
    case SyscallKind::CopyAttributes:
      return "fchmod";
  }
  return "?";
}

namespace {

class RealSyscalls final : public Syscalls {
 public:
  int openPath(const char* path, int flags, mode_t mode) override {
    return ::open(path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    return ::write(fd, buffer, size);
  }
  int truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int close(int fd) override { return ::close(fd); }
  int statPath(const char* path, struct stat& status) override { return ::stat(path, &status); }
  int statHandle(int fd, struct stat& status) override { return ::fstat(fd, &status); }
  int listDirectory(const char* path, std::vector<std::string>& names) override;
  int makeBlocking(int fd) override {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  int getTerminal(int fd, struct termios& state) override { return ::tcgetattr(fd, &state); }
  int setTerminal(int fd, const struct termios& state) override {
    return ::tcsetattr(fd, TCSANOW, &state);
  }
  int workingDirectory(std::string& path) override;
  int renamePath(const char* from, const char* to) override { return ::rename(from, to); }
  int unlinkPath(const char* path) override { return ::unlink(path); }
  int readLink(const char* path, std::string& target) override;
  int copyAttributes(int fd, const struct stat& from) override;
};

int RealSyscalls::listDirectory(const char* path, std::vector<std::string>& names) {
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return -1;
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int readError = errno;
  ::closedir(directory);
  if (readError != 0) {
    errno = readError;
    return -1;
  }
  return 0;
}

int RealSyscalls::workingDirectory(std::string& path) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return -1;
  path = buffer;
  return 0;
}

int RealSyscalls::readLink(const char* path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t size = ::readlink(path, buffer, sizeof buffer);
  if (size < 0) return -1;
  if (static_cast<std::size_t>(size) == sizeof buffer) {
    errno = ENAMETOOLONG;
    return -1;
  }
  target.assign(buffer, static_cast<std::size_t>(size));
  return 0;
}

int RealSyscalls::copyAttributes(int fd, const struct stat& from) {
  if (::fchmod(fd, from.st_mode & 07777) != 0) return -1;
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_uid != from.st_uid || now.st_gid != from.st_gid)) {
    const int saved = errno;
    if (::fchown(fd, from.st_uid, from.st_gid) != 0) errno = saved;
    // fchown clears the set-user-ID and set-group-ID bits: the mode is given once more.
    else if ((from.st_mode & (S_ISUID | S_ISGID)) != 0 && ::fchmod(fd, from.st_mode & 07777) != 0)
      return -1;
  }
  return 0;
}

}  // namespace

Syscalls& realSyscalls() {
  static RealSyscalls calls;
  return calls;
}

}  // namespace host
