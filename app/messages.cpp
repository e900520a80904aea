#include "app/messages.h"

namespace app {

const std::array<std::string_view, ErrorMessageCount> BuiltInErrorMessages{
    "",                               // 0: the handler is never entered with 0
    "NEXT without FOR",               // 1
    "Syntax error",                   // 2
    "Return without GOSUB",           // 3
    "Out of data",                    // 4
    "Illegal function call ***",      // 5
    "Overflow",                       // 6
    "Out of memory",                  // 7
    "Undefined line",                 // 8
    "Subscript out of range",         // 9
    "Duplicate definition",           // 10
    "Division by zero",               // 11
    "Illegal direct",                 // 12
    "type mismatch",                  // 13
    "Out of string space",            // 14
    "String to long",                 // 15
    "String formula too complex",     // 16
    "Can't continue",                 // 17
    "Undefined user function",        // 18
    "No RESUME",                      // 19
    "Resume without error",           // 20
    "Unprintable error",              // 21
    "Missing operand",                // 22
    "Line buffer overflow",           // 23
    "Device timeout",                 // 24
    "Device fault",                   // 25
    "FOR without NEXT2",              // 26
    "Out of paper",                   // 27
    "Unprintable error",              // 28
    "WHILE without WEND",             // 29
    "WEND without WHILE",             // 30
    "Undefined user function",        // 31
    "Undefined user function",        // 32
    "Undefined user function",        // 33
    "Undefined user function",        // 34
    "Undefined user function",        // 35
    "Undefined user function",        // 36
    "Undefined user function",        // 37
    "Undefined user function",        // 38
    "Undefined user function",        // 39
    "Undefined user function",        // 40
    "Undefined user function",        // 41
    "Undefined user function",        // 42
    "Undefined user function",        // 43
    "Undefined user function",        // 44
    "Undefined user function",        // 45
    "Undefined user function",        // 46
    "Undefined user function",        // 47
    "Undefined user function",        // 48
    "Undefined user function",        // 49
    "Field overflow",                 // 50
    "Internal error",                 // 51
    "Bad file number",                // 52
    "File not found",                 // 53
    "Bad file mode",                  // 54
    "File already open",              // 55
    "Unprintable error",              // 56
    "Device I/O error",               // 57
    "File already exists",            // 58
    "Undefined user function",        // 59
    "Undefined user function",        // 60
    "Disk full",                      // 61
    "Input past end",                 // 62
    "Bad record number",              // 63
    "Bad file name",                  // 64
    "Unprintable error",              // 65
    "Direct statement in file",       // 66
    "To many files",                  // 67
    "Device Unavailable",             // 68
    "Communication buffer overflow",  // 69
    "Disk write protected",           // 70
    "Disk not ready",                 // 71
    "Disk media error",               // 72
    "Not defined",                    // 73
    "Rename across disks",            // 74
    "Path/file access error",         // 75
    "Path not Found",                 // 76
};

void loadErrorMessages(ErrorMessageTable& table) {
  for (int i = 0; i < ErrorMessageCount; ++i) {
    table[static_cast<std::size_t>(i)] =
        textio::Text(BuiltInErrorMessages[static_cast<std::size_t>(i)]);
  }
}

const textio::Text& errorMessage(const ErrorMessageTable& table, textio::ErrorCode code) {
  static const textio::Text unprintable("Unprintable error");
  if (code < 1 || code >= ErrorMessageCount) return unprintable;
  return table[static_cast<std::size_t>(code)];
}

}  // namespace app
