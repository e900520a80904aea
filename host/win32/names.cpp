/*
 * Converts names between the program's bytes and UTF-16, and tests them for reserved devices.
 * ASCII bypasses the code page 437 table in both directions. holdsReservedDeviceName() cuts a full
 * name into components and hands them to isReservedDeviceName() until one matches.
 */
#include "host/win32/names.h"

#include <array>

#include "host/ascii.h"
#include "host/cp437.h"

namespace host::win32 {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

}  // namespace

std::wstring wideName(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (isSeparator(c)) {
      wide.push_back(L'\\');
    } else if (byte < 0x80) {
      wide.push_back(static_cast<wchar_t>(byte));  // ASCII as itself, never its glyph
    } else {
      wide.push_back(static_cast<wchar_t>(cp437::unicodeOf(byte)));
    }
  }
  return wide;
}

std::string narrowName(std::wstring_view wide) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto unit = static_cast<char32_t>(wide[i]);
    // Without this skip a surrogate pair would be handled as two units rather than one character.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
      ++i;  // the pair stands for one character beyond code page 437
      bytes.push_back('?');
      continue;
    }
    if (unit < 0x80) {
      bytes.push_back(static_cast<char>(unit));
      continue;
    }
    const auto byte = cp437::byteOf(unit);
    // A byte below 0x80 is refused here, so a glyph that shares its code with a control character
    // cannot put that control byte into a name.
    bytes.push_back(byte && *byte >= 0x80 ? static_cast<char>(*byte) : '?');
  }
  return bytes;
}

bool isReservedDeviceName(std::string_view component) {
  // Without a dot, find() gives npos and substr() takes the whole component.
  std::string base = upperCased(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  constexpr std::array<std::string_view, 4> Plain = {"CON", "NUL", "AUX", "PRN"};
  for (const std::string_view name : Plain) {
    if (base == name) return true;
  }
  // The length must be exactly 4, so "COM1" matches while "COM10" and "COM0" do not.
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
  return numbered && base[3] >= '1' && base[3] <= '9';
}

bool holdsReservedDeviceName(std::string_view fullName) {
  // Skips a drive prefix, so that "C:CON" is tested as "CON". In "C:\DIR\NUL.TXT" the components
  // tested are an empty one, "DIR" and "NUL.TXT"; the empty one matches no device.
  std::size_t start = fullName.size() >= 2 && fullName[1] == ':' ? 2 : 0;
  while (start <= fullName.size()) {
    std::size_t end = start;
    while (end < fullName.size() && !isSeparator(fullName[end])) ++end;
    if (isReservedDeviceName(fullName.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

std::wstring devicePath(DevicePort port) {
  switch (port) {
    case DevicePort::Com1:
      return L"\\\\.\\COM1";
    case DevicePort::Com2:
      return L"\\\\.\\COM2";
    case DevicePort::Lpt1:
      return L"\\\\.\\LPT1";
    case DevicePort::Lpt2:
      return L"\\\\.\\LPT2";
    case DevicePort::Lpt3:
      return L"\\\\.\\LPT3";
  }
  // Reached only by a value outside the five named ports.
  return L"";
}

}  // namespace host::win32
