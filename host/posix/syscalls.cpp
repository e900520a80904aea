/*
 * Passes the file system's calls on to the kernel and reports failure by -1 with errno set. Calls
 * that take a path first send it through reach(), which may replace an overlong path by one
 * relative to the working directory. That depends on state: workingDirectory() must have succeeded
 * once before any path can be shortened. Where one call takes several system calls, errno is saved
 * around the later ones so that the caller sees the error that counts.
 */
#include "host/posix/syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
  // Reached only by a value outside the enumeration; without a default label, compilers can warn
  // about an enumerator that has no case.
  return "?";
}

namespace {

// A path too long for one host call that lies on the working directory's way is reached from
// the working directory instead, which the program never leaves: below it as the rest of the
// path, above it as the steps back up. Shorter paths are used as they are.
class ReachablePath {
 public:
  ReachablePath(const char* path, const std::string& working) : path_(path) {
    const std::string_view full(path);
    // PATH_MAX counts the terminating null, so a path of PATH_MAX - 1 bytes still fits. The second
    // test leaves out an unknown working directory and the root.
    if (full.size() < PATH_MAX || working.size() < 2) return;
    const std::string_view from(working);
    // The slash test keeps "/a/bc" from passing as a path below "/a/b".
    if (full.starts_with(from) && full.size() > from.size() && full[from.size()] == '/') {
      // Points into the caller's string, which must outlive this object.
      path_ = path + from.size() + 1;
    } else if (from.starts_with(full) && (from.size() == full.size() || from[full.size()] == '/')) {
      // Each slash left over is one level to climb: from "/a/b/c" to "/a" the rest "/b/c" has two,
      // giving "../..". Equal paths have none and give ".".
      const auto up =
          std::count(from.begin() + static_cast<std::ptrdiff_t>(full.size()), from.end(), '/');
      steps_.assign(up == 0 ? "." : "..");
      for (std::ptrdiff_t step = 1; step < up; ++step) steps_.append("/..");
    }
  }
  ReachablePath(const ReachablePath&) = delete;
  ReachablePath& operator=(const ReachablePath&) = delete;
  const char* get() const { return steps_.empty() ? path_ : steps_.c_str(); }

 private:
  const char* path_;
  std::string steps_;  // the steps back up, where the path is above the working directory
};

class RealSyscalls final : public Syscalls {
 public:
  int openPath(const char* path, int flags, mode_t mode) override {
    // The temporary lives until the end of the full expression, so the pointer from get() is valid
    // throughout the call.
    return ::open(reach(path).get(), flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    return ::write(fd, buffer, size);
  }
  int truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int close(int fd) override { return ::close(fd); }
  int statPath(const char* path, struct stat& status) override {
    return ::stat(reach(path).get(), &status);
  }
  int statHandle(int fd, struct stat& status) override { return ::fstat(fd, &status); }
  int listDirectory(const char* path, std::vector<std::string>& names) override;
  int makeBlocking(int fd) override {
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and
    // O_APPEND, for one, survives.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  int getTerminal(int fd, struct termios& state) override { return ::tcgetattr(fd, &state); }
  int setTerminal(int fd, const struct termios& state) override {
    return ::tcsetattr(fd, TCSANOW, &state);
  }
  int workingDirectory(std::string& path) override;
  int renamePath(const char* from, const char* to) override {
    return ::rename(reach(from).get(), reach(to).get());
  }
  int unlinkPath(const char* path) override { return ::unlink(reach(path).get()); }
  int readLink(const char* path, std::string& target) override;
  int copyAttributes(int fd, const struct stat& from) override;

 private:
  ReachablePath reach(const char* path) const { return ReachablePath(path, working_); }

  // Empty until then, which leaves every path as given; a failed call keeps the earlier value.
  std::string working_;  // as the last call of workingDirectory found it
};

int RealSyscalls::listDirectory(const char* path, std::vector<std::string>& names) {
  DIR* directory = ::opendir(reach(path).get());
  if (directory == nullptr) return -1;
  // A directory that cannot be opened leaves the caller's list untouched; a failure while reading
  // leaves the names found so far.
  names.clear();
  // readdir returns null both at the end and on failure, and only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  // Saved first because closedir may change errno.
  const int readError = errno;
  ::closedir(directory);
  if (readError != 0) {
    errno = readError;
    return -1;
  }
  return 0;
}

// The C library finds a working directory of any length when it may size the buffer itself.
int RealSyscalls::workingDirectory(std::string& path) {
  char* found = ::getcwd(nullptr, 0);
  if (found == nullptr) return -1;
  path = found;
  std::free(found);
  working_ = path;
  return 0;
}

int RealSyscalls::readLink(const char* path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t size = ::readlink(reach(path).get(), buffer, sizeof buffer);
  if (size < 0) return -1;
  // readlink cuts a long target without an error, so a full buffer may hold only part of it and is
  // refused. It adds no terminating null either, hence the explicit size below.
  if (static_cast<std::size_t>(size) == sizeof buffer) {
    errno = ENAMETOOLONG;
    return -1;
  }
  target.assign(buffer, static_cast<std::size_t>(size));
  return 0;
}

int RealSyscalls::copyAttributes(int fd, const struct stat& from) {
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  if (::fchmod(fd, from.st_mode & 07777) != 0) return -1;
  struct stat now {};
  // When the status cannot be read, the owner and group stay as they are and the call still
  // succeeds.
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
  // Built on the first call and shared by all callers, and so is the working directory it
  // remembers.
  static RealSyscalls calls;
  return calls;
}

}  // namespace host
