#include "host/host_step.h"

namespace host {

FileError classifyAtStep(StepAnswer answer, HostStep step) {
  const bool device = step == HostStep::DeviceTransfer;
  const bool opening = step == HostStep::Open || step == HostStep::Create;
  switch (answer) {
    case StepAnswer::Missing:
      return step == HostStep::Open ? FileError::FileNotFound : FileError::PathNotFound;
    case StepAnswer::NoRoom:
      // A write that finds no room is a full disk, on a device too (/dev/full).
      return opening ? FileError::DirectoryFull : FileError::DiskFull;
    case StepAnswer::TooLarge:  // as good as a full disk
      return step == HostStep::Transfer ? FileError::DiskFull : FileError::Other;
    case StepAnswer::Busy:
      // On a file only a lock or a lease makes a call wait; a device is just not ready.
      return device ? FileError::DeviceNotReady : FileError::SharingViolation;
    case StepAnswer::NotReady:
      return device ? FileError::DeviceNotReady : FileError::DriveNotReady;
  }
  return FileError::Other;
}

}  // namespace host
