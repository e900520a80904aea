// The one retry of a call that a signal interrupted (EINTR) before it did anything. The signal
// handlers only record; the interrupted call is made again, and the flow notices what they
// recorded at its next safe point.
#pragma once

#include <cerrno>

namespace host {

// Makes `call` again while it fails with -1 and errno EINTR; returns its first other result.
// Async-signal-safe when `call` is.
template <typename Call>
auto retryOnEintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace host
