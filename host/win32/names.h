// Names between the program and the host: code page 437 bytes inside, UTF-16 on the host; the
// device names Windows reserves; the device nodes behind the serial and printer words.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"

namespace host::win32 {

// Each byte as the UTF-16 unit of its glyph ("\x81" is U+00FC); "/" becomes "\".
std::wstring wideName(std::string_view bytes);

// The way back for names the host reports (the current directory): each character as its code
// page 437 byte, "?" for one without (a surrogate pair is one character).
std::string narrowName(std::wstring_view wide);

// Whether a component names a device Windows keeps for itself (CON, NUL, AUX, PRN, COM1-COM9,
// LPT1-LPT9), with any extension, in either case, blanks before the dot ignored: "con.txt" and
// "LPT1 .DRL" are devices, "CONS.TXT" is not.
bool isReservedDeviceName(std::string_view component);

// Whether any component of a full name ("C:\DIR\NAME.EXT") is such a device.
bool holdsReservedDeviceName(std::string_view fullName);

// The device node of a device word: "\\.\COM1", "\\.\LPT2".
std::wstring devicePath(DevicePort port);

}  // namespace host::win32
