// Reads a rack and then a drill file with the modern Excellon reading, both taken from one
// input: the first byte holds the options (bit 0: trace mode; bits 1 to 3: the format named
// with "F-"), the rest is the rack up to the first byte 0, then the drill file. A RuntimeError
// is a fine outcome; anything else escaping, a crash, a script line of a kind the reading
// never writes, or counts that differ from the lines written is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "app/rack.h"
#include "app/run_state.h"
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
    if (line == "Layer 46;") {
      if (layer_) std::abort();  // written once, before the first wire
      layer_ = true;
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
      if (!layer_) std::abort();
      ++wires;
    } else if (!line.starts_with("Change Dril ") && !line.starts_with("CHANGE DRIL ")) {
      std::abort();
    }
  }

  std::string line_;
  int column_ = 0;
  bool layer_ = false;
};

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
  try {
    textio::MemorySource rackFile(input.rack);
    textio::InputSource rack(rackFile);
    app::readRack(rack, quiet.printer, runState, tools);
    textio::MemorySource drillFile(input.drill);
    textio::InputSource drill(drillFile);
    const app::ReadingCounts counts =
        support::readDrillFile(drill, script, quiet.console, quiet.printer, keys, runState, tools);
    if (!counts.stationFormat && (counts.holes != script.holes || counts.slots != script.wires)) {
      std::abort();
    }
  } catch (const textio::RuntimeError&) {
    // A failure the program reports and handles.
  }
  return 0;
}
