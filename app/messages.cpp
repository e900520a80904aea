/*
 * Turns an error number into the words shown to the user and into the group that steers the
 * recovery. The built-in rows are constant data whose position is their error number, so a row
 * inserted or removed shifts every number after it. loadErrorMessages copies them into a table the
 * caller owns and has to run before errorMessage and failureGroup read that table;
 * setUpErrorRecovery does this before it installs the trap. Both lookups apply the same range
 * test, so an odd number gets a fallback instead of an index outside the array.
 */
#include "app/messages.h"

namespace app {

namespace {
// Row 70 is the only one in this group, so it alone can lead to the immediate retry. A row missing
// at the end of the table would still compile and be zero-filled, which gives an empty text and
// this group, whose value is 0.
constexpr FailureGroup Locked = FailureGroup::LockedFile;
constexpr FailureGroup File = FailureGroup::FileFailure;
// Some failures that concern files are in this group too, such as 54, 62 and 67: handleFailure
// ends the program on them instead of asking for names again.
constexpr FailureGroup Other = FailureGroup::Other;
}  // namespace

// 58 and 63 are file failures that no operation of the program raises.
const std::array<BuiltInMessage, ErrorMessageCount> BuiltInErrorMessages{{
    {"", Other},                               // 0: the handler is never entered with 0
    {"NEXT without FOR", Other},               // 1
    {"Syntax error", Other},                   // 2
    {"Return without GOSUB", Other},           // 3
    {"Out of data", Other},                    // 4
    {"Illegal function call ***", Other},      // 5
    {"Overflow", Other},                       // 6
    {"Out of memory", Other},                  // 7
    {"Undefined line", Other},                 // 8
    {"Subscript out of range", Other},         // 9
    {"Duplicate definition", Other},           // 10
    {"Division by zero", Other},               // 11
    {"Illegal direct", Other},                 // 12
    {"type mismatch", Other},                  // 13
    {"Out of string space", Other},            // 14
    {"String to long", Other},                 // 15
    {"String formula too complex", Other},     // 16
    {"Can't continue", Other},                 // 17
    {"Undefined user function", Other},        // 18
    {"No RESUME", Other},                      // 19
    {"Resume without error", Other},           // 20
    {"Unprintable error", Other},              // 21
    {"Missing operand", Other},                // 22
    {"Line buffer overflow", Other},           // 23
    {"Device timeout", Other},                 // 24
    {"Device fault", Other},                   // 25
    {"FOR without NEXT2", Other},              // 26
    {"Out of paper", Other},                   // 27
    {"Unprintable error", Other},              // 28
    {"WHILE without WEND", Other},             // 29
    {"WEND without WHILE", Other},             // 30
    {"Undefined user function", Other},        // 31
    {"Undefined user function", Other},        // 32
    {"Undefined user function", Other},        // 33
    {"Undefined user function", Other},        // 34
    {"Undefined user function", Other},        // 35
    {"Undefined user function", Other},        // 36
    {"Undefined user function", Other},        // 37
    {"Undefined user function", Other},        // 38
    {"Undefined user function", Other},        // 39
    {"Undefined user function", Other},        // 40
    {"Undefined user function", Other},        // 41
    {"Undefined user function", Other},        // 42
    {"Undefined user function", Other},        // 43
    {"Undefined user function", Other},        // 44
    {"Undefined user function", Other},        // 45
    {"Undefined user function", Other},        // 46
    {"Undefined user function", Other},        // 47
    {"Undefined user function", Other},        // 48
    {"Undefined user function", Other},        // 49
    {"Field overflow", Other},                 // 50
    {"Internal error", Other},                 // 51
    {"Bad file number", File},                 // 52
    {"File not found", File},                  // 53
    {"Bad file mode", Other},                  // 54
    {"File already open", File},               // 55
    {"Unprintable error", Other},              // 56
    {"Device I/O error", Other},               // 57
    {"File already exists", File},             // 58
    {"Undefined user function", Other},        // 59
    {"Undefined user function", Other},        // 60
    {"Disk full", File},                       // 61
    {"Input past end", Other},                 // 62
    {"Bad record number", File},               // 63
    {"Bad file name", File},                   // 64
    {"Unprintable error", Other},              // 65
    {"Direct statement in file", Other},       // 66
    {"To many files", Other},                  // 67
    {"Device Unavailable", Other},             // 68
    {"Communication buffer overflow", Other},  // 69
    {"Disk write protected", Locked},          // 70
    {"Disk not ready", File},                  // 71
    {"Disk media error", File},                // 72
    {"Not defined", Other},                    // 73
    {"Rename across disks", Other},            // 74
    {"Path/file access error", File},          // 75
    {"Path not Found", File},                  // 76
}};

void loadErrorMessages(ErrorMessageTable& table) {
  for (int i = 0; i < ErrorMessageCount; ++i) {
    const BuiltInMessage& entry = BuiltInErrorMessages[static_cast<std::size_t>(i)];
    // Text and group are replaced together, so a second load restores the built-in rows. Until the
    // first load each row has the default group Other.
    table[static_cast<std::size_t>(i)] = {textio::Text(entry.text), entry.group};
  }
}

const textio::Text& errorMessage(const ErrorMessageTable& table, textio::ErrorCode code) {
  // Static because the function returns a reference: an ordinary local would be gone before the
  // caller could print it.
  static const textio::Text unprintable("Unprintable error");
  // Zero is refused although row 0 exists, since its text is empty. With 77 rows, 76 passes and
  // gives "Path not Found", while 77 takes the fallback. The test has to come before the cast,
  // which would turn a negative code into a huge index.
  if (code < 1 || code >= ErrorMessageCount) return unprintable;
  return table[static_cast<std::size_t>(code)].text;
}

// handleFailure branches on the result: 53 gives FileFailure and leads to askAgain; 70 gives
// LockedFile and leads to one retry, then to askAgain if the same file is locked again.
FailureGroup failureGroup(const ErrorMessageTable& table, textio::ErrorCode code) {
  if (code < 1 || code >= ErrorMessageCount) return FailureGroup::Other;
  return table[static_cast<std::size_t>(code)].group;
}

}  // namespace app
