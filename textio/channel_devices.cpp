/*
 * Turns device words into channel kinds and host ports, and moves single bytes between a channel
 * and the console, the standard output or the keyboard. A word has to pass checkDirection first,
 * because the mappings after it refuse nothing: their default branches would take Pipe for a
 * printer and for the port Com1. Once a channel is open, the functions go by its kind alone. Apart
 * from the key source a KeyboardReader points to, no state is kept here; the devices are handed in
 * with each call.
 */
#include "textio/channel_devices.h"

#include <string_view>

#include "host/byte_stream.h"
#include "host/keys.h"
#include "textio/console.h"
#include "textio/control_bytes.h"
#include "textio/file_errors.h"
#include "textio/trap.h"

namespace textio {

void checkDirection(DeviceWord word, ChannelMode mode) {
  const bool reading = mode == ChannelMode::Read;
  switch (word) {
    case DeviceWord::Pipe:
      // This case has no break: it relies on raiseError throwing, or Pipe would be judged as a
      // keyboard.
      raiseError(errors::DeviceUnavailable);
    case DeviceWord::Keyboard:
      if (!reading) raiseError(errors::BadFileMode);
      return;
    case DeviceWord::Screen:
    case DeviceWord::Console:
    case DeviceWord::Lpt1:
    case DeviceWord::Lpt2:
    case DeviceWord::Lpt3:
      if (reading) raiseError(errors::BadFileMode);
      return;
    case DeviceWord::Com1:
    // The serial ports work in both directions, so there is nothing to refuse.
    case DeviceWord::Com2:
      return;
  }
}

ChannelKind kindOf(DeviceWord word) {
  switch (word) {
    case DeviceWord::Keyboard:
      return ChannelKind::Keyboard;
    case DeviceWord::Screen:
      return ChannelKind::Screen;
    case DeviceWord::Console:
      return ChannelKind::ConsoleOutput;
    case DeviceWord::Com1:
    case DeviceWord::Com2:
      return ChannelKind::SerialPort;
    default:
      return ChannelKind::Printer;
  }
}

namespace {

host::DevicePort portOf(DeviceWord word) {
  switch (word) {
    case DeviceWord::Com2:
      return host::DevicePort::Com2;
    case DeviceWord::Lpt1:
      return host::DevicePort::Lpt1;
    case DeviceWord::Lpt2:
      return host::DevicePort::Lpt2;
    case DeviceWord::Lpt3:
      return host::DevicePort::Lpt3;
    default:
      return host::DevicePort::Com1;
  }
}

}  // namespace

host::FileHandle openPort(Devices& devices, DeviceWord word, ChannelMode mode) {
  host::FileHandle handle = -1;
  const host::FileError error =
      devices.files.openDevice(portOf(word), mode == ChannelMode::Write, handle);
  if (error != host::FileError::None) {
    // A code of 0 means the failure has no device-level number; it must not be raised as it
    // stands.
    const ErrorCode code = deviceLevelCode(error);
    raiseError(code != 0 ? code : errors::DeviceUnavailable);
  }
  return handle;
}

// On false the byte is still the caller's: ChannelWriter::store then puts it into its own block.
bool routeToConsole(Devices& devices, ChannelKind kind, std::uint8_t byte) {
  switch (kind) {
    case ChannelKind::Screen:
      devices.console.putChar(byte);
      return true;
    case ChannelKind::ConsoleOutput:
      if (!devices.console.outputStreamMode()) {
        devices.console.putChar(byte);
      } else {
        // The explicit length 1 lets a zero byte through too. The view points at the parameter, so
        // it is valid only during this call.
        devices.standardOutput.write(std::string_view(reinterpret_cast<char*>(&byte), 1));
      }
      return true;
    default:
      return false;
  }
}

bool takesConsoleLineEnd(const Devices& devices, ChannelKind kind) {
  // In stream mode this is false, and the line end travels as the bytes 13 and 10 through
  // routeToConsole.
  return kind == ChannelKind::ConsoleOutput && !devices.console.outputStreamMode();
}

void flushDevice(Devices& devices, ChannelKind kind) {
  if (kind == ChannelKind::ConsoleOutput) devices.standardOutput.flush();
}

ErrorCode endTestFailure(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::Keyboard:
    case ChannelKind::Screen:
    case ChannelKind::Printer:
      return errors::IllegalFunctionCall;
    case ChannelKind::ConsoleOutput:
      return errors::BadFileMode;
    default:
      return 0;
  }
}

// Delivers at most one byte per call, however large the buffer. As 0 stands for the end of the
// data, a key without a byte must not return 0; the loop waits for the next key instead.
std::size_t KeyboardReader::read(std::uint8_t* buffer, std::size_t size) {
  // Returns before readKey, so that no key is taken and lost when there is no room for it.
  if (size == 0) return 0;
  for (;;) {
    const host::Key key = keys_->readKey();
    switch (key.name) {
      case host::KeyName::Byte:
        buffer[0] = key.byte;
        return 1;
      case host::KeyName::Backspace:
        buffer[0] = control::Backspace;
        return 1;
      case host::KeyName::Esc:
        buffer[0] = control::Escape;
        return 1;
      case host::KeyName::EndOfInput:
        return 0;
      case host::KeyName::Break:
        // Leaves by an exception; if it returned, Break would be skipped like a key without a
        // character.
        interruptProgram();
      default:
        break;
    }
  }
}

}  // namespace textio
