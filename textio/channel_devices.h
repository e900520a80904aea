// The devices behind the channels: what a device word opens and in which direction, how the
// bytes and line ends of the screen and the console output reach the console, and the keyboard
// read as bytes. The table of channels lives in channels.h, the write side in channel_writer.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "textio/channels.h"
#include "textio/error.h"
#include "textio/file_names.h"
#include "textio/input_source.h"

namespace host {
class KeySource;   // host/keys.h
class ByteStream;  // host/byte_stream.h
}  // namespace host

namespace textio {

class Console;

// What a channel is open on.
enum class ChannelKind : std::uint8_t {
  DiskFile,
  CharacterDevice,  // a disk name that the file system reports as a character device
  Keyboard,
  Screen,
  ConsoleOutput,
  SerialPort,
  Printer,
};

// What the devices of the channels write to and read from.
struct Devices {
  host::FileSystem& files;
  Console& console;
  host::KeySource& keyboard;
  host::ByteStream& standardOutput;
};

// Raises 68 for "PIPE:" and 54 for a direction the device does not support.
void checkDirection(DeviceWord word, ChannelMode mode);

// The kind of channel a device word opens.
ChannelKind kindOf(DeviceWord word);

// Opens the port of a printer or serial word on the host; raises the device-level number of a
// failure, 68 for any other.
host::FileHandle openPort(Devices& devices, DeviceWord word, ChannelMode mode);

// A byte for the screen or the console output goes to the console, or to the standard output
// while the console is a stream; true when `kind` is one of the two and the byte was taken.
bool routeToConsole(Devices& devices, ChannelKind kind, std::uint8_t byte);

// The console output ends its lines with the console's own line end while it is a screen.
bool takesConsoleLineEnd(const Devices& devices, ChannelKind kind);

// The line end is 13 10, but 13 alone on the screen and a serial port.
inline bool lineEndHasLineFeed(ChannelKind kind) {
  return kind != ChannelKind::Screen && kind != ChannelKind::SerialPort;
}

// Whatever the console output still holds goes out when its channel is closed.
void flushDevice(Devices& devices, ChannelKind kind);

// The failure of the end test on a device that has none: 5 on the keyboard, the screen and the
// printers, 54 on the console output; 0 where the test is answered.
ErrorCode endTestFailure(ChannelKind kind);

// Keys as bytes for "KYBD:": typed bytes, Backspace and Esc; keys without a character give
// nothing, the end of the input ends the data, Break interrupts the program.
class KeyboardReader : public ByteSource {
 public:
  explicit KeyboardReader(host::KeySource& keys) : keys_(&keys) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override;

 private:
  host::KeySource* keys_;
};

}  // namespace textio
