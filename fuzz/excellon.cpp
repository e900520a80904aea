// Reads a rack and then a drill file with the modern Excellon reading, both taken from one
// input: the first byte holds the options (bit 0: trace mode; bits 1 to 3: the format named
// with "F-"; bit 4: several drill files; bits 5 to 7: the placement words M-X, A-90 and O-ZERO,
// with the picture and the summary then written too), the rest is the rack up to the first
// byte 0, then the drill file, or with bit 4 up to four drill files parted by byte 0, read into
// one script as the program reads several "D-" files. A RuntimeError is a fine outcome;
// anything else escaping, a crash, a script line of a kind the reading never writes, a curved
// wire turning more than half a circle, counts that differ from the lines written, or a
// summary that is no JSON is a fault. A single
// drill file is read twice more into a script that offers room for lines in place, with runs of
// hole lines laid out from their digits and line by line from binary32 numbers: the two
// scripts, counts and failures must be the same.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/convert.h"
#include "app/excellon/capture.h"
#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "app/picture.h"
#include "app/rack.h"
#include "app/run_state.h"
#include "app/summary_json.h"
#include "fuzz/rack_and_drill.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/error.h"
#include "textio/input_source.h"

namespace {

constexpr std::string_view formats[] = {
    "AUTO",
    "INCH",
    "METRIC",
    "INCH,LZ",
    "METRIC,TZ",
    "INCH,TZ,00.000",
    "METRIC,LZ,0000.0000",
    "METRIC,000.000",
};

// Checks each script line against the kinds of line a reading writes and counts holes and
// wires, keeping only the current line.
class CheckingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t byte) override {
    if (byte == 13 || byte == 10) std::abort();  // line ends come only through lineEnd()
    line_.push_back(static_cast<char>(byte));
    ++column_;
  }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    check(line_);
    line_.clear();
    column_ = 0;
  }

  std::uint64_t holes = 0;
  std::uint64_t wires = 0;

 private:
  void check(std::string_view line) {
    if (line == "Text 'SM1000 format" || line == "Text 'SM3000 format") return;
    if (line.starts_with("Text 'from ") || line.starts_with("Text 'Placement: ")) return;
    if (line == "Layer 46;") {
      if (layer_) std::abort();  // written once, before the first wire
      layer_ = true;
      return;
    }
    if (line == "SET WIRE_BEND 2;") {
      if (!layer_ || bend_ || wires > 0) std::abort();  // once, right behind the layer
      bend_ = true;
      return;
    }
    static constexpr std::string_view fixed[] = {"", "Grid mm;", "Grid inch;",
                                                 "Text 'EXCELLON format"};
    for (std::string_view f : fixed) {
      if (line == f) return;
    }
    if (!line.ends_with(";")) std::abort();
    if (line.starts_with("Hole (")) {
      ++holes;
    } else if (line.starts_with("Wire ")) {
      if (!bend_) std::abort();
      if (line.find(" ROUND ") != std::string_view::npos) checkSweep(line);
      ++wires;
    } else if (!line.starts_with("Change Dril ") && !line.starts_with("CHANGE DRIL ")) {
      std::abort();
    }
  }

  // A curved wire's sweep between its two points: signed, four decimals, not 0, at most half a
  // circle.
  static void checkSweep(std::string_view line) {
    const std::size_t close = line.find(") ");
    const std::size_t open = line.find(" (", close);
    if (close == std::string_view::npos || open == std::string_view::npos) std::abort();
    const std::string sweep(line.substr(close + 2, open - close - 2));
    if (sweep.size() < 7 || (sweep[0] != '+' && sweep[0] != '-')) std::abort();
    if (sweep.find('.') != sweep.size() - 5) std::abort();
    const double degrees = std::strtod(sweep.c_str(), nullptr);
    if (degrees == 0 || degrees > 180 || degrees < -180) std::abort();
  }

  std::string line_;
  int column_ = 0;
  bool layer_ = false;
  bool bend_ = false;
};

// Records the script's bytes; offers a small block for lines laid out in place.
class RecordingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    column_ = byte == 13 ? 0 : column_ + (byte >= 32 ? 1 : 0);
  }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    bytes += "\r\n";
    column_ = 0;
  }
  std::span<char> lineRoom() override { return room_; }
  void placed(std::size_t size) override {
    bytes.append(room_, size);
    if (size > 0) column_ = 0;
  }

  std::string bytes;

 private:
  int column_ = 0;
  char room_[97] = {};
};

struct Outcome {
  std::string script;
  app::ReadingCounts counts;
  int failure = 0;
};

// One more reading of the drill file, with the rack read already; a small block, so that runs
// of hole lines fill it now and then.
Outcome readAgain(std::string_view drillBytes, const app::RunState& runState,
                  const app::ToolTable& tools, bool runs) {
  support::QuietConsole quiet({.inputStream = true});
  support::SameKey keys({host::KeyName::Byte, 13});
  RecordingSink script;
  Outcome outcome;
  try {
    textio::MemorySource drillFile(drillBytes);
    textio::InputSource drill(drillFile);
    outcome.counts = support::readDrillFile(drill, script, quiet.console, quiet.printer, keys,
                                            runState, tools, runs);
  } catch (const textio::RuntimeError& error) {
    outcome.failure = error.code();
  }
  outcome.script = std::move(script.bytes);
  return outcome;
}

