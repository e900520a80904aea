#include "host/posix/temporaries.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace host::temporaries {
namespace {

constexpr int Slots = 8;

struct Slot {
  char path[PATH_MAX];
  std::atomic<bool> used{false};
};
// Plain data and lock-free atomics only: the signal paths read it. A slot's path is written
// before it is marked used, and a handler skips the slots not marked.
Slot slots[Slots];

}  // namespace

int remember(std::string_view path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < Slots; ++i) {
    Slot& slot = slots[i];
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.data(), path.size());
    slot.path[path.size()] = '\0';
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
    if (slot.used.exchange(false)) ::unlink(slot.path);
  }
}

}  // namespace host::temporaries
