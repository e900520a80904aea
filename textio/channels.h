// Files and devices by channel number 1 to 255: the table that opens them (with the name
// normalization and the checks of files in use), hands out the sink of a channel opened for
// writing and the source of one opened for reading, answers the end test, and closes them.
// The write side of a channel (its block and column) lives in channel_writer.h, the read side
// of a file in file_reader.h, what the device words open and how in channel_devices.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "textio/file_names.h"
#include "textio/input_source.h"
#include "textio/output_sink.h"
#include "textio/text.h"

namespace host {
class FileSystem;  // host/file_system.h
class KeySource;   // host/keys.h
class ByteStream;  // host/byte_stream.h
}  // namespace host

namespace textio {

class Console;

enum class ChannelMode { Read, Write };

// How a close leaves a file written whole (host/file_system.h): put in its place once every byte
// reached it, or left as it was before the open, as after any failure or interruption.
enum class Closing { Keep, Abandon };

class ChannelTable {
 public:
  // The console serves "SCRN:", `keyboard` "KYBD:", `standardOutput` "CONS:" (through the
  // console while it is a screen). All four must outlive the table.
  ChannelTable(host::FileSystem& files, Console& console, host::KeySource& keyboard,
               host::ByteStream& standardOutput);
  // Writes out and closes what is still open, as well as it can, leaving files written whole as
  // they were; reports nothing.
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Raises 52, 53, 54, 55, 57, 64, 67, 68, 70, 75, 76 and the device-level numbers; a failed
  // open leaves the channel not open and nothing on disk changed.
  void openChannel(const Text& name, std::int16_t channel, ChannelMode mode);
  // Handles the listed channels from the last to the first; channels not open are skipped. A
  // written channel is flushed either way, and a failure is raised either way.
  void closeChannels(std::initializer_list<std::int16_t> channels, Closing closing = Closing::Keep);
  void closeAllChannels(Closing closing = Closing::Keep);
  // Remembers the host identity of the file open on `channel` (none when it holds no host
  // file): until the next call, opening that file for writing gives 55 as if it were still
  // open, also after the channel is closed. The file a conversion read is never replaced.
  void keepIdentityOf(std::int16_t channel);
  // Frees a channel without writing its buffer and without any failure (the recovery uses it
  // so that a script left open by a failed write never blocks the next attempt); a file written
  // whole stays as it was.
  void releaseChannel(std::int16_t channel);

  // Raise 52 (not open, or outside 1..255) and 54 (opened for reading). A sink or source
  // stays valid until the next open; once its channel was freed, a sink raises 52 and a source
  // reads no further block.
  OutputSink& selectOutputChannel(std::int16_t channel);
  // Raise 52 and 62 (opened for writing).
  InputSource& selectInputChannel(std::int16_t channel);
  // The end test's lookup: 52, 54 for a channel opened for writing, 5 or 54 for devices.
  bool atEnd(std::int16_t channel);

  bool isOpen(std::int16_t channel) const;
  // Whether two open channels hold one host file, by its identity (through a link or under
  // another spelling of its name); false where either holds none.
  bool holdSameFile(std::int16_t channel, std::int16_t other);

  // How the disk names of later opens are normalized; short 8.3 names until set otherwise.
  void setNameRule(NameRule rule);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace textio
