// The POSIX host as the program sees it through the one interface of every host: the terminal,
// keyboard and streams of the process (posix_host.h) and its files (posix_file_system.h).
#pragma once

#include <string>
#include <string_view>

#include "host/posix/posix_file_system.h"
#include "host/posix/posix_host.h"
#include "host/program_host.h"

namespace host {

class PosixProgram final : public ProgramHost {
 public:
  // Sets the terminal up (PosixHost) and opens the file system on the locale's encoding.
  PosixProgram(int argc, const char* const* argv);

  const std::string& commandLine() const override { return host_.commandLine(); }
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

  void restore() override { host_.restore(); }
  // In the locale's encoding.
  void writeError(std::string_view line) override;
  bool outputFailed() const override { return host_.outputFailed(); }
  bool interruptionRecorded() const override;
  // By the signal of the interruption (SIGINT for a typed Ctrl+C).
  [[noreturn]] void endByInterruption() override { host_.endByInterruption(); }

  // The terminal's host itself (for the test build's crash hook).
  PosixHost& terminal() { return host_; }

 private:
  PosixHost host_;
  PosixFileSystem files_;
};

}  // namespace host
