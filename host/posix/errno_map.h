// The host's error numbers sorted into the failure classes of the file system; those whose class
// depends on the step go through the one table of host/host_step.h.
#pragma once

#include "host/file_system.h"
#include "host/host_step.h"

namespace host {

FileError classifyErrno(int error, HostStep step);

}  // namespace host
