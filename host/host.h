// The host seam: everything textio and app see of the machine they run on. textio and app use
// only the interfaces of this folder; a host (host/posix/, host/win32/) implements them, and main
// wires its implementations to the program. Nothing here calls the operating system.
//
// The interfaces:
// - display.h       Display: the screen that repeats the console model's cells;
// - byte_stream.h   ByteStream: standard output as bytes;
// - keys.h          KeySource and Key: the keyboard or the piped answers;
// - clock.h         Clock: monotonic time for the tone's deadline;
// - speaker.h       Speaker: the tone's start and end;
// - file_system.h   FileSystem: drive-letter names, handles, block transfers, devices;
// - program_host.h  ProgramHost: what a main hands the program and what its end asks.
// What every host shares:
// - whole_file.h     the rule of files written whole, above each host's primitives;
// - host_step.h      the host answers whose failure class depends on the step, one table;
// - cp437.h          the glyph of each code page 437 byte, and the way back for typed characters;
// - key_decoder.h    the pure decoder of a terminal's key sequences;
// - screen_mirror.h  the cell diff that turns the console's changes into escape sequences on
//                    one buffer (TerminalWatch: what it asks of the terminal it draws on).
// - locale_text.h    code page 437 to and from the host's encoding (UTF-8, Latin-1), the
//                    arguments as given; command_line.h the arguments joined;
// - key_pulse.h      how often long work writes the screen out and reads the keyboard;
// - stream_line_ends.h  the bare LF of piped answers as CR LF.
#pragma once

#include "host/byte_stream.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/file_system.h"
#include "host/keys.h"
#include "host/speaker.h"
