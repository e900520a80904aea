// Waiting on descriptors: the one place where the program blocks for a file, a device, a FIFO
// or a stalled output, and where the key readers meet EINTR. Every wait also watches the
// wake-up pipe of the signal handlers and the keyboard, so that a signal from outside or a
// Ctrl+C typed meanwhile ends it at once.
#pragma once

#include <cstddef>
#include <functional>

namespace host {

enum class Readiness { Input, Wake, Timeout };

// Waits until `fd` has input (or its end, or an error), `wakeFd` is readable, or `timeoutMs`
// (-1: no limit) have passed. A signal that interrupts the wait counts as Wake: its handler has
// recorded it. `wakeFd` may be -1.
Readiness waitForInput(int fd, int wakeFd, int timeoutMs);

// read() retried on EINTR; 0 at the end, -1 (errno set) on failure.
long readSome(int fd, char* bytes, std::size_t size);

// write() that never blocks, also on a descriptor that blocks (a terminal or pipe shared with
// the calling shell): a blocking write of more bytes than the output has room for would wait for
// a reader that may never come, after every signal had already arrived. The descriptor's flags
// are as before when it returns. Async-signal-safe; the count written, or -1 (errno set, EAGAIN
// when there is no room).
long writeWithoutBlocking(int fd, const char* bytes, std::size_t size);

// The keyboard that the waits watch: when `fd` has bytes, `look` reads them (keeping them for
// the next prompt) and tells whether a Ctrl+C was among them or the terminal has gone; it
// records the interruption itself. An empty `look` stops the watch.
void watchKeyboard(int fd, std::function<bool()> look);

// Stops watching the keyboard (it has ended for good); may be called from within `look`.
void stopWatchingKeyboard();

// Runs before a wait that blocks (the host writes the screen out there); never from within
// itself, so an output that waits does not flush again.
void setBeforeBlocking(std::function<void()> hook);

enum class WaitOutcome { Ready, Interrupted, Resized };

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT; its end, a hang-up and an error
// count as ready: the transfer tells which), however long that takes, unless an interruption
// is recorded (a signal, a typed Ctrl+C) before or meanwhile. With `stopOnResize` the wait also
// ends when the terminal changes its size meanwhile, so that the screen can follow it before
// the wait goes on. `flushFirst` runs the before-blocking hook when the descriptor is not ready
// at once.
WaitOutcome waitUntilReady(int fd, short events, bool flushFirst = true, bool stopOnResize = false);

// An interruption has been recorded.
bool interruptionRecorded();

}  // namespace host
