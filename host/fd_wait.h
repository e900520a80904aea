// Waiting for input on a descriptor and the wake-up pipe of the signal handlers, and reading
// it: the one place where the key readers meet EINTR.
#pragma once

#include <cstddef>

namespace host {

enum class Readiness { Input, Wake, Timeout };

// Waits until `fd` has input (or its end, or an error), `wakeFd` is readable, or `timeoutMs`
// (-1: no limit) have passed. A signal that interrupts the wait counts as Wake: its handler has
// recorded it. `wakeFd` may be -1.
Readiness waitForInput(int fd, int wakeFd, int timeoutMs);

// read() retried on EINTR; 0 at the end, -1 (errno set) on failure.
long readSome(int fd, char* bytes, std::size_t size);

}  // namespace host
