// A keyboard that plays a script: the keys given, in order, then KeyName::EndOfInput for ever.
//
//   support::ScriptedKeys keys{"BOARD", host::KeyName::Left, "X\r"};
//   support::ScriptedKeys more{support::keys("RACK.DRL\r"), support::key(host::KeyName::Esc)};
//
// A text piece types its bytes one by one as KeyName::Byte keys ("\r" is Enter, "\x03" Ctrl+C);
// a KeyName piece is that named key; a Key piece is taken as it is. typeAheadEnd() marks where
// the keys typed ahead end: discardTypeAhead() drops the keys up to the next mark (all the
// remaining keys when there is none), so that a script can answer a prompt that first empties
// the keyboard buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/keys.h"

namespace support {

// Each byte of `typed` as a KeyName::Byte key.
std::vector<host::Key> keys(std::string_view typed);
// A named key; `byte` is the letter for KeyName::Alt.
host::Key key(host::KeyName name, std::uint8_t byte = 0);

// One piece of a script.
struct KeyScript {
  KeyScript(const char* typed) : KeyScript(std::string_view(typed)) {}  // NOLINT: reads naturally
  KeyScript(std::string_view typed) : keys(support::keys(typed)) {}     // NOLINT
  KeyScript(const std::string& typed) : keys(support::keys(typed)) {}   // NOLINT
  KeyScript(host::KeyName name) : keys{key(name)} {}                    // NOLINT
  KeyScript(host::Key one) : keys{one} {}                               // NOLINT
  KeyScript(std::vector<host::Key> many) : keys(std::move(many)) {}     // NOLINT
  std::vector<host::Key> keys;
  bool typeAheadEnd = false;
};

// The mark where the keys typed ahead end (see discardTypeAhead).
KeyScript typeAheadEnd();

class ScriptedKeys : public host::KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyScript> pieces);

  // Appends more keys to the script.
  void add(const KeyScript& piece);
  // Makes interruptPending() answer `pending` (an interruption from outside).
  void setInterruptPending(bool pending) { interruptPending_ = pending; }

  host::Key readKey() override;
  void discardTypeAhead() override;
  bool interruptPending() override { return interruptPending_; }

  // Keys not yet read (marks not counted), and how many readKey calls were made.
  std::size_t remaining() const;
  int reads() const { return reads_; }
  int discards() const { return discards_; }

 private:
  struct Step {
    host::Key key;
    bool mark = false;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int reads_ = 0;
  int discards_ = 0;
  bool interruptPending_ = false;
};

}  // namespace support
