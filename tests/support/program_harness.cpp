/*
 * Runs the program inside the test process, with keys, clock, speaker and standard output replaced
 * by recording or scripted ones. run() wires these up, enters the temporary directory, puts a
 * tracking layer over the host's files and passes a callback that captures the screen and the open
 * handles. The lookups of ProgramRun then work on this captured state alone.
 */
#include "tests/support/program_harness.h"

#include <algorithm>

#include "app/program.h"
#include "tests/support/recording_display.h"
#include "tests/support/temp_dir.h"
#include "textio/console.h"

namespace support {

namespace {

// Stores one byte per cell, so console column c is index c - 1 in both strings.
void keepScreen(const textio::Console& console, ProgramRun& run) {
  for (int row = 1; row <= console.rows(); ++row) {
    std::string glyphs;
    std::string attributes;
    for (int column = 1; column <= console.columns(); ++column) {
      const host::Cell cell = console.cell(row, column);
      glyphs += static_cast<char>(cell.glyph);
      attributes += static_cast<char>(cell.attribute);
    }
    run.rows.push_back(glyphs);
    run.attributes.push_back(attributes);
  }
}

// Types the answers a callback chooses from the output so far, one key at a time.
class AnsweringKeys : public host::KeySource {
 public:
  AnsweringKeys(const ProgramInput& input, const std::string& output)
      : input_(input), output_(output) {}

  host::Key readKey() override {
    // A new answer is asked for only when the last one is used up. No answer and an empty one both
    // give EndOfInput, and the limit ends a program that would go on asking.
    if (pending_.empty() && answers_ < ProgramInput::MaxAnswers) {
      ++answers_;
      pending_ = input_.answer(output_).value_or("");
    }
    if (pending_.empty()) return {host::KeyName::EndOfInput, 0};
    const auto byte = static_cast<std::uint8_t>(pending_.front());
    pending_.erase(0, 1);
    return {host::KeyName::Byte, byte};
  }
  // Drops the rest of the current answer; the next key asks the callback again.
  void discardTypeAhead() override { pending_.clear(); }
  bool interruptPending() override { return input_.interruptPending; }
  int left() const { return static_cast<int>(pending_.size()); }

 private:
  const ProgramInput& input_;
  // A reference, so each answer is chosen from the output as it stands at that moment; it must
  // outlive this object.
  const std::string& output_;
  std::string pending_;
  int answers_ = 0;
};

}  // namespace

std::string ProgramRun::screen() const {
  if (rows.empty()) return {};
  return screenText({rows.begin(), rows.end() - 1});  // without the reserved row
}

ProgramRun::Spot ProgramRun::find(std::string_view text, int fromRow) const {
  for (int row = std::max(fromRow, 1); row <= static_cast<int>(rows.size()); ++row) {
    const std::size_t at = rows[static_cast<std::size_t>(row - 1)].find(text);
    // An index of 0 is column 1, so a hit can never look like the {0, 0} of a miss. Text running
    // over two rows is not found.
    if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
  }
  return {};
}

// Takes 1-based positions, as find() returns them; at() throws for a position outside the kept
// screen.
std::uint8_t ProgramRun::attributeAt(int row, int column) const {
  return static_cast<std::uint8_t>(
      attributes.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)));
}

int ProgramRun::count(std::string_view text) const {
  int found = 0;
  // Continues behind each match, so "aa" occurs twice in "aaaa". `text` must not be empty, as the
  // search advances by its length.
  for (std::size_t at = output.find(text); at != std::string::npos;
       at = output.find(text, at + text.size())) {
    ++found;
  }
  return found;
}

void ProgramHarness::writeFile(std::string_view name, std::string_view bytes) const {
  support::writeFile(directory_ / name, bytes);
}

std::string ProgramHarness::readFile(std::string_view name) const {
  return support::readFile(directory_ / name);
}

bool ProgramHarness::exists(std::string_view name) const {
  return std::filesystem::exists(directory_ / name);
}

std::vector<std::string> ProgramHarness::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

ProgramRun ProgramHarness::run(const ProgramInput& input) const {
  RecordingStream standardOutput;
  ScriptedKeys scripted;
  for (const KeyScript& piece : input.keys) scripted.add(piece);
  scripted.setInterruptPending(input.interruptPending);
  AnsweringKeys answering(input, standardOutput.bytes);
  host::KeySource& keys = input.answer ? static_cast<host::KeySource&>(answering) : scripted;
  FakeClock clock;
  RecordingSpeaker speaker(clock);

  textio::ConsoleSetup setup;
  setup.rows = input.rows;
  setup.outputStream = !input.screen;
  setup.inputStream = !input.screen;
  setup.output = &standardOutput;
  setup.clock = &clock;
  setup.speaker = &speaker;

  ProgramRun run;
  {
    // Declared first in the block and so destroyed last: the host's file system goes away while
    // the directory is still in place.
    WorkingDirectory here(directory_.path());
    const std::unique_ptr<HostFiles> host = input.hostFiles ? input.hostFiles() : realHostFiles();
    TrackingFiles tracking;
    TrackingFiles& files = input.files != nullptr ? *input.files : tracking;
    // Must happen before the program starts, since its file calls go through `files` to the host.
    files.wrap(host->files());
    run.exitStatus = app::runProgram(input.commandLine, setup, keys, files, standardOutput,
                                     [&run, &files, &host](const textio::Console& console) {
                                       keepScreen(console, run);
                                       for (const auto& [handle, name] : files.openHandles()) {
                                         run.openAtEnd.push_back(name);
                                       }
                                       for (std::string& path : host->openHandles()) {
                                         run.openAtEnd.push_back(std::move(path));
                                       }
                                     });
  }
  run.output = standardOutput.bytes;
  run.speaker = speaker.events;
  // Counts what is left in the source that was really used; for answers that is the untyped rest
  // of the last one.
  run.keysLeft = input.answer ? answering.left() : static_cast<int>(scripted.remaining());
  return run;
}

}  // namespace support
