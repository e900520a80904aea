// An interruption from outside, as the control handler records it, ends every wait at once.
// Its own program: the interruption stays recorded for the rest of the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/win32/control.h"
#include "host/win32/temporaries.h"
#include "host/win32/win32_host.h"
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

// What a pipe as standard output holds so far.
std::string drain(HANDLE read) {
  std::string bytes;
  DWORD available = 0;
  while (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[256];
    DWORD got = 0;
    if (!ReadFile(read, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

// The end the control handler forces on a program that is stuck where no safe point comes: a
// temporary of a script being written is removed, also while it is open (it goes with the last
// handle on it), and "*Unterbrochen*" is shown on a line of its own where the output goes.
TEST(Win32Interruption, TheForcedEndRemovesTheTemporariesAndShowsTheInterruption) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16));
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, write);
  wchar_t base[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, base), 0u);
  const std::wstring temporary =
      std::wstring(base) + L".BOARD.SCR." + std::to_wstring(GetCurrentProcessId()) + L".1.tmp";
  {
    Win32Host host;
    const HANDLE open =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    const int slot = temporaries::remember(temporary);
    host.output().write("Hole (1 2);");
    host.output().flush();

    control::endSteps();
    EXPECT_EQ(drain(read), "Hole (1 2);\r\n*Unterbrochen*\r\n");
    CloseHandle(open);
    EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES)
        << "a temporary was left";
    temporaries::forget(slot);

    host.output().write("\r\n");
    host.output().flush();
    drain(read);
    control::endSteps();
    EXPECT_EQ(drain(read), "*Unterbrochen*\r\n");  // at a line's start: no empty line
  }
  SetStdHandle(STD_OUTPUT_HANDLE, standardOutput);
  DeleteFileW(temporary.c_str());
  CloseHandle(read);
  CloseHandle(write);
}

}  // namespace
}  // namespace host::win32
