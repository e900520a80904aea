/*
 * Collects written bytes in memory while following the column, and builds the console setup and
 * line-ended text that tests compare.
 */
#include "tests/support/memory_sink.h"

namespace support {

void MemorySink::writeChar(std::uint8_t byte) {
  bytes_.push_back(static_cast<char>(byte));
  if (byte == 13) {
    column_ = 0;
  } else if (byte >= 32) {
    // The column wraps from 255 to 0; byte 10 leaves it unchanged.
    column_ = (column_ + 1) & 0xFF;
  }
}

void MemorySink::lineEnd() {
  writeChar(13);
  writeChar(10);
}

textio::ConsoleSetup streamConsole(MemoryStream& out) {
  textio::ConsoleSetup setup;
  setup.outputStream = true;
  setup.inputStream = true;
  setup.output = &out;
  return setup;
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

}  // namespace support
