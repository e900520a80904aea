// The one table of the host answers whose failure class depends on the step, for every host.
#include "host/host_step.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// An answer is paired with several steps because the step alone can change the result: Missing is
// FileNotFound at Open but PathNotFound at Lookup and Create. Only the listed pairs are checked,
// so a pair without a row can change its class unnoticed.
TEST(HostStep, EachAnswerTakesTheClassOfItsStep) {
  const struct {
    StepAnswer answer;
    HostStep step;
    FileError expected;
  } rows[] = {
      {StepAnswer::Missing, HostStep::Open, FileError::FileNotFound},
      {StepAnswer::Missing, HostStep::Lookup, FileError::PathNotFound},
      {StepAnswer::Missing, HostStep::Create, FileError::PathNotFound},
      {StepAnswer::NoRoom, HostStep::Create, FileError::DirectoryFull},
      {StepAnswer::NoRoom, HostStep::Open, FileError::DirectoryFull},
      {StepAnswer::NoRoom, HostStep::Transfer, FileError::DiskFull},
      {StepAnswer::NoRoom, HostStep::DeviceTransfer, FileError::DiskFull},  // /dev/full
      {StepAnswer::TooLarge, HostStep::Transfer, FileError::DiskFull},
      {StepAnswer::TooLarge, HostStep::Open, FileError::Other},
      {StepAnswer::Busy, HostStep::Open, FileError::SharingViolation},
      {StepAnswer::Busy, HostStep::DeviceTransfer, FileError::DeviceNotReady},
      {StepAnswer::NotReady, HostStep::Open, FileError::DriveNotReady},
      {StepAnswer::NotReady, HostStep::DeviceTransfer, FileError::DeviceNotReady},
  };
  for (const auto& row : rows) {
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong row. Rows have no names; the message identifies them by the numeric values of answer
    // and step.
    EXPECT_EQ(classifyAtStep(row.answer, row.step), row.expected)
        << static_cast<int>(row.answer) << " at " << static_cast<int>(row.step);
  }
}

}  // namespace
}  // namespace host
