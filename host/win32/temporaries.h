// The temporaries of files being written whole, as the crash paths see them: the crash filter
// and the control handler's forced end remove them before the process dies, so that neither
// leaves a temporary beside a script. The way out through the program needs none of this:
// closing the channel removes its temporary.
#pragma once

#include <string_view>

namespace host::win32::temporaries {

// Remembers `path` until forget(); the slot, or -1 when none is free or the path is too long
// (a crash then leaves that temporary behind).
int remember(std::wstring_view path);
void forget(int slot);
// Removes every remembered temporary; from any thread, the crash filter's included.
void removeAll() noexcept;

}  // namespace host::win32::temporaries
