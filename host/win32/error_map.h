// The host's answers (GetLastError) sorted into the file system's failures.
#pragma once

#include <cstdint>

#include "host/file_system.h"

namespace host::win32 {

// What the program was doing when the host answered: the same answer means another failure
// at another step (a full disk is a full directory when a file is created).
enum class Step : std::uint8_t { Open, Create, Lookup, Transfer, DeviceTransfer };

FileError classifyError(std::uint32_t error, Step step);

}  // namespace host::win32
