// The input layout that the conversion fuzz targets share: the first byte holds the options, the
// rest is the rack up to the first byte 0, then the drill file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

struct RackAndDrill {
  std::uint8_t options;
  std::string_view rack;
  std::string_view drill;  // empty when no byte 0 follows the rack
};

// `size` must not be 0.
inline RackAndDrill splitInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = input.find('\0');
  return {data[0], input.substr(0, split),
          split == std::string_view::npos ? std::string_view() : input.substr(split + 1)};
}

}  // namespace fuzz
