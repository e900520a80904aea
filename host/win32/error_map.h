// The host's answers (GetLastError) sorted into the file system's failures; those whose class
// depends on the step go through the one table of host/host_step.h.
#pragma once

#include <cstdint>

#include "host/file_system.h"
#include "host/host_step.h"

namespace host::win32 {

FileError classifyError(std::uint32_t error, HostStep step);

}  // namespace host::win32
