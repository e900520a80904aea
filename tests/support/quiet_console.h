// Stand-ins that show nothing and never wait, for benchmarks and fuzz targets that drive the
// services at full speed: a console in output stream mode whose bytes go nowhere, a keyboard
// that gives the same key on every read, and a clock that stands still.
//
//   support::QuietConsole quiet({.inputStream = true});
//   support::SameKey keys;                                  // end of input at every read
//   support::translateStation(drill, script, quiet.console, quiet.printer, keys, runState, tools);
//
// Header only: the benchmarks and fuzz targets link no test library.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/byte_stream.h"
#include "host/clock.h"
#include "host/keys.h"
#include "textio/console.h"
#include "textio/print.h"

namespace support {

class DiscardStream final : public host::ByteStream {
 public:
  void write(std::string_view) override {}
  void flush() override {}
};

// No type-ahead, never an interruption.
class SameKey final : public host::KeySource {
 public:
  explicit SameKey(host::Key key = {host::KeyName::EndOfInput, 0}) : key_(key) {}
  host::Key readKey() override { return key_; }
  void discardTypeAhead() override {}
  bool interruptPending() override { return false; }

 private:
  host::Key key_;
};

// Always at time 0; sleeping returns at once.
class StillClock final : public host::Clock {
 public:
  std::int64_t nowMicros() override { return 0; }
  void sleepUntil(std::int64_t) override {}
};

// A console and its printer. `setup` says the rest (input stream mode, a clock); the output is
// always a stream, and the stream discards everything.
struct QuietConsole {
  explicit QuietConsole(textio::ConsoleSetup setup = {})
      : console(quiet(setup, output)), printer(console) {}
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  DiscardStream output;
  textio::Console console;
  textio::Printer printer;

 private:
  static textio::ConsoleSetup quiet(textio::ConsoleSetup setup, DiscardStream& output) {
    setup.outputStream = true;
    setup.output = &output;
    return setup;
  }
};

}  // namespace support
