/*
 * Translates a Win32 error code into a FileError in two stages, keeping no state. A few codes mean
 * different failures at different steps, so stepAnswerOf first reduces them to a StepAnswer, which
 * classifyAtStep combines with the HostStep. The other codes have one fixed class whatever the
 * step, and a code found in neither switch ends as Other.
 */
#include "host/win32/error_map.h"

#include <windows.h>

namespace host::win32 {

namespace {

// Not in every SDK's headers.
constexpr std::uint32_t DiskQuotaExceeded = 1295;

// The answers whose class depends on the step.
bool stepAnswerOf(std::uint32_t error, StepAnswer& answer) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      answer = StepAnswer::Missing;
      return true;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DiskQuotaExceeded:
      answer = StepAnswer::NoRoom;
      return true;
    case ERROR_NOT_READY:
      answer = StepAnswer::NotReady;
      return true;
    default:
      return false;
  }
}

}  // namespace

FileError classifyError(std::uint32_t error, HostStep step) {
  // The step-dependent codes are tried first because the switch below has no case for them and
  // would answer Other. ERROR_HANDLE_DISK_FULL, for example, becomes NoRoom and returns here, with
  // the step passed on to choose the class.
  if (StepAnswer answer{}; stepAnswerOf(error, answer)) return classifyAtStep(answer, step);
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return FileError::PathNotFound;
    case ERROR_ACCESS_DENIED:
      return FileError::AccessDenied;
    case ERROR_WRITE_PROTECT:
      return FileError::WriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError::SharingViolation;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileError::TooManyOpenFiles;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileError::BadName;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileError::UnitNotRecognised;
    case ERROR_UNRECOGNIZED_MEDIA:
      return FileError::MediumNotRecognised;
    case ERROR_OUT_OF_PAPER:
      return FileError::OutOfPaper;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return FileError::DeviceFailure;
    default:
      return FileError::Other;
  }
}

}  // namespace host::win32
