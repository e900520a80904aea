// An interruption from outside, as the control handler records it, ends every wait at once.
// Its own program: the interruption stays recorded for the rest of the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "host/win32/control.h"
#include "host/win32/win32_keys.h"

namespace host::win32 {
namespace {

TEST(Win32Interruption, EndsTheWaitForPipedAnswersWithinAMoment) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  StreamKeys keys(read);
  EXPECT_FALSE(keys.interruptPending());
  std::thread later([] {
    Sleep(50);
    control::noteOutsideInterrupt();
  });
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(keys.readKey().name, KeyName::Break);
  later.join();
  EXPECT_LT(GetTickCount64() - start, 1000u);  // a generous bound: nothing hangs
  EXPECT_TRUE(keys.interruptPending());
  EXPECT_FALSE(keys.interruptTyped());  // from outside: no key prompt
  CloseHandle(write);
}

}  // namespace
}  // namespace host::win32
