// How long an injected fault lasts, for the fakes that fail calls on demand.
#pragma once

namespace support {

enum class FaultMode {
  Transient,   // only the n-th call fails
  Persistent,  // the n-th call and every later one fail
};

}  // namespace support
