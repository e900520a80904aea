// What a main hands the program on its host, and what the program's end asks of it: one
// interface that each host implements (host/posix/posix_program.h, host/win32/win32_program.h),
// so that the program runs on either host through one call (app/on_host.h).
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace host {

class ProgramHost {
 public:
  virtual ~ProgramHost() = default;

  // The arguments after the program name, in code page 437, joined with single blanks.
  virtual const std::string& commandLine() const = 0;
  // Standard output is the screen (screen mode); standard input is the keyboard.
  virtual bool screenMode() const = 0;
  virtual bool keyboardInput() const = 0;
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  virtual Display* display() = 0;  // null in output stream mode
  // Standard output as bytes: what the channels write there ("CONS:") passes unconverted.
  virtual ByteStream& output() = 0;
  // Standard output for the console's text, as the host shows it.
  virtual ByteStream& shownOutput() = 0;
  virtual KeySource& keys() = 0;
  virtual Clock& clock() = 0;
  virtual Speaker& speaker() = 0;
  virtual FileSystem& files() = 0;

  // Flushes the screen and the output, then gives the terminal or console back. Idempotent.
  virtual void restore() = 0;
  // A line of code page 437 text on standard error, in the host's encoding, with its line end;
  // a standard error that does not take it changes nothing.
  virtual void writeError(std::string_view line) = 0;
  // Standard output refused bytes: the console was not shown in full.
  virtual bool outputFailed() const = 0;
  // An interruption came, also one while the program was ending.
  virtual bool interruptionRecorded() const = 0;
  // Ends the process as interrupted, as the host's shells see it.
  [[noreturn]] virtual void endByInterruption() = 0;
};

}  // namespace host
