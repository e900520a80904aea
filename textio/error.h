// Failures: every service raises a RuntimeError carrying the failure's number; there is exactly
// one handler for the whole program (see trap.h).
#pragma once

#include <cstdint>

namespace textio {

using ErrorCode = std::int16_t;

// The few numbers that the services raise by name; the rest appear where they are raised.
namespace errors {
inline constexpr ErrorCode IllegalFunctionCall = 5;
inline constexpr ErrorCode Overflow = 6;
inline constexpr ErrorCode OutOfMemory = 7;
inline constexpr ErrorCode SubscriptOutOfRange = 9;
inline constexpr ErrorCode TypeMismatch = 13;
inline constexpr ErrorCode NoResume = 19;
inline constexpr ErrorCode ResumeWithoutError = 20;
inline constexpr ErrorCode BadFileNumber = 52;
inline constexpr ErrorCode FileNotFound = 53;
inline constexpr ErrorCode BadFileMode = 54;
inline constexpr ErrorCode FileAlreadyOpen = 55;
inline constexpr ErrorCode DeviceIoError = 57;
inline constexpr ErrorCode DiskFull = 61;
inline constexpr ErrorCode InputPastEnd = 62;
inline constexpr ErrorCode BadFileName = 64;
inline constexpr ErrorCode TooManyFiles = 67;
inline constexpr ErrorCode DeviceUnavailable = 68;
inline constexpr ErrorCode PermissionDenied = 70;
inline constexpr ErrorCode PathFileAccessError = 75;
inline constexpr ErrorCode PathNotFound = 76;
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
