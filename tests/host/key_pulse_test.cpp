#include "host/key_pulse.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace host {
namespace {

// Asks `asks` times at a clock that moves `stepMicros` on every look; counts looks and pulses.
struct Tally {
  int looks = 0;
  int pulses = 0;
};

Tally ask(int asks, std::int64_t stepMicros) {
  KeyPulse pulse;
  Tally tally;
  std::int64_t now = 1'000'000;
  for (int i = 0; i < asks; ++i) {
    if (pulse.due([&] {
          ++tally.looks;
          return now += stepMicros;
        })) {
      ++tally.pulses;
    }
  }
  return tally;
}

TEST(KeyPulse, TheFirstAskPulsesThenTheClockIsLookedAtEverySixteenth) {
  const Tally tally = ask(1 + 16 * 3, 0);
  EXPECT_EQ(tally.looks, 4);
  EXPECT_EQ(tally.pulses, 1);  // the clock stood still
}

TEST(KeyPulse, PulsesAtMostOnceInItsInterval) {
  // 10 ms between looks: a pulse on every fifth look after the first.
  EXPECT_EQ(ask(1 + 16 * 10, 10'000).pulses, 3);
  // Looks further apart than the interval pulse every time.
  EXPECT_EQ(ask(1 + 16 * 10, KeyPulse::PulseMicros).pulses, 11);
}

}  // namespace
}  // namespace host
