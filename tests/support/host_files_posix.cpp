/*
 * Runs a POSIX file system over a layer that forwards system calls and tracks descriptors. A
 * successful open adds an entry, close removes it, and the paths of the entries left over are what
 * a run still holds open.
 */
#include "tests/support/host_files_posix.h"

#include <algorithm>

#include "host/posix/posix_file_system.h"

namespace support {

namespace {

// The POSIX file system on tracked calls: what is still open is what the calls opened and
// did not close.
class PosixHostFiles final : public HostFiles {
 public:
  explicit PosixHostFiles(host::Syscalls& inner) : calls_(inner), files_(calls_) {}
  host::FileSystem& files() override { return files_; }
  std::vector<std::string> openHandles() const override {
    std::vector<std::string> paths;
    for (const auto& [fd, path] : calls_.openHandles()) paths.push_back(path);
    return paths;
  }

 private:
  // Must stay declared before files_, which is built on it and is destroyed first.
  TrackingSyscalls calls_;
  host::PosixFileSystem files_;
};

}  // namespace

std::unique_ptr<HostFiles> realHostFiles() {
  return std::make_unique<PosixHostFiles>(host::realSyscalls());
}

HostFilesMaker posixFilesOn(host::Syscalls& calls) {
  // Each invocation starts with an empty tracker but shares the same `calls`, so state kept there
  // carries over between runs.
  return [&calls] { return std::make_unique<PosixHostFiles>(calls); };
}

int TrackingSyscalls::openPath(const char* path, int flags, mode_t mode) {
  const int fd = inner_.openPath(path, flags, mode);
  if (fd >= 0) {
    open_.emplace_back(fd, path);
    opened_.emplace_back(path);
  }
  return fd;
}

ssize_t TrackingSyscalls::read(int fd, void* buffer, std::size_t size) {
  return inner_.read(fd, buffer, size);
}

ssize_t TrackingSyscalls::write(int fd, const void* buffer, std::size_t size) {
  return inner_.write(fd, buffer, size);
}

int TrackingSyscalls::close(int fd) {
  // The entry goes whatever the inner close returns. Descriptor numbers are reused, so a stale
  // entry for 3 would make pathOf(3) give the older path.
  std::erase_if(open_, [fd](const auto& entry) { return entry.first == fd; });
  return inner_.close(fd);
}

std::string TrackingSyscalls::pathOf(int fd) const {
  for (const auto& [handle, path] : open_) {
    if (handle == fd) return path;
  }
  return {};
}

}  // namespace support
