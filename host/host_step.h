// What was being done when the host answered with an error, and the answers whose failure class
// depends on it: the same answer means another failure at another step (a full disk is a full
// directory when a file is created). Each host sorts its own error numbers; the answers that
// depend on the step it names here, and this one table gives their class.
#pragma once

#include <cstdint>

#include "host/file_system.h"

namespace host {

enum class HostStep : std::uint8_t {
  Lookup,            // finding a directory of the path
  Open,              // opening a file whose directory was found
  Create,            // creating a missing file
  Transfer,          // reading, writing, truncating or closing a file
  DeviceTransfer,    // the same on a character device
  WorkingDirectory,  // finding the current directory
};

// The host answers whose class depends on the step.
enum class StepAnswer : std::uint8_t {
  Missing,   // no such file or directory
  NoRoom,    // no room left on the medium, or a quota reached
  TooLarge,  // the file may not grow
  Busy,      // the call would have to wait (a lock, a lease, a device not ready)
  NotReady,  // a drive without its medium, a device that cannot take or give data now
};

FileError classifyAtStep(StepAnswer answer, HostStep step);

}  // namespace host
