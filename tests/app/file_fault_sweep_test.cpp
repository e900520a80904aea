// One small conversion repeated with the host's file system failing at every call in turn, on
// any host: once transiently, once for good, and with a short write at every write. What each
// run must leave is in tests/support/fault_sweep.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fault_sweep.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "tests/support/tracking_files.h"

namespace {

namespace fx = support::fixture;
using host::FileError;
using support::FaultMode;
using support::FileCall;

// A failure each kind of call may give on any host.
FileError errorFor(FileCall call) {
  switch (call) {
    case FileCall::OpenRead:
    case FileCall::OpenWrite:
    case FileCall::Create:
      return FileError::AccessDenied;
    case FileCall::Write:
      return FileError::DiskFull;
    case FileCall::CurrentDirectory:
      return FileError::PathNotFound;
    // Every kind without a case of its own ends here, so a new kind of call joins the sweep
    // without a change to this switch.
    default:
      return FileError::DeviceFailure;
  }
}

// Each point gets its own file system, armed before the conversion starts, so no fault or call
// count carries over from the point before. Only the tally is shared between points.
void runPoint(const std::string& what, const std::function<void(support::FaultyFiles&)>& arm,
              support::SweepTally& tally) {
  support::FaultyFiles files;
  arm(files);
  support::checkSweepRun(
      what,
      [&](support::ProgramHarness& h, support::ProgramInput& input) {
        // The input keeps a bare pointer, so `files` has to outlive the run; the two lambdas below
        // also read its count and log.
        input.files = &files;
        return h.run(input);
      },
      [&] { return files.injectedCount() > 0; }, [&] { return files.log(); }, tally);
}

TEST(FileFaultSweep, EveryCallOfTheHostsFilesFailingLeavesNothingBroken) {
  std::vector<FileCall> kinds;
  int writes = 0;
  {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", support::sweepDrill());
    support::FaultyFiles files;
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl d-board.drl", .files = &files});
    ASSERT_EQ(run.exitStatus, 0) << "the conversion does not finish without faults\n" << run.output;
    // The order is kept: kinds[nth - 1] is the call that fault nth will hit, as a run repeats the
    // undisturbed one up to its fault.
    for (const auto& call : files.calls()) kinds.push_back(call.kind);
    writes = files.count(FileCall::Write);
  }
  ASSERT_GT(writes, 1) << "the script should take more than one write";

  support::SweepTally tally;
  // Calls count from 1 and the vector from 0. With 10 calls, 3 of them writes, the two loops make
  // 10 * 2 + 3 = 23 runs.
  for (int nth = 1; nth <= static_cast<int>(kinds.size()); ++nth) {
    const FileCall kind = kinds[static_cast<std::size_t>(nth - 1)];
    for (FaultMode mode : {FaultMode::Transient, FaultMode::Persistent}) {
      const std::string what =
          std::string(mode == FaultMode::Transient ? "transient" : "persistent") +
          " fault at call " + std::to_string(nth) + " (" + support::fileCallName(kind) + ")";
      runPoint(
          what, [&](support::FaultyFiles& files) { files.failNthOfAny(nth, errorFor(kind), mode); },
          tally);
    }
  }
  // Here nth counts the writes alone, not all calls as above.
  for (int nth = 1; nth <= writes; ++nth) {
    runPoint(
        "short write at write " + std::to_string(nth),
        [&](support::FaultyFiles& files) { files.shortWrite(nth, 7); }, tally);
  }
  support::expectSoundSweep(static_cast<int>(kinds.size()), tally);
}

}  // namespace
