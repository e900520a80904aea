#include "app/excellon/lines.h"

#include "textio/text.h"
#include "textio/trap.h"

namespace app::excellon {

LineReader::LineReader(textio::InputSource& source, host::KeySource& keys)
    : source_(source), keys_(keys), sourceEndsAtByte26_(source.endOfTextEnds()) {
  // Whether byte 26 ends the file is decided here, by what follows it.
  source_.setEndOfTextEnds(false);
}

LineReader::~LineReader() {
  source_.setEndOfTextEnds(sourceEndsAtByte26_);
}

// The mark's first bytes, where the file goes on otherwise, stay the start of the first line.
void LineReader::passByteOrderMark() {
  for (const char expected : std::string_view("\xEF\xBB\xBF")) {
    const int byte = source_.nextByte();
    if (byte == textio::InputSource::End) break;
    if (byte != static_cast<unsigned char>(expected)) {
      source_.pushBack();
      break;
    }
    prefix_.push_back(expected);
  }
  if (prefix_.size() == 3) prefix_.clear();
}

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
  if (numberShift_ != 0) {
    number_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(number_) + numberShift_);
    numberShift_ = 0;
  }
  const std::string_view run = source_.buffered();
  std::size_t n = 0;
  while (n < run.size() && !endsRun(run[n])) ++n;
  // The plain case: the line and its whole line end are in the buffer.
  if (!recording_ && n + 1 < run.size() && n <= maxLineLength && run[n] != '\x1a') {
    const std::size_t ending = run[n] == '\r' && run[n + 1] == '\n' ? 2 : 1;
    line = run.substr(0, n);
    source_.skipBuffered(n + ending);
    ++number_;
    counted(n + ending);
    return true;
  }
  spill_.clear();
  const bool found = nextSlowly(spill_);
  line = spill_;
  return found;
}

bool LineReader::nextSlowly(std::string& line) {
  bool any = !prefix_.empty();
  take(line, prefix_);
  prefix_.clear();
  for (;;) {
    // The run of ordinary bytes waiting in the buffer is taken at once; a line end and byte 26
    // are looked at one by one.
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
      if (!any) return false;
      ++number_;
      return true;
    }
    if (byte == '\r' || byte == '\n') {
      lineEnd(byte);
      return true;
    }
    if (byte == '\x1a') {
      if (any) {
        // The line before the byte ends here; the byte is looked at with the next line.
        source_.pushBack();
        ++number_;
        byte26SharesLine_ = true;
        return true;
      }
      return endOfTextLine(line);
    }
    const char c = static_cast<char>(byte);
    take(line, std::string_view(&c, 1));
    any = true;
  }
}

void LineReader::lineEnd(int byte) {
  recordByte(byte);
  counted(1);
  if (byte == '\r') {
    const int following = source_.nextByte();
    if (following == '\n') {
      recordByte(following);
    } else if (following != textio::InputSource::End) {
      source_.pushBack();
    }
  }
  ++number_;
}

// Byte 26, taken: the end of the file where nothing but line ends and bytes 26 follow it, else
// a line of its own, numbered as an editor shows it (on the line of the bytes before it, if
// any; the bytes after it on its line, if no line end follows it).
bool LineReader::endOfTextLine(std::string& line) {
  const char byte26 = '\x1a';
  recordByte(byte26);
  counted(1);
  std::int64_t lineEnds = 0;
  if (onlyLineEndsFollow(lineEnds)) return false;
  line.assign(1, byte26);
  if (!byte26SharesLine_) ++number_;
  byte26SharesLine_ = false;
  numberShift_ = lineEnds - 1;
  return true;
}

// The line ends (CR LF, LF or CR) and bytes 26 behind a byte 26, taken and counted; true when
// the file ends behind them.
bool LineReader::onlyLineEndsFollow(std::int64_t& lineEnds) {
  bool afterCr = false;
  for (;;) {
    const int byte = source_.nextByte();
    if (byte == textio::InputSource::End) return true;
    if (byte != '\r' && byte != '\n' && byte != '\x1a') {
      source_.pushBack();
      return false;
    }
    recordByte(byte);
    counted(1);
    if (byte == '\r' || (byte == '\n' && !afterCr)) ++lineEnds;
    afterCr = byte == '\r';
  }
}

void LineReader::record(std::string_view bytes) {
  if (!recording_) return;
  if (recorded_.size() + bytes.size() > maxRecordedLength) {
    stopRecording();
    recordingCut_ = true;
    return;
  }
  recorded_.append(bytes);
}

void LineReader::poll() {
  sincePoll_ = 0;
  if (keys_.interruptPending()) textio::interruptProgram();
}

std::size_t ReplaySource::read(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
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
