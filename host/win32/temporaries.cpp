#include "host/win32/temporaries.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace host::win32::temporaries {
namespace {

constexpr int Slots = 8;
constexpr std::size_t Length = 4096;

struct Slot {
  wchar_t path[Length];
  std::atomic<bool> used{false};
};
// Plain data and lock-free atomics only: the crash filter and the control handler's thread read
// it. A slot's path is written before it is marked used, and a reader skips the slots not
// marked.
Slot slots[Slots];

}  // namespace

int remember(std::wstring_view path) {
  if (path.size() >= Length) return -1;
  for (int i = 0; i < Slots; ++i) {
    Slot& slot = slots[i];
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.data(), path.size() * sizeof(wchar_t));
    slot.path[path.size()] = L'\0';
    slot.used.store(true);
    return i;
  }
  return -1;
}

void forget(int slot) {
  if (slot >= 0 && slot < Slots) slots[slot].used.store(false);
}

void removeAll() noexcept {
  for (Slot& slot : slots) {
    if (slot.used.exchange(false)) DeleteFileW(slot.path);
  }
}

}  // namespace host::win32::temporaries
