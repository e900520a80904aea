// The conventional flags of a command on a POSIX host: "--help" (or "-h") and "--version" as
// the only argument print a short text and end; the program itself does not start.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class ConventionalFlag { Help, Version };

// The flag the command line consists of, or none (any other command line runs the program).
std::optional<ConventionalFlag> conventionalFlagOf(int argc, const char* const* argv);

// What the flag prints, in code page 437 with LF line ends; `docDirectory` is where
// TRAXHELP.TXT is installed.
std::string conventionalText(ConventionalFlag flag, const std::string& docDirectory);

}  // namespace app
