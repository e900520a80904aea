// The lines of a drill file: handed out without their line ends, counted, cut at a length; the
// start of a file kept to be read again by the station's translation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/input_source.h"

namespace app::excellon {

// A line is kept up to this length; the rest of a longer one is dropped and the line is not
// converted.
constexpr std::size_t maxLineLength = 1024;

// Hands out the lines of a drill file without their line ends (CR LF, LF or CR), counting them.
// A line that lies whole in the source's buffer is handed out as a view into it, valid until
// the next line is asked for. While recording, every byte taken is kept as well, so that it
// can be read again.
class LineReader {
 public:
  explicit LineReader(textio::InputSource& source) : source_(source) {}

  // The next line into `line`; false at the end of the file.
  bool next(std::string_view& line);
  std::uint64_t number() const { return number_; }
  bool overlong() const { return overlong_; }

  void stopRecording() {
    recording_ = false;
    recorded_.clear();
    recorded_.shrink_to_fit();
  }
  const std::string& recorded() const { return recorded_; }

  // Looking ahead: `current` (the line last handed out) and every line handed out after it are
  // held, until rewind() hands them out once more, in order, before the lines that follow.
  void lookAhead(std::string_view current);
  void rewind();

  // The bytes waiting in the source's buffer, and a line of them taken with its line end, for
  // a reading in place; only after recording stopped, and none while held lines are handed out.
  std::string_view waiting() const { return replaying_ ? std::string_view() : source_.buffered(); }
  void skipLine(std::size_t length) {
    source_.skipBuffered(length);
    ++number_;
  }

 private:
  static bool endsRun(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }
  bool nextFromSource(std::string_view& line);
  bool nextSlowly(std::string& line);
  bool nextHeld(std::string_view& line);
  void hold(std::string_view line) { held_.push_back({std::string(line), number_, overlong_}); }
  void take(std::string& line, std::string_view bytes) {
    if (recording_) recorded_.append(bytes);
    const std::size_t room = maxLineLength - std::min(maxLineLength, line.size());
    if (bytes.size() > room) overlong_ = true;
    line.append(bytes.substr(0, room));
  }
  void recordByte(int byte) {
    if (recording_) recorded_.push_back(static_cast<char>(byte));
  }

  textio::InputSource& source_;
  std::uint64_t number_ = 0;
  bool overlong_ = false;
  bool recording_ = true;
  std::string recorded_;
  std::string spill_;  // a line that crosses the end of the buffer

  struct HeldLine {
    std::string text;
    std::uint64_t number;
    bool overlong;
  };
  std::vector<HeldLine> held_;
  bool holding_ = false;
  bool replaying_ = false;
  std::size_t nextHeld_ = 0;
  std::uint64_t sourceNumber_ = 0;  // the source's count while held lines are handed out
};

// Gives the recorded start of a file again and then the rest of it.
class ReplaySource : public textio::ByteSource {
 public:
  ReplaySource(std::string_view start, textio::InputSource& rest) : start_(start), rest_(rest) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override;

 private:
  std::string_view start_;
  textio::InputSource& rest_;
};

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text);

// The words of a line without its blanks, in upper case.
void squeeze(std::string_view line, std::string& out);

}  // namespace app::excellon
