/*
 * Sends bytes to the output stream and keeps a column count in step with them: putBytes splits its
 * input at line ends and hands each one to putChar, while writeRaw leaves the count alone.
 */
#include "textio/stream_output.h"

#include <algorithm>

#include "textio/control_bytes.h"

namespace textio {

void StreamOutput::putChar(std::uint8_t byte) {
  if (byte == control::LineFeed || byte == control::CarriageReturn) {
    output_.write("\r\n");
    column_ = 1;
    return;
  }
  const char c = static_cast<char>(byte);
  output_.write(std::string_view(&c, 1));
  advanceColumn(byte);
}

void StreamOutput::putBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    // npos is the largest size_t, so min picks the nearer line end and yields npos only when
    // neither byte is left.
    const std::size_t end = std::min(bytes.find('\n'), bytes.find('\r'));
    const std::string_view run = bytes.substr(0, end);
    if (!run.empty()) output_.write(run);
    for (char c : run) advanceColumn(static_cast<std::uint8_t>(c));
    if (end == std::string_view::npos) break;
    putChar(static_cast<std::uint8_t>(bytes[end]));
    bytes.remove_prefix(end + 1);
  }
}

void StreamOutput::writeRaw(std::string_view bytes) {
  output_.write(bytes);
  output_.flush();
}

void StreamOutput::advanceColumn(std::uint8_t byte) {
  switch (byte) {
    case control::LineFeed:
    case control::Home:
    case control::FormFeed:
    case control::CarriageReturn:
      column_ = 1;
      break;
    case control::Tab:
      // Columns 1 to 8 move to 9, columns 9 to 16 to 17.
      column_ = ((column_ - 1) / 8 + 1) * 8 + 1;
      break;
    default:
      ++column_;
  }
}

}  // namespace textio
