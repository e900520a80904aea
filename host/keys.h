// Keys as the line editor sees them, whatever terminal or stream they come from.
#pragma once

#include <cstdint>

namespace host {

enum class KeyName : std::uint8_t {
  Byte,         // a typed byte, `byte` holds it: code page 437, control bytes 0-31 included
  Backspace,    // the Backspace key (127 or 8 on a terminal)
  Del,
  Ins,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PgUp,
  PgDn,
  CtrlLeft,
  CtrlRight,
  CtrlHome,
  CtrlEnd,
  CtrlPgDn,
  ShiftTab,
  Esc,          // a lone ESC on a terminal
  Alt,          // Alt with a letter; `byte` holds the letter
  Function,     // F1 to F12 and other keys that give no character
  Unmappable,   // a character without a code page 437 byte: refused with the bell
  Break,        // Ctrl+Break: on a terminal, SIGINT while a line is read
  EndOfInput,   // the input ended
  Resize,       // the terminal has a new size: the screen is to follow it (no key was typed)
};

struct Key {
  KeyName name = KeyName::Byte;
  std::uint8_t byte = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until a key arrives. A stream yields every byte as KeyName::Byte (a bare LF as
  // 13 10) and EndOfInput at its end.
  virtual Key readKey() = 0;
  // Drops keys typed ahead (the key prompt of the fatal report empties the buffer).
  virtual void discardTypeAhead() = 0;
  // True once an interruption (SIGINT, SIGTERM, SIGHUP from outside) is waiting to be acted on
  // at the next safe point.
  virtual bool interruptPending() = 0;
  // The interruption waiting is a Ctrl+C typed at the keyboard (found while the program
  // worked, or read as a key), not a signal from outside.
  virtual bool interruptTyped() { return false; }
};

}  // namespace host
