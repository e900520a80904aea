// The temporaries of files being written whole, as the crash paths see them: a crash signal
// removes them before the process dies, so that a crash leaves no temporary beside a script.
// The interruptions need none of this: they unwind, and closing the channel removes its
// temporary.
#pragma once

#include <string_view>

namespace host::temporaries {

// Remembers `path` until forget(); the slot, or -1 when none is free or the path is too long
// (a crash then leaves that temporary behind).
int remember(std::string_view path);
void forget(int slot);
// Removes every remembered temporary. Async-signal-safe.
void removeAll() noexcept;

}  // namespace host::temporaries
