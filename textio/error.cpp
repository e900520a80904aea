#include "textio/error.h"

#include <string_view>

namespace textio {

std::uint32_t locationOf(const std::source_location& where) {
  // FNV-1a over the file's base name keeps the value stable across build directories.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) {
    hash = (hash ^ c) * 16777619u;
  }
  const std::uint32_t segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  const std::uint32_t offset = where.line() & 0xFFFFu;
  return (segment << 16) | offset;
}

void raiseError(ErrorCode code, std::source_location where) {
  throw RuntimeError(code, locationOf(where));
}

}  // namespace textio
