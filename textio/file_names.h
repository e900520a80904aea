// File names as the user gives them: device words, and the normalized name (drive, current
// directory, upper case, short 8.3 components) under which a disk file is opened and compared.
#pragma once

#include <cstdint>
#include <optional>

#include "textio/text.h"

namespace host {
class FileSystem;
}

namespace textio {

enum class DeviceWord : std::uint8_t {
  Keyboard,  // KYBD:
  Screen,    // SCRN:
  Console,   // CONS:
  Com1,
  Com2,
  Lpt1,
  Lpt2,
  Lpt3,
  Pipe,
};

// The device a name stands for: at least 5 characters, the 5th a ":" and the first four, in
// either case, a device word; what follows the colon is left to the device. Any other name,
// a device word without its colon included, is a disk name.
std::optional<DeviceWord> deviceWordOf(const Text& name);

// The normalized name of a disk name, e.g. «board.drl» with current directory \PCB on drive C:
// gives «C:\PCB\BOARD.DRL»: at most 129 characters, not counting the current directory it
// begins with (a host name of the long rule has no limit here). Raises 64 for a name the rules
// refuse, 68 when the current directory of the drive cannot be found, and a device-level failure
// met while looking it up.
Text normalizeFileName(const Text& name, host::FileSystem& files);

// Which names a disk name may hold: short 8.3 components, cut to fit («CONTROLLERS» ->
// «CONTROLL.ERS»), or host names taken whole («BOARD-PTH.DRL», «A.B.DRL»).
enum class NameRule : std::uint8_t { ShortNames, LongNames };
Text normalizeFileName(const Text& name, host::FileSystem& files, NameRule rule);

inline constexpr std::size_t MaxFullNameLength = 129;

}  // namespace textio
