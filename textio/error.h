// Failures: their numbers, named once, and the one failure type that carries them. Every
// service raises a RuntimeError; the one handler for the whole program and the fatal report
// live in trap.h.
#pragma once

#include <cstdint>

namespace textio {

using ErrorCode = std::int16_t;

// Every failure number the program knows by name. 1 to 255 are trappable; the internal
// failures above 255 never are.
namespace errors {
inline constexpr ErrorCode IllegalFunctionCall = 5;
inline constexpr ErrorCode Overflow = 6;
inline constexpr ErrorCode OutOfMemory = 7;
inline constexpr ErrorCode SubscriptOutOfRange = 9;
inline constexpr ErrorCode TypeMismatch = 13;
inline constexpr ErrorCode OutOfStringSpace = 14;
inline constexpr ErrorCode NoResume = 19;
inline constexpr ErrorCode ResumeWithoutError = 20;
inline constexpr ErrorCode DeviceTimeout = 24;
inline constexpr ErrorCode DeviceFault = 25;
inline constexpr ErrorCode OutOfPaper = 27;
inline constexpr ErrorCode BadFileNumber = 52;
inline constexpr ErrorCode FileNotFound = 53;
inline constexpr ErrorCode BadFileMode = 54;
inline constexpr ErrorCode FileAlreadyOpen = 55;
inline constexpr ErrorCode DeviceIoError = 57;
inline constexpr ErrorCode FileAlreadyExists = 58;
inline constexpr ErrorCode DiskFull = 61;
inline constexpr ErrorCode InputPastEnd = 62;
inline constexpr ErrorCode BadRecordNumber = 63;
inline constexpr ErrorCode BadFileName = 64;
inline constexpr ErrorCode TooManyFiles = 67;
inline constexpr ErrorCode DeviceUnavailable = 68;
inline constexpr ErrorCode PermissionDenied = 70;  // also a locked file
inline constexpr ErrorCode DiskNotReady = 71;
inline constexpr ErrorCode DiskMediaError = 72;
inline constexpr ErrorCode PathFileAccessError = 75;
inline constexpr ErrorCode PathNotFound = 76;

inline constexpr ErrorCode LastTrappable = 255;
inline constexpr ErrorCode TextStorageDamaged = 256;
inline constexpr ErrorCode CallStackExhausted = 257;
// Anything thrown that is no RuntimeError (a fault of the program itself).
inline constexpr ErrorCode UnexpectedFailure = 258;
}  // namespace errors

// The one failure type. `location` identifies the place that raised it; the fatal report shows
// it as two groups of four hexadecimal digits.
class RuntimeError {
 public:
  RuntimeError(ErrorCode code, std::uint32_t location) : code_(code), location_(location) {}
  ErrorCode code() const { return code_; }
  std::uint32_t location() const { return location_; }

 private:
  ErrorCode code_;
  std::uint32_t location_;
};

// A place in the source. The builtins (which g++ and clang share) stand in for
// std::source_location, which older clang releases cannot compile against libstdc++ 12.
struct SourcePlace {
  const char* file;
  unsigned line;
};

// Raises the failure `code`; never returns. The location is derived from the caller's file and
// line, so the same place always reports the same address.
[[noreturn]] void raiseError(ErrorCode code, const char* file = __builtin_FILE(),
                             unsigned line = __builtin_LINE());

// The location value for a place in the source: a 16-bit hash of the file name (the segment)
// and the line number (the offset).
std::uint32_t locationOf(const SourcePlace& where);

}  // namespace textio
