// A channel table on a file system of the test's choice, with a recording console, keyboard
// and standard output, for tests of what channels open, read and write.
//
//   struct Fixture : ::testing::Test, support::ChannelRig<support::MemoryFileSystem> {};
//   files.addFile("C:\\PCB\\BOARD.DRL", "data");
//   EXPECT_EQ(open("board.drl", 1, textio::ChannelMode::Read), 0);
//   EXPECT_EQ(support::readAll(table.selectInputChannel(1)), "data");
//
// A file system that needs something built before it (recorded system calls) takes it from an
// earlier base of the fixture: `HostFiles() : ChannelRig({}, calls) {}`.
#pragma once

#include <string>
#include <utility>

#include "tests/support/channel_bytes.h"
#include "tests/support/console_rig.h"
#include "tests/support/recording_display.h"
#include "tests/support/scripted_keys.h"
#include "textio/channels.h"
#include "textio/console.h"

namespace support {

template <class Files>
struct ChannelRig {
  ChannelRig() : ChannelRig(textio::ConsoleSetup{}) {}
  // `setup` goes to the console, `fileArguments` to the file system.
  template <class... FileArguments>
  explicit ChannelRig(textio::ConsoleSetup setup, FileArguments&&... fileArguments)
      : files(std::forward<FileArguments>(fileArguments)...), rig(setup) {}

  // The error number with which opening `name` on `channel` fails, 0 when the open succeeds.
  int open(const std::string& name, int channel, textio::ChannelMode mode) {
    return openError(table, name, channel, mode);
  }

  Files files;
  ConsoleRig rig;
  ScriptedKeys keys;
  RecordingStream standardOutput;
  textio::ChannelTable table{files, rig.console, keys, standardOutput};
};

}  // namespace support
