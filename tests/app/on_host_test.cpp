// The program's run on a host through the one interface every host implements: how the end
// meets the host (the terminal given back first, then the lines for standard error, the end by an
// interruption before anything else is said, a console that was not shown reported as a failure).
#include "app/on_host.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/program_host.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/recording_display.h"
#include "tests/support/scripted_keys.h"
#include "textio/trap.h"

namespace {

namespace fx = support::fixture;

struct EndedByInterruption {};

// A host that notes what the end asks of it, on files in memory.
class NotingHost final : public host::ProgramHost {
 public:
  explicit NotingHost(std::string commandLine) : commandLine_(std::move(commandLine)) {
    files_.addFile("C:\\PCB\\RACK.DRL", fx::Rack);
    files_.addFile("C:\\PCB\\BOARD.DRL", fx::Board);
  }

  const std::string& commandLine() const override { return commandLine_; }
  bool screenMode() const override { return false; }
  bool keyboardInput() const override { return false; }
  int rows() const override { return 25; }
  int columns() const override { return 80; }
  host::Display* display() override { return nullptr; }
  host::ByteStream& output() override { return output_; }
  host::ByteStream& shownOutput() override { return output_; }
  host::KeySource& keys() override { return keys_; }
  host::Clock& clock() override { return clock_; }
  host::Speaker& speaker() override { return speaker_; }
  host::FileSystem& files() override { return files_; }

  void restore() override { noted.push_back("restore"); }
  void writeError(std::string_view line) override { noted.push_back("error " + std::string(line)); }
  bool outputFailed() const override { return outputFails; }
  bool interruptionRecorded() const override { return interrupted; }
  [[noreturn]] void endByInterruption() override {
    noted.push_back("end by interruption");
    throw EndedByInterruption{};
  }

  std::vector<std::string> noted;
  bool outputFails = false;
  bool interrupted = false;
  support::MemoryFileSystem files_;

 private:
  std::string commandLine_;
  support::RecordingStream output_;
  support::ScriptedKeys keys_;
  support::FakeClock clock_;
  support::RecordingSpeaker speaker_{clock_};
};

TEST(OnHost, AConsoleNotShownIsAFailureSaidOnStandardErrorOnceTheScriptIsInPlace) {
  NotingHost host("r-rack.drl d-board.drl");
  EXPECT_EQ(app::runOnHost(host), 0);
  EXPECT_EQ(host.noted, std::vector<std::string>{"restore"});

  NotingHost lost("r-rack.drl d-board.drl");
  lost.outputFails = true;
  EXPECT_EQ(app::runOnHost(lost), textio::ExitFailed);
  EXPECT_EQ(lost.noted,
            (std::vector<std::string>{"restore", "error " + std::string(app::LostConsoleLine)}));
  EXPECT_EQ(lost.files_.contents("C:\\PCB\\BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// An interruption that came while the program was ending ends it as interrupted, before a
// console that could not be shown is said.
TEST(OnHost, AnInterruptionWhileEndingEndsTheProgramAsInterrupted) {
  NotingHost host("r-rack.drl d-board.drl");
  host.outputFails = true;
  host.interrupted = true;
  EXPECT_THROW(app::runOnHost(host), EndedByInterruption);
  EXPECT_EQ(host.noted, (std::vector<std::string>{"restore", "end by interruption"}));
}

}  // namespace
