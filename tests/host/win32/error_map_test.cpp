/*
 * Feeds a table of Windows error codes to classifyError and compares the answers with the host's
 * own file errors. The failed step goes in beside the code, because the same code can mean
 * different things at different steps.
 */
#include "host/win32/error_map.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace host::win32 {
namespace {

// Rows are filled by position, so the order of these fields must match the table.
struct Row {
  DWORD error;
  HostStep step;
  FileError expected;
};

TEST(Win32ErrorMap, SortsEachAnswerIntoTheClassOfItsStep) {
  // Rows that share a code pin the step's influence: ERROR_DISK_FULL gives DirectoryFull at Create
  // but DiskFull at Transfer, and ERROR_NOT_READY gives DriveNotReady at Open but DeviceNotReady
  // at DeviceTransfer.
  const Row rows[] = {
      {ERROR_FILE_NOT_FOUND, HostStep::Open, FileError::FileNotFound},
      {ERROR_FILE_NOT_FOUND, HostStep::Lookup, FileError::PathNotFound},
      {ERROR_PATH_NOT_FOUND, HostStep::Open, FileError::PathNotFound},
      {ERROR_DIRECTORY, HostStep::Open, FileError::PathNotFound},
      {ERROR_ACCESS_DENIED, HostStep::Open, FileError::AccessDenied},
      {ERROR_WRITE_PROTECT, HostStep::Transfer, FileError::WriteProtected},
      {ERROR_SHARING_VIOLATION, HostStep::Open, FileError::SharingViolation},
      {ERROR_LOCK_VIOLATION, HostStep::Transfer, FileError::SharingViolation},
      {ERROR_TOO_MANY_OPEN_FILES, HostStep::Open, FileError::TooManyOpenFiles},
      {ERROR_DISK_FULL, HostStep::Create, FileError::DirectoryFull},
      {ERROR_DISK_FULL, HostStep::Transfer, FileError::DiskFull},
      {ERROR_HANDLE_DISK_FULL, HostStep::DeviceTransfer, FileError::DiskFull},
      {1295, HostStep::Transfer, FileError::DiskFull},  // a quota
      {ERROR_INVALID_NAME, HostStep::Create, FileError::BadName},
      {ERROR_FILENAME_EXCED_RANGE, HostStep::Open, FileError::BadName},
      {ERROR_INVALID_DRIVE, HostStep::Open, FileError::UnitNotRecognised},
      {ERROR_BAD_UNIT, HostStep::DeviceTransfer, FileError::UnitNotRecognised},
      {ERROR_NOT_READY, HostStep::Open, FileError::DriveNotReady},
      {ERROR_NOT_READY, HostStep::DeviceTransfer, FileError::DeviceNotReady},
      {ERROR_UNRECOGNIZED_MEDIA, HostStep::Open, FileError::MediumNotRecognised},
      {ERROR_OUT_OF_PAPER, HostStep::DeviceTransfer, FileError::OutOfPaper},
      {ERROR_CRC, HostStep::Transfer, FileError::DeviceFailure},
      {ERROR_GEN_FAILURE, HostStep::DeviceTransfer, FileError::DeviceFailure},
      {ERROR_INVALID_PARAMETER, HostStep::Open, FileError::Other},
  };
  for (const Row& row : rows) {
    // A mismatch does not stop the loop, so one run reports every wrong row. The message gives the
    // code in decimal without its step; the expected value tells apart rows that share a code.
    EXPECT_EQ(classifyError(row.error, row.step), row.expected) << "error " << row.error;
  }
}

}  // namespace
}  // namespace host::win32
