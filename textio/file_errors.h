// The error numbers of the file system's failure classes, by what was being done.
#pragma once

#include "host/file_system.h"
#include "textio/error.h"

namespace textio {

// The number of a failure of the drive or device itself, raised whatever was being done;
// 0 for the classes that are no device-level failure.
ErrorCode deviceLevelCode(host::FileError error);

// Opening an existing file (the open table). A missing file is 53 here; that writing creates
// it instead is the caller's business.
ErrorCode openFailureCode(host::FileError error, bool forWriting);

// Creating a missing file for writing.
ErrorCode createFailureCode(host::FileError error);

// Reading, writing, truncating or closing an open file.
ErrorCode transferFailureCode(host::FileError error, bool characterDevice);

// A wait for a FIFO or a device that an interruption ended is no failure: the program ends as
// interrupted.
void endIfInterrupted(host::FileError error);

}  // namespace textio
