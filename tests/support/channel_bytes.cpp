/*
 * Drains a source, feeds a sink, builds test bytes and turns a failed channel open into a plain
 * error number.
 */
#include "tests/support/channel_bytes.h"

#include <cstdint>

#include "tests/support/errors.h"

namespace support {

std::string readAll(textio::InputSource& source) {
  std::string bytes;
  // The value stays an int until it has been compared with End, and only then narrows to char.
  for (int b = source.nextByte(); b != textio::InputSource::End; b = source.nextByte()) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

void writeAll(textio::OutputSink& sink, std::string_view bytes) {
  // Going through uint8_t passes bytes from 0x80 up as 128 to 255 even where char is signed.
  for (char c : bytes) sink.writeChar(static_cast<std::uint8_t>(c));
}

std::string pattern(std::size_t size) {
  std::string bytes;
  // Index 25 gives 'z' and 26 wraps to 'a', so pattern(28) ends in "zab".
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  return bytes;
}

int openError(textio::ChannelTable& table, const std::string& name, int channel,
              textio::ChannelMode mode) {
  return errorOf(
      [&] { table.openChannel(textio::Text(name), static_cast<std::int16_t>(channel), mode); });
}

}  // namespace support
