#include "textio/error.h"

#include <string_view>

namespace textio {

std::uint32_t locationOf(const SourcePlace& where) {
  // FNV-1a over the file's base name keeps the value stable across build directories.
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) {
    hash = (hash ^ c) * 16777619u;
  }
  const std::uint32_t segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  const std::uint32_t offset = where.line & 0xFFFFu;
  return (segment << 16) | offset;
}

void raiseError(ErrorCode code, const char* file, unsigned line) {
  throw RuntimeError(code, locationOf(SourcePlace{file, line}));
}

}  // namespace textio