// The drill part parted at byte 0 into at most `most` files, the last one taking the rest.
std::vector<std::string_view> drillFiles(std::string_view drill, std::size_t most) {
  std::vector<std::string_view> files;
  while (files.size() + 1 < most) {
    const std::size_t end = drill.find('\0');
    if (end == std::string_view::npos) break;
    files.push_back(drill.substr(0, end));
    drill.remove_prefix(end + 1);
  }
  files.push_back(drill);
  return files;
}

// Several drill files into one script; false where a station file among them was read by the
// station's translation, whose hits the reading does not count.
bool readBoard(std::string_view drill, CheckingSink& sink, support::QuietConsole& quiet,
               host::KeySource& keys, const app::RunState& runState, const app::ToolTable& tools,
               app::ReadingCounts& counts, app::excellon::Capture* capture) {
  app::ScriptWriter script(sink, quiet.printer);
  const app::ReadingContext context =
      support::contextOf(quiet.console, quiet.printer, keys, runState);
  app::ModernReading modern(script, context, tools, *runState.excellonFormat);
  if (capture != nullptr) modern.keep(*capture);
  bool counted = true;
  for (std::string_view bytes : drillFiles(drill, 4)) {
    modern.fromLine(textio::Text("BOARD-PTH.DRL"));
    textio::MemorySource file(bytes);
    textio::InputSource source(file);
    if (app::readDrillInto(source, script, context, "BOARD-PTH.DRL", tools, modern)) {
      counted = false;
    }
  }
  counts = modern.finish();
  return counted;
}

class CountingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t) override { ++bytes; }
  void writeBytes(std::string_view text) override { bytes += text.size(); }
  int column() const override { return 0; }
  int width() const override { return 0; }
  void lineEnd() override { bytes += 2; }
  std::uint64_t bytes = 0;
};

// Whatever was read, the picture goes out and the summary is JSON.
void writeExtras(const app::excellon::Capture& capture, const app::ReadingCounts& counts) {
  CountingSink picture;
  app::picture::writePicture(capture.model, picture);
  app::summary::Summary s;
  s.files = capture.files;
  s.tools = capture.tools;
  s.holes = counts.holes;
  s.extent = app::board::bounds(capture.model);
  s.placement = capture.placement;
  s.checks = counts.checkLines;
  if (!nlohmann::json::accept(app::summary::summaryJson(s))) std::abort();
}

// The holes as counted and written; an arc is one slot of one or two wires.
bool countsMatch(const app::ReadingCounts& counts, const CheckingSink& script) {
  return counts.holes == script.holes && script.wires >= counts.slots &&
         script.wires <= counts.slots + counts.arcs && counts.arcs <= counts.slots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::RackAndDrill input = fuzz::splitInput(data, size);

  support::QuietConsole quiet({.inputStream = true});
  // Every key is Enter: a trace pause never waits.
  support::SameKey keys({host::KeyName::Byte, 13});
  CheckingSink script;
  app::RunState runState;
  runState.traceMode = (input.options & 1) ? 1 : 0;
  runState.excellonFormat = app::parseFormatOption(formats[(input.options >> 1) & 7]);
  if (!runState.excellonFormat) std::abort();
  app::ToolTable tools{};
  std::optional<app::excellon::Capture> capture;
  if (input.options & 0xE0) {
    capture.emplace();
    capture->keepHits = true;
    capture->placement.mirrorX = (input.options & 32) != 0;
    capture->placement.turn = (input.options & 64) ? 90 : 0;
    capture->placement.zero = (input.options & 128) != 0;
  }
  app::excellon::Capture* const kept = capture ? &*capture : nullptr;
  try {
    textio::MemorySource rackFile(input.rack);
    textio::InputSource rack(rackFile);
    app::readRack(rack, quiet.printer, runState, tools);
    if (input.options & 16) {
      app::ReadingCounts counts;
      const bool counted =
          readBoard(input.drill, script, quiet, keys, runState, tools, counts, kept);
      if (counted && !countsMatch(counts, script)) std::abort();
      if (kept != nullptr) writeExtras(*kept, counts);
      return 0;
    }
    textio::MemorySource drillFile(input.drill);
    textio::InputSource drill(drillFile);
    if (kept != nullptr) {
      // Placed, pictured and summarized: the script's lines and counts as ever.
      app::ScriptWriter writer(script, quiet.printer);
      const app::ReadingCounts counts =
          app::readDrill(drill, writer,
                         support::contextOf(quiet.console, quiet.printer, keys, runState),
                         runState.excellonFormat, "BOARD.DRL", tools, nullptr, kept)
              .counts;
      if (!counts.stationFormat && !countsMatch(counts, script)) std::abort();
      writeExtras(*kept, counts);
      return 0;
    }
    const app::ReadingCounts counts =
        support::readDrillFile(drill, script, quiet.console, quiet.printer, keys, runState, tools);
    if (!counts.stationFormat && !countsMatch(counts, script)) {
      std::abort();
    }
  } catch (const textio::RuntimeError&) {
    // A failure the program reports and handles.
  }
  const Outcome runs = readAgain(input.drill, runState, tools, true);
  const Outcome single = readAgain(input.drill, runState, tools, false);
  if (runs.script != single.script || runs.failure != single.failure ||
      runs.counts.holes != single.counts.holes || runs.counts.slots != single.counts.slots ||
      runs.counts.skippedLines != single.counts.skippedLines) {
    std::abort();
  }
  return 0;
}
