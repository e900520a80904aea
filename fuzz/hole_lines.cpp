// Translates one drill file twice, on the lean paths and on the general path alone, and aborts
// when the two differ in one byte of the script or the console, or in the failure. The first
// byte of the input holds the options: bit 0 trace mode, bits 1 and 2 the size of the source's
// buffer (a whole block, 1, 7 or 29 bytes), bits 3 and 4 the header line put in front of the
// rest (none, "%", "%%1000", "%%3000"); the rest is the drill file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/drill.h"
#include "app/run_state.h"
#include "host/byte_stream.h"
#include "host/clock.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/console.h"
#include "textio/error.h"
#include "textio/input_source.h"

namespace {

// Lines end with 13 10; the column as a channel counts it.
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

  std::string bytes;

 private:
  int column_ = 0;
};

class RecordingStream : public host::ByteStream {
 public:
  void write(std::string_view text) override { bytes.append(text); }
  void flush() override {}

  std::string bytes;
};

struct Outcome {
  std::string script;
  std::string console;
  int failure = 0;
};

Outcome translate(std::string_view drillBytes, std::size_t bufferSize, bool trace, bool lean) {
  RecordingStream consoleBytes;
  support::StillClock clock;
  textio::Console console(textio::ConsoleSetup{
      .outputStream = true, .inputStream = true, .output = &consoleBytes, .clock = &clock});
  textio::Printer printer(console);
  support::SameKey enter({host::KeyName::Byte, 13});  // a trace pause never waits
  RecordingSink script;
  app::RunState runState;
  runState.traceMode = trace ? 1 : 0;
  app::ToolTable tools{};
  for (std::size_t i = 0; i < tools.size(); ++i) tools[i] = 0.125f * static_cast<float>(i % 41);
  textio::MemorySource file(drillBytes);
  textio::InputSource drill(file, bufferSize);
  Outcome outcome;
  try {
    if (lean) {
      support::translateStation(drill, script, console, printer, enter, runState, tools);
    } else {
      support::translateStationGeneral(drill, script, console, printer, enter, runState, tools);
    }
  } catch (const textio::RuntimeError& error) {
    outcome.failure = error.code();
  }
  console.flush();
  outcome.script = std::move(script.bytes);
  outcome.console = std::move(consoleBytes.bytes);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::size_t bufferSizes[] = {textio::FileBlockSize, 1, 7, 29};
  static constexpr const char* headers[] = {"", "%\r\n", "%%1000\r\n", "%%3000\r\n"};
  const bool trace = (data[0] & 1) != 0;
  const std::size_t bufferSize = bufferSizes[(data[0] >> 1) & 3];
  std::string drill = headers[(data[0] >> 3) & 3];
  drill.append(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome lean = translate(drill, bufferSize, trace, true);
  const Outcome general = translate(drill, bufferSize, trace, false);
  if (lean.failure != general.failure || lean.script != general.script ||
      lean.console != general.console) {
    std::abort();
  }
  return 0;
}
