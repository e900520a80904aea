// The real files of the host the tests run on, for the whole-program harness: the host's file
// system, made fresh for each run, and what the host itself still holds open at the end (a
// handle that its file system opened and never handed out counts too).
//
// Each host defines realHostFiles() in a file of its own (host_files_posix.cpp, ...).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace support {

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual host::FileSystem& files() = 0;
  // The host's names of what is still open.
  virtual std::vector<std::string> openHandles() const = 0;
};

using HostFilesMaker = std::function<std::unique_ptr<HostFiles>()>;

// The host's file system on the real calls.
std::unique_ptr<HostFiles> realHostFiles();

}  // namespace support
