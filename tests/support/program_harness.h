// The whole program run in-process: a fresh temporary directory as the current directory of
// drive C:, a scripted keyboard, the console model as the screen (display optional) and the
// standard output captured.
//
//   support::ProgramHarness h;
//   h.writeFile("RACK.DRL", "T01 0.80\r\n");
//   h.writeFile("BOARD.DRL", "%\r\nT01\r\nX1Y2\r\nM30\r\n");
//   support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
//   EXPECT_EQ(run.exitStatus, 0);
//   EXPECT_EQ(h.readFile("BOARD.SCR"), ...);
//
// By default both standard input and output are streams: `output` holds the console
// transcript byte for byte (lines ended by 13 10). With `screen` set, both are the console:
// the screen model is kept in `rows` and `attributes`, and `output` holds only what goes to
// standard output directly (the fatal report, the key prompt).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tracking_files.h"

namespace support {

struct ProgramInput {
  static constexpr int MaxAnswers = 20;
  std::string commandLine{};
  std::vector<KeyScript> keys{};  // then EndOfInput for ever
  // Instead of `keys`: each time a key is wanted and none is left, the answer to type next,
  // chosen from the standard output so far (streams only); none ends the input. At most
  // MaxAnswers answers are asked for.
  std::function<std::optional<std::string>(const std::string& output)> answer{};
  bool screen = false;
  int rows = 25;                  // screen geometry; a tall screen keeps all history
  bool interruptPending = false;  // an interruption from outside waits from the start
  // Between the program and the host's files (FaultyFiles, or a TrackingFiles to look at what
  // was opened); the harness wraps it around the host's file system. A plain TrackingFiles
  // when none is given.
  TrackingFiles* files = nullptr;
  // The host's file system beneath; the real one of this host when none is given.
  HostFilesMaker hostFiles{};
};

struct ProgramRun {
  int exitStatus = -1;
  std::string output;                   // standard output
  std::string notice;                   // the line for standard error after the end, if any
  std::vector<std::string> rows;        // screen rows 1..rows, all columns (screen mode)
  std::vector<std::string> attributes;  // the attribute byte of every cell, row by row
  std::vector<std::string> speaker;     // "start 1000 @..." / "stop @..."
  int keysLeft = 0;                     // scripted keys not read
  // What was still open when the program had ended (before the file system, on its way out,
  // closes whatever is left): the names of the handles the program held, then the host's
  // names of what the host's file system holds.
  std::vector<std::string> openAtEnd;

  // The window rows with trailing blanks cut, joined by "\n"; empty rows at the bottom left out.
  std::string screen() const;
  // The first row (1-based) holding `text`, and its column; {0, 0} when none does.
  struct Spot {
    int row = 0;
    int column = 0;
  };
  Spot find(std::string_view text, int fromRow = 1) const;
  // The attribute of the cell at a spot.
  std::uint8_t attributeAt(int row, int column) const;
  // How often `text` occurs in the output.
  int count(std::string_view text) const;
};

class ProgramHarness {
 public:
  const std::filesystem::path& directory() const { return directory_.path(); }
  void writeFile(std::string_view name, std::string_view bytes) const;
  std::string readFile(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names in the directory, sorted.
  std::vector<std::string> files() const;

  // Runs the program once in the directory and returns what it left.
  ProgramRun run(const ProgramInput& input) const;

 private:
  TempDir directory_{"traxomat-run-"};
};

// The rack and drill file most runs start from: the fixture rack and `drill` as BOARD.DRL.
inline ProgramHarness& withBoard(ProgramHarness& h, std::string_view drill = fixture::Board) {
  h.writeFile("RACK.DRL", fixture::Rack);
  h.writeFile("BOARD.DRL", drill);
  return h;
}

}  // namespace support
