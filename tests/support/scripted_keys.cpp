/*
 * Flattens the script's pieces into one list of steps, keys and marks, and moves a single position
 * through it: readKey() passes over marks, discardTypeAhead() stops just behind the next one.
 */
#include "tests/support/scripted_keys.h"

namespace support {

std::vector<host::Key> keys(std::string_view typed) {
  std::vector<host::Key> result;
  result.reserve(typed.size());
  for (char c : typed) result.push_back({host::KeyName::Byte, static_cast<std::uint8_t>(c)});
  return result;
}

host::Key key(host::KeyName name, std::uint8_t byte) {
  return {name, byte};
}

KeyScript typeAheadEnd() {
  KeyScript mark(std::vector<host::Key>{});
  mark.typeAheadEnd = true;
  return mark;
}

ScriptedKeys::ScriptedKeys(std::initializer_list<KeyScript> pieces) {
  for (const KeyScript& piece : pieces) add(piece);
}

void ScriptedKeys::add(const KeyScript& piece) {
  // The mark goes before the piece's own keys, so those survive the discard that ends at it.
  if (piece.typeAheadEnd) steps_.push_back({host::Key{}, true});
  for (const host::Key& k : piece.keys) steps_.push_back({k, false});
}

host::Key ScriptedKeys::readKey() {
  ++reads_;
  while (next_ < steps_.size() && steps_[next_].mark) ++next_;
  // The position stays at the end, so further reads give the same answer until add() appends
  // steps.
  if (next_ == steps_.size()) return key(host::KeyName::EndOfInput);
  return steps_[next_++].key;
}

void ScriptedKeys::discardTypeAhead() {
  ++discards_;
  while (next_ < steps_.size() && !steps_[next_].mark) ++next_;
  if (next_ < steps_.size()) ++next_;  // the mark itself
}

std::size_t ScriptedKeys::remaining() const {
  std::size_t count = 0;
  for (std::size_t i = next_; i < steps_.size(); ++i) count += steps_[i].mark ? 0 : 1;
  return count;
}

}  // namespace support
