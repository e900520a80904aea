/*
 * Sorts an errno value into a FileError in two stages. Codes whose meaning depends on the
 * attempted operation first become a StepAnswer, which classifyAtStep resolves together with the
 * step; the others map directly, whatever the step.
 */
#include "host/posix/errno_map.h"

#include <cerrno>

namespace host {

namespace {

// The answers whose class depends on the step.
bool stepAnswerOf(int error, StepAnswer& answer) {
  switch (error) {
    case ENOENT:
      answer = StepAnswer::Missing;
      return true;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      answer = StepAnswer::NoRoom;
      return true;
    case EFBIG:
      answer = StepAnswer::TooLarge;
      return true;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second label would be a duplicate case and not compile.
    case EWOULDBLOCK:
#endif
      answer = StepAnswer::Busy;
      return true;
    default:
      return false;
  }
}

}  // namespace

FileError classifyErrno(int error, HostStep step) {
  // `answer` counts only on true; ENOENT, for example, arrives as Missing and never reaches the
  // switch below.
  if (StepAnswer answer{}; stepAnswerOf(error, answer)) return classifyAtStep(answer, step);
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
    // PosixFileSystem::followLinks likewise answers BadName after 40 links.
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
    // Even 0 lands here, so call this only after a failure.
    default:
      return FileError::Other;
  }
}

}  // namespace host
