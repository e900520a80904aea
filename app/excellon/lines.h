// The lines of a drill file: handed out without their line ends, counted, cut at a length; the
// start of a file kept to be read again by the station's translation; byte 26 as the modern
// reading sees it. Whatever the input, the reader holds no more than a line and that start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "textio/input_source.h"

namespace app::excellon {

// A line is kept up to this length; the rest of a longer one is dropped and the line is not
// converted.
constexpr std::size_t maxLineLength = 1024;
// The start of a file kept for the station's translation: room for blank lines and a header.
constexpr std::size_t maxRecordedLength = 64 * 1024;
// Bytes taken between two looks for an interruption, within one line as across short lines.
constexpr std::size_t interruptPollBytes = 64 * 1024;

// Hands out the lines of a drill file without their line ends (CR LF, LF or CR), counting them.
// A line that lies whole in the source's buffer is handed out as a view into it, valid until
// the next line is asked for. While recording, every byte taken is kept as well, so that it
// can be read again, up to maxRecordedLength. Byte 26 ends the file only where nothing but
// line ends (and more bytes 26) follow it; elsewhere it is a line of its own and the rest is
// read. An interruption from outside is looked for every interruptPollBytes.
class LineReader {
 public:
  LineReader(textio::InputSource& source, host::KeySource& keys);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Passes over a byte order mark at the start of the file; before the first line.
  void passByteOrderMark();
  // The next line into `line`; false at the end of the file.
  bool next(std::string_view& line);
  std::uint64_t number() const { return number_; }
  bool overlong() const { return overlong_; }

  // The file is not read again from its start: nothing else reads it, and a bare LF may come as
  // it stands (this reader takes it as a line end).
  void stopRecording() {
    source_.keepBareLineFeeds();
    recording_ = false;
    recorded_.clear();
    recorded_.shrink_to_fit();
  }
  // The bytes taken so far; false when they outgrew maxRecordedLength and were let go.
  bool recordedWhole() const { return !recordingCut_; }
  const std::string& recorded() const { return recorded_; }
  // Whether byte 26 ended the text of the source before this reader looked past it.
  bool sourceEndsAtByte26() const { return sourceEndsAtByte26_; }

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
  void skipLines(std::size_t length, std::uint64_t count) {
    source_.skipBuffered(length);
    number_ += count;
  }

 private:
  static bool endsRun(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }
  bool nextFromSource(std::string_view& line);
  bool nextSlowly(std::string& line);
  void lineEnd(int byte);
  bool endOfTextLine(std::string& line);
  bool onlyLineEndsFollow(std::int64_t& lineEnds);
  bool nextHeld(std::string_view& line);
  void hold(std::string_view line) { held_.push_back({std::string(line), number_, overlong_}); }
  void take(std::string& line, std::string_view bytes) {
    record(bytes);
    counted(bytes.size());
    const std::size_t room = maxLineLength - std::min(maxLineLength, line.size());
    if (bytes.size() > room) overlong_ = true;
    line.append(bytes.substr(0, room));
  }
  void recordByte(int byte) {
    const char c = static_cast<char>(byte);
    record(std::string_view(&c, 1));
  }
  void record(std::string_view bytes);
  // Every interruptPollBytes taken, an interruption from outside ends the program.
  void counted(std::size_t bytes) {
    sincePoll_ += bytes;
    if (sincePoll_ >= interruptPollBytes) poll();
  }
  void poll();

  textio::InputSource& source_;
  host::KeySource& keys_;
  std::uint64_t number_ = 0;
  std::int64_t numberShift_ = 0;   // what the lines around a byte 26 add, at the next line
  bool byte26SharesLine_ = false;  // a byte 26 right behind the bytes of a line
  std::size_t sincePoll_ = 0;
  bool overlong_ = false;
  bool recording_ = true;
  bool recordingCut_ = false;
  const bool sourceEndsAtByte26_;
  std::string recorded_;
  std::string spill_;   // a line that crosses the end of the buffer
  std::string prefix_;  // the first bytes of a byte order mark that was none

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
