/*
 * Checks which names count as reserved devices, alone or as a component of a full name, how names
 * pass between code page 437 and wide characters, and which path each port gets.
 */
#include "host/win32/names.h"

#include <gtest/gtest.h>

namespace host::win32 {
namespace {

TEST(Win32Names, ReservedDeviceNamesWithAnyExtensionInEitherCase) {
  // Only a single digit from 1 counts: COM1 and COM9 are devices, COM0 and COM10 are not. A blank
  // before the extension does not hide the device.
  const std::pair<const char*, bool> rows[] = {
      {"CON", true},  {"con.txt", true},    {"NUL", true},       {"AUX.DRL", true},
      {"prn", true},  {"COM1", true},       {"COM9.SCR", true},  {"LPT1 .DRL", true},
      {"lpt3", true}, {"CONS.TXT", false},  {"COM0", false},     {"COM10", false},
      {"LPT", false}, {"BOARD.DRL", false}, {"XCON.DRL", false}, {"", false},
  };
  for (const auto& [name, reserved] : rows) {
    EXPECT_EQ(isReservedDeviceName(name), reserved) << name;
  }
}

TEST(Win32Names, AnyComponentOfAFullNameCanBeADevice) {
  EXPECT_TRUE(holdsReservedDeviceName("C:\\PCB\\NUL.DRL"));
  EXPECT_TRUE(holdsReservedDeviceName("C:\\CON\\BOARD.DRL"));
  EXPECT_FALSE(holdsReservedDeviceName("C:\\PCB\\BOARD.DRL"));
  EXPECT_FALSE(holdsReservedDeviceName("C:\\"));
}

// The literals are split after a hex escape because the E that follows would be read as another
// hex digit.
TEST(Win32Names, CodePage437BytesGoToTheHostAsTheirGlyphs) {
  // "\x81" is u-umlaut, "\xE1" the sharp s; "/" separates like "\".
  EXPECT_EQ(wideName("C:\\M\x81LL/STRA\xE1"
                     "E.DRL"),
            L"C:\\M\u00FCLL\\STRA\u00DFE.DRL");
  // The way back: U+00FC becomes byte 0x81 again.
  EXPECT_EQ(narrowName(L"PCB\\M\u00FCLL"), "PCB\\M\x81LL");
  // A character without a byte, and a pair of surrogates, are one "?" each.
  EXPECT_EQ(narrowName(L"A\u20ACB\U0001F600C"), "A?B?C");
}

TEST(Win32Names, DeviceWordsNameTheDeviceNamespace) {
  EXPECT_EQ(devicePath(DevicePort::Com1), L"\\\\.\\COM1");
  EXPECT_EQ(devicePath(DevicePort::Com2), L"\\\\.\\COM2");
  EXPECT_EQ(devicePath(DevicePort::Lpt1), L"\\\\.\\LPT1");
  EXPECT_EQ(devicePath(DevicePort::Lpt3), L"\\\\.\\LPT3");
}

}  // namespace
}  // namespace host::win32
