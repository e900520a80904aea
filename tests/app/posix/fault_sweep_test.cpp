// One small conversion repeated with the POSIX system calls beneath the file system failing at
// every call in turn: once transiently, once for good, and with a short write at every write.
// What each run must leave is in tests/support/fault_sweep.h.
#include <errno.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fault_sweep.h"
#include "tests/support/faulty_syscalls.h"
#include "tests/support/host_files_posix.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using host::SyscallKind;
using support::FaultMode;

// What the failure of each kind of call looks like.
int errorFor(SyscallKind kind) {
  switch (kind) {
    case SyscallKind::Open:
      return EACCES;
    case SyscallKind::Write:
      return ENOSPC;
    case SyscallKind::ListDirectory:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// Runs the conversion with the faults `arm` sets and checks what it left.
void runPoint(const std::string& what, const std::function<void(support::FaultySyscalls&)>& arm,
              support::SweepTally& tally) {
  support::FaultySyscalls calls;
  arm(calls);
  support::checkSweepRun(
      what,
      [&](support::ProgramHarness& h, support::ProgramInput& input) {
        input.hostFiles = support::posixFilesOn(calls);
        return h.run(input);
      },
      [&] { return calls.injectedCount() > 0; }, [&] { return calls.log(); }, tally);
}

TEST(FaultSweep, EveryFileSystemCallFailingLeavesNothingBroken) {
  // The calls of an undisturbed conversion.
  std::vector<SyscallKind> kinds;
  int writes = 0;
  {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", support::sweepDrill());
    support::FaultySyscalls calls;
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl d-board.drl", .hostFiles = support::posixFilesOn(calls)});
    ASSERT_EQ(run.exitStatus, 0) << "the conversion does not finish without faults\n" << run.output;
    for (const auto& call : calls.calls()) kinds.push_back(call.kind);
    writes = calls.count(SyscallKind::Write);
  }
  ASSERT_FALSE(kinds.empty()) << "the sweep found no file-system call to fail";
  ASSERT_GT(writes, 1) << "the script should take more than one write";

  support::SweepTally tally;
  for (int nth = 1; nth <= static_cast<int>(kinds.size()); ++nth) {
    const SyscallKind kind = kinds[static_cast<std::size_t>(nth - 1)];
    for (FaultMode mode : {FaultMode::Transient, FaultMode::Persistent}) {
      const std::string what =
          std::string(mode == FaultMode::Transient ? "transient" : "persistent") +
          " fault at call " + std::to_string(nth) + " (" + host::syscallName(kind) + ")";
      runPoint(
          what,
          [&](support::FaultySyscalls& calls) { calls.failNthOfAny(nth, errorFor(kind), mode); },
          tally);
    }
  }
  for (int nth = 1; nth <= writes; ++nth) {
    runPoint(
        "short write at write " + std::to_string(nth),
        [&](support::FaultySyscalls& calls) { calls.shortWrite(nth, 7); }, tally);
  }
  support::expectSoundSweep(static_cast<int>(kinds.size()), tally);
}

}  // namespace
