// The converter's own failure messages (English), indexed by error number, each with the
// group that decides how the recovery goes on after it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "textio/error.h"
#include "textio/text.h"

namespace app {

inline constexpr int ErrorMessageCount = 77;  // entries 0 to 76; 0 is never shown

// How the recovery goes on: a locked file is opened again at once, after a file failure the
// names are asked again, anything else ends the program.
enum class FailureGroup : std::uint8_t { LockedFile, FileFailure, Other };

struct ErrorMessage {
  textio::Text text;
  FailureGroup group = FailureGroup::Other;
};
using ErrorMessageTable = std::array<ErrorMessage, ErrorMessageCount>;

struct BuiltInMessage {
  std::string_view text;
  FailureGroup group;
};
// The built-in texts, letter for letter, and their groups, in index order.
extern const std::array<BuiltInMessage, ErrorMessageCount> BuiltInErrorMessages;

// Loads the table: a plain copy of the built-in entries in index order.
void loadErrorMessages(ErrorMessageTable& table);

// The message for a failure number; numbers without an entry (0, negative, above 76) give
// "Unprintable error".
const textio::Text& errorMessage(const ErrorMessageTable& table, textio::ErrorCode code);
// The group of a failure number; numbers without an entry are FailureGroup::Other.
FailureGroup failureGroup(const ErrorMessageTable& table, textio::ErrorCode code);

}  // namespace app
