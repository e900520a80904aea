// The host's error numbers sorted into the failure classes of the file system.
#pragma once

#include "host/file_system.h"

namespace host {

// What was being done when the host answered with an error: the same number means different
// things on a lookup, a create or a write.
enum class HostStep : std::uint8_t {
  Lookup,            // finding a directory of the path
  Open,              // opening a file whose directory was found
  Create,            // creating a missing file
  Transfer,          // reading, writing, truncating or closing a file
  DeviceTransfer,    // the same on a character device
  WorkingDirectory,  // finding the current directory
};

FileError classifyErrno(int error, HostStep step);

}  // namespace host
