// The error number an action raises, for tests that check which failure a call ends with.
//
//   EXPECT_EQ(support::errorOf([&] { rig.console.setColours(32, 0); }), 5);
//   EXPECT_EQ(support::errorOf([&] { table.closeChannels({2}); }), 0);  // raised nothing
#pragma once

#include "textio/error.h"

namespace support {

// Runs `action` and returns the number of the RuntimeError it raised, 0 when it raised none.
// Any other exception passes through: it is a fault of its own, not a failure to compare.
template <typename Action>
textio::ErrorCode errorOf(Action&& action) {
  try {
    action();
  } catch (const textio::RuntimeError& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace support
