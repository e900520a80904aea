// The conventional flags of a command: "--help" (or "-h") and "--version" as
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

// The same on a Windows console: the Windows exit status of an interruption, and TRAXHELP.TXT
// in `programDirectory`, the folder of the executable (written with "\\").
std::string windowsConventionalText(ConventionalFlag flag, const std::string& programDirectory);

}  // namespace app
