// The speaker's stand-in. A tone's length is the console's business; the speaker only marks
// its start and its end.
#pragma once

namespace host {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void startTone(int frequency) = 0;
  virtual void stopTone() = 0;
};

}  // namespace host
