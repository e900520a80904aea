// Reads a rack, looks at the board's verdict and translates a drill file, both taken from one
// input: the first byte holds the options (bit 0: trace mode), the rest is the rack up to the
// first byte 0, then the drill file. A RuntimeError is a fine outcome; anything else escaping,
// a crash or a script line of a kind the translation never writes is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/drill.h"
#include "app/rack.h"
#include "app/run_state.h"
#include "app/station_hint.h"
#include "fuzz/rack_and_drill.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/error.h"
#include "textio/input_source.h"

namespace {

// Checks each script line against the kinds of line a translation writes, keeping only the
// current line.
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
    if (!known(line_)) std::abort();
    line_.clear();
    column_ = 0;
  }

 private:
  static bool known(std::string_view line) {
    static constexpr std::string_view fixed[] = {
        "",
        "Grid mm;",
        "Grid inch;",
        "Text 'SM1000 format",
        "Text 'SM3000 format",
        "Text 'EXCELLON format",
    };
    for (std::string_view f : fixed) {
      if (line == f) return true;
    }
    static constexpr std::string_view numbered[] = {"Change Dril ", "CHANGE DRIL ", "Hole ("};
    for (std::string_view prefix : numbered) {
      if (line.starts_with(prefix) && line.ends_with(";")) return true;
    }
    return false;
  }

  std::string line_;
  int column_ = 0;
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
  app::ToolTable tools{};
  try {
    textio::MemorySource rackFile(input.rack);
    textio::InputSource rack(rackFile);
    app::readRack(rack, quiet.printer, runState, tools);
    textio::MemorySource drillFile(input.drill);
    textio::InputSource drill(drillFile);
    // As the program does without F-: the board's verdict on the first block, then the
    // translation of the same bytes.
    static_cast<void>(app::stationVerdictAhead(drill, textio::Text("FUZZ.DRL"), tools));
    support::translateStation(drill, script, quiet.console, quiet.printer, keys, runState, tools);
  } catch (const textio::RuntimeError&) {
    // A failure the program reports and handles.
  }
  return 0;
}
