// The host seam: everything textio and app see of the machine they run on. textio and app use
// only the interfaces of this folder; a host (host/posix/ today) implements them, and main wires
// its implementations to the program. Nothing here calls the operating system.
//
// The interfaces:
// - display.h       Display: the screen that repeats the console model's cells;
// - byte_stream.h   ByteStream: standard output as bytes;
// - keys.h          KeySource and Key: the keyboard or the piped answers;
// - clock.h         Clock: monotonic time for the tone's deadline;
// - speaker.h       Speaker: the tone's start and end;
// - file_system.h   FileSystem: drive-letter names, handles, block transfers, devices.
// What every host shares:
// - cp437.h          the glyph of each code page 437 byte, and the way back for typed characters;
// - key_decoder.h    the pure decoder of a terminal's key sequences;
// - screen_mirror.h  the cell diff that turns the console's changes into escape sequences on
//                    one buffer (TerminalWatch: what it asks of the terminal it draws on).
#pragma once

#include "host/byte_stream.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/file_system.h"
#include "host/keys.h"
#include "host/speaker.h"
