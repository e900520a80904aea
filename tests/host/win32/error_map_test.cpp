/*
 * Runs a table of Win32 error codes through classifyError and compares the FileError that comes
 * back. The step is part of the key, because one code can mean different things: ERROR_NOT_READY
 * is DriveNotReady on Open but DeviceNotReady on DeviceTransfer. The last row holds a code that
 * ends up in Other.
 */
#include "host/win32/error_map.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace host::win32 {
namespace {

// One call and its answer. A code whose class depends on the step needs a row for each step:
// ERROR_DISK_FULL is DirectoryFull on Create and DiskFull on Transfer.
struct Row {
  DWORD error;
  Step step;
  FileError expected;
};

TEST(Win32ErrorMap, SortsEachAnswerIntoTheClassOfItsStep) {
  const Row rows[] = {
      {ERROR_FILE_NOT_FOUND, Step::Open, FileError::FileNotFound},
      {ERROR_FILE_NOT_FOUND, Step::Lookup, FileError::PathNotFound},
      {ERROR_PATH_NOT_FOUND, Step::Open, FileError::PathNotFound},
      {ERROR_DIRECTORY, Step::Open, FileError::PathNotFound},
      {ERROR_ACCESS_DENIED, Step::Open, FileError::AccessDenied},
      {ERROR_WRITE_PROTECT, Step::Transfer, FileError::WriteProtected},
      {ERROR_SHARING_VIOLATION, Step::Open, FileError::SharingViolation},
      {ERROR_LOCK_VIOLATION, Step::Transfer, FileError::SharingViolation},
      {ERROR_TOO_MANY_OPEN_FILES, Step::Open, FileError::TooManyOpenFiles},
      {ERROR_DISK_FULL, Step::Create, FileError::DirectoryFull},
      {ERROR_DISK_FULL, Step::Transfer, FileError::DiskFull},
      {ERROR_HANDLE_DISK_FULL, Step::DeviceTransfer, FileError::DiskFull},
      {1295, Step::Transfer, FileError::DiskFull},  // a quota
      {ERROR_INVALID_NAME, Step::Create, FileError::BadName},
      {ERROR_FILENAME_EXCED_RANGE, Step::Open, FileError::BadName},
      {ERROR_INVALID_DRIVE, Step::Open, FileError::UnitNotRecognised},
      {ERROR_BAD_UNIT, Step::DeviceTransfer, FileError::UnitNotRecognised},
      {ERROR_NOT_READY, Step::Open, FileError::DriveNotReady},
      {ERROR_NOT_READY, Step::DeviceTransfer, FileError::DeviceNotReady},
      {ERROR_UNRECOGNIZED_MEDIA, Step::Open, FileError::MediumNotRecognised},
      {ERROR_OUT_OF_PAPER, Step::DeviceTransfer, FileError::OutOfPaper},
      {ERROR_CRC, Step::Transfer, FileError::DeviceFailure},
      {ERROR_GEN_FAILURE, Step::DeviceTransfer, FileError::DeviceFailure},
      {ERROR_INVALID_PARAMETER, Step::Open, FileError::Other},
  };
  for (const Row& row : rows) {
    // A mismatch doesn't stop the loop, so one run shows all wrong rows. The message gives the
    // code but not the step; for a code listed twice, the expected class tells the rows apart.
    EXPECT_EQ(classifyError(row.error, row.step), row.expected) << "error " << row.error;
  }
}

}  // namespace
}  // namespace host::win32
