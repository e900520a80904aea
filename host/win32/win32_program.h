// The Windows host as the program sees it through the one interface of every host: the console,
// keyboard and streams of the process (win32_host.h) and its files (win32_file_system.h).
#pragma once

#include <string>
#include <string_view>

#include "host/program_host.h"
#include "host/win32/win32_file_system.h"
#include "host/win32/win32_host.h"

namespace host::win32 {

class Win32Program final : public ProgramHost {
 public:
  // `commandLine`: the arguments in code page 437, joined.
  explicit Win32Program(std::string commandLine);

  const std::string& commandLine() const override { return commandLine_; }
  bool screenMode() const override { return host_.screenMode(); }
  bool keyboardInput() const override { return host_.keyboardInput(); }
  int rows() const override { return host_.rows(); }
  int columns() const override { return host_.columns(); }
  Display* display() override { return host_.display(); }
  ByteStream& output() override { return host_.output(); }
  ByteStream& shownOutput() override { return host_.shownOutput(); }
  KeySource& keys() override { return host_.keys(); }
  Clock& clock() override { return host_.clock(); }
  Speaker& speaker() override { return host_.speaker(); }
  FileSystem& files() override { return files_; }

  // Gives the console back and lets a control handler that waits for the end go on.
  void restore() override;
  // In code page 437, as every stream of the host.
  void writeError(std::string_view line) override;
  bool outputFailed() const override { return host_.outputFailed(); }
  bool interruptionRecorded() const override;
  // With STATUS_CONTROL_C_EXIT, the status of a Ctrl+C.
  [[noreturn]] void endByInterruption() override;

  // The console's host itself (for the test build's crash hook).
  Win32Host& console() { return host_; }

 private:
  std::string commandLine_;
  Win32Host host_;
  Win32FileSystem files_;
};

}  // namespace host::win32
