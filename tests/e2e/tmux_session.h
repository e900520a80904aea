// A detached tmux session of 80 x 25 cells as the real terminal of an end-to-end test: keys are
// sent with send-keys, the screen is read back with capture-pane, every wait is bounded.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/process_runner.h"

namespace e2e {

// The colours of one screen cell as SGR parameters set them: -1 is the terminal's default,
// 0 to 15 the 16-colour palette (90-97 and 100-107 give 8 to 15).
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const CellStyle&) const = default;
};

struct Cell {
  std::string glyph;  // one character in UTF-8
  CellStyle style;
};

// The screen as capture-pane -e shows it, decoded into cells.
class Screen {
 public:
  Screen() = default;
  explicit Screen(std::string_view captured);
  // Row r (0-based) as text, trailing blanks removed.
  std::string row(int r) const;
  int rows() const { return static_cast<int>(cells_.size()); }
  // The first position of `text` on the screen, or nothing.
  std::optional<std::pair<int, int>> find(std::string_view text) const;
  // The style of every cell of the first occurrence of `text`, or nothing when it is not there
  // or its cells differ in style.
  std::optional<CellStyle> styleOf(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }
  // All rows joined with LF: for assertion messages.
  std::string dump() const;

 private:
  std::vector<std::vector<Cell>> cells_;
};

// Why a terminal test cannot run here, or nothing when it can.
std::optional<std::string> tmuxMissing();
// Whether the environment allows the terminal tests to be skipped without tmux
// (TRAX_SKIP_TMUX_TESTS=1); CI never sets it.
bool tmuxTestsMaySkip();

class TmuxSession {
 public:
  // Starts `command` (run by /bin/sh) in a new detached session of 80 x 25 cells; the server's
  // socket lives in `directory`.
  TmuxSession(const std::filesystem::path& directory, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  const std::string& startError() const { return startError_; }
  // tmux key names ("Enter", "BSpace", "Home", "IC", "Left", "C-c") or, with literal, text.
  void sendKeys(const std::vector<std::string>& keys);
  void typeText(std::string_view text);
  // The screen now, with colours.
  Screen capture();
  // Polls the screen until it contains `text`; the last screen seen is returned either way.
  bool waitForText(std::string_view text, Screen* last = nullptr,
                   std::chrono::milliseconds limit = RunLimit);
  // Gives the window a new size, as a user who drags its corner does (SIGWINCH follows).
  void resize(int columns, int rows);
  // A tmux format of the pane, e.g. "#{scroll_region_upper},#{scroll_region_lower}".
  std::string paneFormat(std::string_view format);

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;

  std::string socket_;
  bool started_ = false;
  std::string startError_;
};

// Waits until `path` exists; false when the limit passes.
bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit = RunLimit);

}  // namespace e2e
