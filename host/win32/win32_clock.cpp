/*
 * Converts the performance counter to microseconds and sleeps against that same scale, so
 * deadlines must come from nowMicros().
 */
#include "host/win32/win32_clock.h"

#include <windows.h>

namespace host::win32 {

Win32Clock::Win32Clock() {
  LARGE_INTEGER frequency{};
  // On failure frequency_ stays 1, keeping the divisions in nowMicros() defined.
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    frequency_ = frequency.QuadPart;
  }
}

std::int64_t Win32Clock::nowMicros() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const std::int64_t seconds = now.QuadPart / frequency_;
  const std::int64_t rest = now.QuadPart % frequency_;
  return seconds * 1'000'000 + rest * 1'000'000 / frequency_;
}

void Win32Clock::sleepUntil(std::int64_t micros) {
  for (std::int64_t left = micros - nowMicros(); left > 0; left = micros - nowMicros()) {
    // Rounds up: 1 microsecond left asks for 1 ms, never Sleep(0).
    Sleep(static_cast<DWORD>((left + 999) / 1000));
  }
}

}  // namespace host::win32
