#include "host/posix/errno_map.h"

#include <cerrno>

namespace host {

namespace {

// Answers whose class depends on the step; FileError::None stands for "same as the step-free
// table".
FileError stepDependent(int error, HostStep step) {
  const bool device = step == HostStep::DeviceTransfer;
  switch (error) {
    case ENOENT:
      return step == HostStep::Open ? FileError::FileNotFound : FileError::PathNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      // A write that finds no room is a full disk, on a device too (/dev/full).
      if (device) return FileError::DiskFull;
      return step == HostStep::Create || step == HostStep::Open ? FileError::DirectoryFull
                                                                : FileError::DiskFull;
    case EFBIG:  // the file may not grow: as good as a full disk
      return step == HostStep::Transfer ? FileError::DiskFull : FileError::Other;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // On a file EAGAIN only comes from a lock or lease; a device is just not ready.
      return device ? FileError::DeviceNotReady : FileError::SharingViolation;
    default:
      return FileError::None;
  }
}

}  // namespace

FileError classifyErrno(int error, HostStep step) {
  if (const FileError byStep = stepDependent(error, step); byStep != FileError::None) {
    return byStep;
  }
  switch (error) {
    case ENOTDIR:
      return FileError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileError::AccessDenied;
    case EROFS:
      return FileError::WriteProtected;
    case ETXTBSY:
    case EBUSY:
      return FileError::SharingViolation;
    case EMFILE:
    case ENFILE:
      return FileError::TooManyOpenFiles;
    case ENAMETOOLONG:
    case ELOOP:
      return FileError::BadName;
    case EIO:
      return FileError::DeviceFailure;
    case ENXIO:
    case ENODEV:
      return FileError::UnitNotRecognised;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return FileError::DriveNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return FileError::MediumNotRecognised;
#endif
    default:
      return FileError::Other;
  }
}

}  // namespace host
