// The converter's own failure messages (English), indexed by error number.
#pragma once

#include <array>
#include <string_view>

#include "textio/error.h"
#include "textio/text.h"

namespace app {

inline constexpr int ErrorMessageCount = 77;  // entries 0 to 76; 0 is never shown
using ErrorMessageTable = std::array<textio::Text, ErrorMessageCount>;

// The built-in texts, letter for letter, in index order.
extern const std::array<std::string_view, ErrorMessageCount> BuiltInErrorMessages;

// Loads the table: a plain copy of the built-in texts in index order.
void loadErrorMessages(ErrorMessageTable& table);

// The message for a failure number; numbers without an entry (0, negative, above 76) give
// "Unprintable error".
const textio::Text& errorMessage(const ErrorMessageTable& table, textio::ErrorCode code);

}  // namespace app
