/*
 * Hands out lines from one of two places: the source, or the held lines after lookAhead and
 * rewind. A source line is returned in place when it lies whole in the buffer and nothing is being
 * recorded; otherwise it is assembled in spill_. ReplaySource joins recorded bytes and the unread
 * rest into one stream for a second reading.
 */
#include "app/excellon/lines.h"

#include "textio/text.h"

namespace app::excellon {

bool LineReader::next(std::string_view& line) {
  if (replaying_) return nextHeld(line);
  const bool found = nextFromSource(line);
  if (found && holding_) hold(line);
  return found;
}

void LineReader::lookAhead(std::string_view current) {
  held_.clear();
  hold(current);
  holding_ = true;
}

void LineReader::rewind() {
  // Holding ends here, so that the lines read from the source after the replay are not held too.
  holding_ = false;
  replaying_ = true;
  nextHeld_ = 0;
  sourceNumber_ = number_;
}

bool LineReader::nextHeld(std::string_view& line) {
  if (nextHeld_ == held_.size()) {
    // The held lines are through: the source's lines follow, read in place again.
    replaying_ = false;
    held_.clear();
    held_.shrink_to_fit();
    number_ = sourceNumber_;
    return next(line);
  }
  const HeldLine& held = held_[nextHeld_++];
  line = held.text;
  number_ = held.number;
  overlong_ = held.overlong;
  return true;
}

bool LineReader::nextFromSource(std::string_view& line) {
  overlong_ = false;
  const std::string_view run = source_.buffered();
  // The byte after the line end must be visible as well: a CR in the buffer's last place may have
  // its LF in the next block, and nextSlowly settles that.
  std::size_t n = 0;
  while (n < run.size() && !endsRun(run[n])) ++n;
  // The plain case: the line and its whole line end are in the buffer.
  if (!recording_ && n + 1 < run.size() && n <= maxLineLength && run[n] != '\x1a') {
    const std::size_t ending = run[n] == '\r' && run[n + 1] == '\n' ? 2 : 1;
    line = run.substr(0, n);
    source_.skipBuffered(n + ending);
    ++number_;
    return true;
  }
  spill_.clear();
  const bool found = nextSlowly(spill_);
  line = spill_;
  return found;
}

bool LineReader::nextSlowly(std::string& line) {
  bool any = false;
  for (;;) {
    // The run of ordinary bytes waiting in the buffer is taken at once; a line end and byte 26
    // go through nextByte, which knows whether byte 26 ends the file.
    const std::string_view run = source_.buffered();
    std::size_t n = 0;
    while (n < run.size() && !endsRun(run[n])) ++n;
    if (n > 0) {
      take(line, run.substr(0, n));
      source_.skipBuffered(n);
      any = true;
    }
    const int byte = source_.nextByte();
    if (byte == textio::InputSource::End) {
      // A last line without a line end still counts, whereas the end right after a line end gives
      // no extra empty line.
      if (!any) return false;
      ++number_;
      return true;
    }
    if (byte == '\r' || byte == '\n') {
      recordByte(byte);
      if (byte == '\r') {
        // An LF here belongs to the CR; another byte opens the next line and goes back, unrecorded
        // until it is taken there.
        const int following = source_.nextByte();
        if (following == '\n') {
          recordByte(following);
        } else if (following != textio::InputSource::End) {
          source_.pushBack();
        }
      }
      ++number_;
      return true;
    }
    const char c = static_cast<char>(byte);
    take(line, std::string_view(&c, 1));
    any = true;
  }
}

std::size_t ReplaySource::read(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  // start_ is only a view, so the recorded bytes must stay in place until they are read. The count
  // falls short of size only when the rest has ended.
  while (filled < size && !start_.empty()) {
    buffer[filled++] = static_cast<std::uint8_t>(start_.front());
    start_.remove_prefix(1);
  }
  while (filled < size) {
    const int byte = rest_.nextByte();
    if (byte == textio::InputSource::End) break;
    buffer[filled++] = static_cast<std::uint8_t>(byte);
  }
  return filled;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

void squeeze(std::string_view line, std::string& out) {
  out.clear();
  for (char c : line) {
    if (!isBlank(c)) out.push_back(textio::upperAscii(c));
  }
}

}  // namespace app::excellon
