/*
 * Drives a program inside a private tmux server and turns its screen into cells that tests can
 * query. Each command goes through TmuxSession::tmux, which names the session's own socket. A
 * capture runs from capture-pane into the Screen constructor, where applySgr keeps the current
 * style and each glyph is stored with a copy of it. Lookups then work on those cells, so escape
 * sequences never get in the way of a text match. Keys are sent without waiting for their effect,
 * so follow them with waitForText before checking the screen.
 */
#include "tests/e2e/tmux_session.h"

#include <cstdlib>
#include <string_view>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Applies one SGR parameter list ("30;47", "0", "") to the style.
void applySgr(std::string_view params, CellStyle& style) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      // An empty parameter counts as 0, so "" gives the single value 0 and resets the style, and
      // "1;" sets bold and then resets it.
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : 0);
  for (size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0)
      style = CellStyle{};
    else if (v == 1)
      style.bold = true;
    else if (v == 5)
      style.blink = true;
    else if (v == 7)
      style.reverse = true;
    else if (v == 22)
      style.bold = false;
    else if (v == 25)
      style.blink = false;
    else if (v == 27)
      style.reverse = false;
    else if (v >= 30 && v <= 37)
      style.fg = v - 30;
    else if (v == 39)
      style.fg = -1;
    else if (v >= 40 && v <= 47)
      style.bg = v - 40;
    else if (v == 49)
      style.bg = -1;
    else if (v >= 90 && v <= 97)
      style.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107)
      style.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? style.fg : style.bg) = values[i + 2];
      // Skips the operands, which would otherwise be read as codes of their own: in "38;5;12" the
      // 5 would switch on blink.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
      i += 4;  // a true colour is none of the palette's
    }
  }
}

// A stray continuation byte gives 1, so the caller always moves forward.
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// The style is carried across line feeds, because a colour set in one row holds until a later
// sequence changes it.
Screen::Screen(std::string_view captured) {
  CellStyle style;
  cells_.emplace_back();
  for (size_t i = 0; i < captured.size();) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      cells_.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      // The sequence ends at its first byte from 0x40 to 0x7e. Only 'm' changes the style; others
      // are dropped. Without a final byte, end reaches the size and the loop stops.
      size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7e)) ++end;
      if (end < captured.size() && captured[end] == 'm')
        applySgr(captured.substr(i + 2, end - i - 2), style);
      i = end + 1;
    } else {
      // A character cut off at the end of the capture keeps just the bytes that are there.
      size_t n = std::min(utf8Length(c), captured.size() - i);
      cells_.back().push_back({std::string(captured.substr(i, n)), style});
      i += n;
    }
  }
  // An empty capture therefore has no rows, while blank rows before the last LF stay and keep the
  // row numbers right.
  if (cells_.back().empty()) cells_.pop_back();  // the LF after the last row
}

std::string Screen::row(int r) const {
  std::string text;
  if (r < 0 || r >= rows()) return text;
  for (const Cell& cell : cells_[r]) text += cell.glyph;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The second number is a cell index, not a byte offset: after "ü" the next glyph is at column 1.
// Text that runs over a row's end is not found.
std::optional<std::pair<int, int>> Screen::find(std::string_view text) const {
  for (int r = 0; r < rows(); ++r) {
    const auto& line = cells_[r];
    for (size_t c = 0; c < line.size(); ++c) {
      std::string joined;
      for (size_t k = c; k < line.size() && joined.size() < text.size(); ++k)
        joined += line[k].glyph;
      if (joined.starts_with(text)) return std::pair{r, static_cast<int>(c)};
    }
  }
  return std::nullopt;
}

std::optional<CellStyle> Screen::styleOf(std::string_view text) const {
  auto at = find(text);
  if (!at) return std::nullopt;
  const auto& line = cells_[at->first];
  CellStyle first = line[at->second].style;
  size_t covered = 0;
  for (size_t c = at->second; c < line.size() && covered < text.size(); ++c) {
    if (!(line[c].style == first)) return std::nullopt;
    // Counted in bytes like text.size(), so a two-byte glyph covers two.
    covered += line[c].glyph.size();
  }
  return first;
}

std::string Screen::dump() const {
  std::string text;
  for (int r = 0; r < rows(); ++r) text += std::to_string(r + 1) + "|" + row(r) + "\n";
  return text;
}

std::optional<std::string> tmuxMissing() {
  RunResult version = runCommand({"tmux", "-V"});
  if (version.describe() != "exit 0")
    return "tmux is not installed or does not run (" + version.describe() +
           "); the terminal tests need it";
  return std::nullopt;
}

bool tmuxTestsMaySkip() {
  const char* allowed = std::getenv("TRAX_SKIP_TMUX_TESTS");
  return allowed != nullptr && std::string_view(allowed) == "1";
}

TmuxSession::TmuxSession(const std::filesystem::path& directory, const std::string& command)
    : socket_((directory / "tmux.sock").string()) {
  // The status line off before the pane exists, so that the pane has all 25 rows from its start.
  std::filesystem::path config = directory / "tmux.conf";
  writeFile(config, "set -g status off\nset -g history-limit 0\n");
  // With -d the command returns at once instead of attaching, so success means that the session
  // was created, not that the program has drawn anything.
  RunResult start =
      runCommand({"tmux", "-u", "-S", socket_, "-f", config.string(), "new-session", "-d", "-x",
                  "80", "-y", "25", "-s", "t", "-e", "LC_ALL=C.UTF-8", command});
  started_ = start.describe() == "exit 0";
  if (!started_) startError_ = "tmux new-session: " + start.describe() + " " + start.err;
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
}

// Element 0 is the standard output, element 1 the exit description. Callers that take only element
// 0 do not notice a failed command.
std::vector<std::string> TmuxSession::tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv{"tmux", "-u", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult run = runCommand(argv);
  return {run.out, run.describe()};
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"send-keys", "-t", "t"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

// With -l tmux takes the text literally, so "Enter" is typed as five letters and not as the key.
void TmuxSession::typeText(std::string_view text) {
  tmux({"send-keys", "-t", "t", "-l", std::string(text)});
}

Screen TmuxSession::capture() {
  return Screen(tmux({"capture-pane", "-p", "-e", "-t", "t"})[0]);
}

bool TmuxSession::waitForText(std::string_view text, Screen* last,
                              std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  for (;;) {
    Screen screen = capture();
    // Searched before the deadline is checked, so even a limit of zero looks at the screen once.
    bool found = screen.contains(text);
    if (last != nullptr) *last = screen;
    if (found) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::paneFormat(std::string_view format) {
  std::string out = tmux({"display-message", "-p", "-t", "t", std::string(format)})[0];
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Existence is the only condition; the writer may not have finished the file yet.
bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace e2e
