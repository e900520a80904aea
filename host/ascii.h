// The one ASCII case fold: a to z become A to Z, every other byte (the letters above 127
// included) stays as it is. Shared by every host and by the text services.
#pragma once

#include <cstdint>

namespace host {

constexpr std::uint8_t upperAscii(std::uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

constexpr char upperAscii(char c) {
  return static_cast<char>(upperAscii(static_cast<std::uint8_t>(c)));
}

}  // namespace host
