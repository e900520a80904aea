/*
 * Turns the file system's failure classes into the program's error numbers. The open, create and
 * transfer mappings ask the device-level table first, and only a 0 from it lets the operation
 * itself decide the number. Callers must rule out success beforehand, because those three mappings
 * give even None an error number.
 */
#include "textio/file_errors.h"

#include "textio/trap.h"

namespace textio {

using host::FileError;

ErrorCode deviceLevelCode(FileError error) {
  switch (error) {
    case FileError::SharingViolation:
    case FileError::WriteProtected:
      return errors::PermissionDenied;
    case FileError::UnitNotRecognised:
      return errors::DeviceUnavailable;
    case FileError::OutOfPaper:
      return errors::OutOfPaper;
    case FileError::DeviceNotReady:
      return errors::DeviceTimeout;
    case FileError::DriveNotReady:
      return errors::DiskNotReady;
    case FileError::MediumNotRecognised:
      return errors::DiskMediaError;
    case FileError::DeviceFailure:
      return errors::DeviceIoError;
    default:
      return 0;
  }
}

ErrorCode openFailureCode(FileError error, bool forWriting) {
  if (const ErrorCode code = deviceLevelCode(error); code != 0) return code;
  switch (error) {
    case FileError::PathNotFound:
      return errors::PathNotFound;
    case FileError::AccessDenied:
      return errors::PathFileAccessError;
    case FileError::BadName:
      return errors::BadFileName;
    default:
      // Catches every class not named above: DiskFull, for example, gives TooManyFiles when
      // writing and FileNotFound when reading.
      return forWriting ? errors::TooManyFiles : errors::FileNotFound;
  }
}

ErrorCode createFailureCode(FileError error) {
  // A full directory, too many open files and any other answer are all 67 here.
  return openFailureCode(error, true);
}

ErrorCode transferFailureCode(FileError error, bool characterDevice) {
  if (const ErrorCode code = deviceLevelCode(error); code != 0) return code;
  // Tested before DiskFull, so a character device never reports a full disk.
  if (characterDevice) return errors::DeviceIoError;
  return error == FileError::DiskFull ? errors::DiskFull : errors::PathFileAccessError;
}

// Call this before mapping the error, since transferFailureCode would turn Interrupted into an
// ordinary error number.
void endIfInterrupted(FileError error) {
  if (error == FileError::Interrupted) interruptProgram();
}

}  // namespace textio
