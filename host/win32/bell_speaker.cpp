/*
 * Passes an audible tone on as one BEL character to the console, whatever its frequency; a null
 * handle rings nothing.
 */
#include "host/win32/bell_speaker.h"

#include <windows.h>

namespace host::win32 {

void ringConsoleBell(void* handle) {
  if (handle == nullptr) return;
  DWORD written = 0;
  WriteConsoleW(handle, L"\a", 1, &written, nullptr);
}

void ConsoleBellSpeaker::startTone(int frequency) {
  if (frequency < LowestAudible || frequency > HighestAudible) return;
  ringConsoleBell(console_);
}

}  // namespace host::win32
