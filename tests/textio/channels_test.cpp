/*
 * Runs a channel table on an in-memory file system and checks it from outside: the error number of
 * an operation (0 for success), the log of file system calls, the bytes left in files or on
 * devices, and the handles still open. The fixture holds the table with its file system, keys,
 * console and standard output, and the tests share those objects between steps. A test first sets
 * up files and armed failures, then opens a channel, selects its sink or source, moves bytes and
 * closes or releases it. Writes are buffered for disk files, so many results can be checked only
 * after the close, and the log has to be cleared where earlier calls would blur a count.
 */
#include "textio/channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/channel_bytes.h"
#include "tests/support/channel_rig.h"
#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_keys.h"
#include "textio/fields.h"
#include "textio/trap.h"

namespace {

using host::FileError;
using support::errorOf;
using support::FsCall;
using support::pattern;
using support::readAll;
using support::writeAll;
using textio::ChannelMode;
using textio::Text;

constexpr auto Read = ChannelMode::Read;
constexpr auto Write = ChannelMode::Write;
// The full names that "board.drl" and "board.scr" turn into: the tests open the short lower-case
// forms, and the table completes them with the current directory C:\PCB in upper case. The
// in-memory file system is asked by the full name.
const std::string Board = "C:\\PCB\\BOARD.DRL";
const std::string Script = "C:\\PCB\\BOARD.SCR";

// The block of a disk file: sizes around it show where a block ends.
constexpr std::size_t Block = textio::FileBlockSize;

// "write 3 N -> M" as the memory file system logs a call.
std::string transfer(const char* call, std::size_t asked, std::size_t done) {
  // The handle is fixed at 3, the number the first file opened in a fresh file system gets, so
  // this fits tests whose transfers go through that one handle. For example, transfer("write", 76,
  // 76) gives "write 3 76 -> 76".
  return std::string(call) + " 3 " + std::to_string(asked) + " -> " + std::to_string(done);
}

// Each test gets a fresh rig, so channel numbers and handle numbers start over. The console setup
// is a constructor argument so that a derived fixture can run the same table with another kind of
// console.
struct ChannelsFixture : ::testing::Test, support::ChannelRig<support::MemoryFileSystem> {
  explicit ChannelsFixture(textio::ConsoleSetup setup = {}) : ChannelRig(setup) {}

  // Gives the matching log lines in the order of the calls. The match is at position 0 and minds
  // case, so "write" finds "write 3 76 -> 76" but not "openWrite C:\PCB\BOARD.SCR".
  std::vector<std::string> callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : files.log()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }
};

// ---- opening ----

TEST_F(ChannelsFixture, OpeningChecksInTheirOrder) {
  // Rows with two faults at once show which check comes first. "CONTROLLER.DRL" has ten characters
  // before its dot and channel 0 is out of range, yet the answer is 64 for the name; "PIPE:" on
  // channel 0 gives 52 for the number, and 68 for the device word once the number is good.
  files.addFile(Board, "data");
  struct Case {
    const char* name;
    int channel;
    ChannelMode mode;
    int expected;
  } cases[] = {
      {"", 1, Read, 52},                // an empty name
      {"CONTROLLER.DRL", 0, Read, 64},  // the name before the channel number
      {"board.drl", 0, Read, 52},
      {"board.drl", 256, Read, 52},
      {"PIPE:", 0, Read, 52},
      {"PIPE:", 1, Read, 68},
      {"PIPE:", 1, Write, 68},
      {"KYBD:", 1, Write, 54},
      {"SCRN:", 1, Read, 54},
      {"CONS:", 1, Read, 54},
      {"LPT1:", 1, Read, 54},
      {"missing.drl", 1, Read, 53},
      {"CON", 1, Read, 53},  // without its colon a device word is a disk name
      {"\\NODIR\\X.DRL", 1, Read, 76},
      {"\\NODIR\\X.DRL", 1, Write, 76},
      {"\\PCB", 1, Read, 75},
      {"\\PCB", 1, Write, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.name, c.channel, c.mode), c.expected) << "«" << c.name << "» " << c.channel;
    EXPECT_FALSE(table.isOpen(1));
  }
  // Some rows fail after the file system has been asked, so this also shows that no refused open
  // leaves a handle behind.
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ChannelsFixture, EachAnswerOfTheFileSystemGivesItsNumber) {
  // The file exists, so an open fails here just because of the armed answer. The same answer can
  // give different numbers by mode: TooManyOpenFiles is 53 when reading and 67 when writing.
  // FileNotFound has no row for writing, because there it leads to creating the file.
  files.addFile(Board, "data");
  struct Case {
    FsCall call;
    FileError answer;
    ChannelMode mode;
    int expected;
  } cases[] = {
      {FsCall::OpenRead, FileError::PathNotFound, Read, 76},
      {FsCall::OpenRead, FileError::FileNotFound, Read, 53},
      {FsCall::OpenRead, FileError::SharingViolation, Read, 70},
      {FsCall::OpenRead, FileError::AccessDenied, Read, 75},
      {FsCall::OpenRead, FileError::TooManyOpenFiles, Read, 53},
      {FsCall::OpenRead, FileError::BadName, Read, 64},
      {FsCall::OpenRead, FileError::Other, Read, 53},
      {FsCall::OpenRead, FileError::WriteProtected, Read, 70},
      {FsCall::OpenRead, FileError::UnitNotRecognised, Read, 68},
      {FsCall::OpenRead, FileError::OutOfPaper, Read, 27},
      {FsCall::OpenRead, FileError::DeviceNotReady, Read, 24},
      {FsCall::OpenRead, FileError::DriveNotReady, Read, 71},
      {FsCall::OpenRead, FileError::MediumNotRecognised, Read, 72},
      {FsCall::OpenRead, FileError::DeviceFailure, Read, 57},
      {FsCall::OpenWrite, FileError::PathNotFound, Write, 76},
      {FsCall::OpenWrite, FileError::SharingViolation, Write, 70},
      {FsCall::OpenWrite, FileError::AccessDenied, Write, 75},
      {FsCall::OpenWrite, FileError::TooManyOpenFiles, Write, 67},
      {FsCall::OpenWrite, FileError::DirectoryFull, Write, 67},
      {FsCall::OpenWrite, FileError::Other, Write, 67},
      {FsCall::OpenWrite, FileError::WriteProtected, Write, 70},
      {FsCall::OpenWrite, FileError::DeviceFailure, Write, 57},
  };
  for (const auto& c : cases) {
    // An armed failure meets the next call of its kind and is then used up, so it has to be set
    // again for each row.
    files.fail(c.call, c.answer);
    EXPECT_EQ(open("board.drl", 1, c.mode), c.expected) << static_cast<int>(c.answer);
    EXPECT_FALSE(table.isOpen(1));
  }
  // The rows for writing aimed at this same file; a refused open must not have cut or changed it.
  EXPECT_EQ(files.contents(Board), "data");
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ChannelsFixture, CreatingAMissingFileForWriting) {
  EXPECT_EQ(open("board.scr", 2, Write), 0);
  // The first openWrite finds no file, so the file is created and opened a second time: creating
  // gives no handle, which is why openWrite appears twice.
  EXPECT_EQ(files.log(), (std::vector<std::string>{"currentDirectory C", "openWrite " + Script,
                                                   "create " + Script, "openWrite " + Script}));
  EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 0);
  EXPECT_TRUE(callsStartingWith("truncate").empty());  // nothing to cut in a new file

  const std::pair<FileError, int> createAnswers[] = {
      {FileError::DirectoryFull, 67},  {FileError::AccessDenied, 75},     {FileError::Other, 67},
      {FileError::WriteProtected, 70}, {FileError::TooManyOpenFiles, 67},
  };
  for (const auto& [answer, expected] : createAnswers) {
    // A failed create leaves no file, so "new.scr" is still missing in the next round and the open
    // gets as far as the create again.
    files.fail(FsCall::Create, answer);
    EXPECT_EQ(open("new.scr", 2, Write), expected) << static_cast<int>(answer);
  }
  // The new file cannot be found again right after creating it.
  files.fail(FsCall::OpenWrite, FileError::FileNotFound, 2);
  // The 2 in the armed failure picks the second openWrite of this open. The first one already
  // fails by itself, as the file is missing, and the create between them succeeds.
  EXPECT_EQ(open("other.scr", 2, Write), 53);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ChannelsFixture, AnOpenChannelCannotBeOpenedAgain) {
  files.addFile(Board, "data");
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  EXPECT_EQ(open("board.drl", 1, Read), 55);
  // "other.drl" does not exist and would give 53 on a free channel. The answer 55 shows that the
  // channel is checked before the file is looked for.
  EXPECT_EQ(open("other.drl", 1, Read), 55);
  EXPECT_EQ(open("board.drl", 3, Read), 0);  // reading the same file twice is allowed
}

// Two ways to reach a file that is already held: by the same normalized name, which is refused
// before the file system is asked to open anything, and by a link, whose name differs though the
// file is the same. Opening for writing would put the old contents at risk, so both must end in 55
// with no truncation and no write.
TEST_F(ChannelsFixture, AFileHeldByAChannelIsNeverOpenedForWriting) {
  files.addFile(Script, "old contents");
  files.addLink("C:\\PCB\\LINK.SCR", Script);
  ASSERT_EQ(open("board.scr", 1, Read), 0);
  files.clearLog();
  EXPECT_EQ(open("C:\\PCB\\BOARD.SCR", 2, Write), 55);  // the same name after normalization
  EXPECT_EQ(callsStartingWith("openWrite"), std::vector<std::string>{});  // nothing opened
  EXPECT_EQ(open("link.scr", 2, Write), 55);  // another name of the same file
  // Channel 1 is itself the open one here, so this request collides both by number and by file.
  EXPECT_EQ(open("c:\\pcb\\board.scr", 1, Write), 55);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(files.contents(Script), "old contents");
  EXPECT_TRUE(callsStartingWith("truncate").empty());
  EXPECT_TRUE(callsStartingWith("write").empty());
  // The one handle left is the reader on channel 1; whatever the refused attempts opened has been
  // given back.
  EXPECT_EQ(files.openHandles(), 1);
}

TEST_F(ChannelsFixture, ACharacterDeviceIsSwitchedToRawTransfer) {
  // The last argument makes the entry a character device instead of a disk file, although it is
  // found under an ordinary path.
  files.addFile("C:\\PCB\\TTY", "", true);
  ASSERT_EQ(open("tty", 1, Write), 0);
  EXPECT_EQ(files.rawHandles(), 1);
  table.closeChannels({1});
  // The switch to raw transfer comes after the open has succeeded, so this failure happens with a
  // handle in hand. The open must close that handle and leave the channel free.
  files.fail(FsCall::RawTransfer, FileError::DeviceFailure);
  EXPECT_EQ(open("tty", 1, Write), 57);
  EXPECT_FALSE(table.isOpen(1));
  EXPECT_EQ(files.openHandles(), 0);
}

// ---- the sink of a channel opened for writing ----

TEST_F(ChannelsFixture, WritesGoOutInWholeBlocks) {
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  // Two full blocks and 76 bytes over. The first two writes are forced by the byte that follows a
  // full buffer, the last 76 bytes go out with the close.
  const std::string bytes = pattern(2 * Block + 76);
  writeAll(sink, bytes.substr(0, Block));
  EXPECT_TRUE(callsStartingWith("write").empty());  // a full buffer waits for the next byte
  writeAll(sink, bytes.substr(Block));
  table.closeChannels({2});
  EXPECT_EQ(callsStartingWith("write"),
            (std::vector<std::string>{transfer("write", Block, Block),
                                      transfer("write", Block, Block), transfer("write", 76, 76)}));
  EXPECT_EQ(files.contents(Script), bytes);
}

// Three ways to leave a file whose cut is still pending: closed with bytes in the buffer, closed
// without any, and released. The two closes carry out the cut, the release drops it together with
// the buffered bytes.
TEST_F(ChannelsFixture, AnExistingFileIsCutOnlyWhenItsFirstBlockIsWritten) {
  files.addFile(Script, "old contents");
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  // Three bytes fit in the buffer, so nothing has reached the file when the old contents are
  // checked next.
  writeAll(table.selectOutputChannel(2), "new");
  EXPECT_EQ(files.contents(Script), "old contents");  // a failure now would leave it whole
  table.closeChannels({2});
  EXPECT_EQ(files.contents(Script), "new");

  ASSERT_EQ(open("board.scr", 2, Write), 0);
  table.closeChannels({2});
  EXPECT_EQ(files.contents(Script), "");  // opened for writing and closed at once

  files.addFile(Board, "kept");
  ASSERT_EQ(open("board.drl", 3, Write), 0);
  writeAll(table.selectOutputChannel(3), "lost");
  table.releaseChannel(3);  // freed without writing: the old contents stay
  EXPECT_EQ(files.contents(Board), "kept");
  EXPECT_FALSE(table.isOpen(3));
}

TEST_F(ChannelsFixture, TheColumnCountsPrintableBytesSinceTheLast13) {
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  EXPECT_EQ(sink.width(), 0);
  // Of these four bytes just A and B count: the column takes bytes of 32 and more, and a tab is
  // not expanded.
  writeAll(sink, "AB\t\x01");
  EXPECT_EQ(sink.column(), 2);
  sink.writeChar(10);
  EXPECT_EQ(sink.column(), 2);
  sink.writeChar(13);
  EXPECT_EQ(sink.column(), 0);
  writeAll(sink, std::string(257, 'x'));
  EXPECT_EQ(sink.column(), 1);  // eight bits: 257 wraps to 1
  sink.lineEnd();
  EXPECT_EQ(sink.column(), 0);
  table.closeChannels({2});
  // The single 10 and 13 written above stay in the order they were given, "\n\r"; just lineEnd
  // produces the pair 13, 10.
  EXPECT_EQ(files.contents(Script), "AB\t\x01\n\r" + std::string(257, 'x') + "\r\n");
}

// A line end is the bytes 13 and 10 as two single bytes would be, also where the block fills
// between them or before them; a full disk on the way counts like theirs.
TEST_F(ChannelsFixture, ALineEndActsAsItsTwoBytes) {
  // The lengths put the line end at each critical place. With Block - 3 the pair and the following
  // 'x' fill the block exactly; with Block - 2 the pair fills it; with Block - 1 the 13 fills it
  // and the 10 forces the write; with Block the 13 forces it; with 2 * Block - 2 the same happens
  // in the second block.
  for (const std::size_t before :
       {std::size_t{0}, Block - 3, Block - 2, Block - 1, Block, 2 * Block - 2}) {
    for (const bool diskFull : {false, true}) {
      auto prepare = [diskFull](support::MemoryFileSystem& fs) {
        if (diskFull) fs.limitWrites(300);
        return Script;
      };
      const std::string text = pattern(before);
      // Each run has its own file system and table, so handle numbers and logs start equal and can
      // be compared line by line.
      auto run = [&](bool asLineEnd) {
        support::MemoryFileSystem fs;
        support::ScriptedKeys noKeys;
        support::RecordingStream noOutput;
        textio::ChannelTable channels{fs, rig.console, noKeys, noOutput};
        channels.openChannel(Text(prepare(fs)), 2, Write);
        textio::OutputSink& sink = channels.selectOutputChannel(2);
        // Four results in a fixed order: the failure of the text, the failure of the line end, the
        // column after it, and the failure of one more byte. The last shows whether the channel
        // still takes bytes.
        std::vector<int> seen;
        seen.push_back(errorOf([&] { sink.writeBytes(text); }));
        // When the 13 fails, the 10 is not tried, because the error leaves the lambda. lineEnd has
        // to stop at the same point to give the same log.
        seen.push_back(errorOf([&] {
          if (asLineEnd) {
            sink.lineEnd();
          } else {
            sink.writeChar(13);
            sink.writeChar(10);
          }
        }));
        seen.push_back(sink.column());
        seen.push_back(errorOf([&] { sink.writeChar('x'); }));
        // The close may fail or find the channel already gone; its number is dropped here, and
        // what it did to the file shows in the log.
        errorOf([&] { channels.closeChannels({2}); });
        return std::make_pair(seen, fs.log());
      };
      const auto [asBytes, bytesLog] = run(false);
      const auto [asLineEnd, lineEndLog] = run(true);
      EXPECT_EQ(asLineEnd, asBytes) << before << (diskFull ? " on a full disk" : "");
      EXPECT_EQ(lineEndLog, bytesLog) << before << (diskFull ? " on a full disk" : "");
    }
  }
}

// Runs of every length up to 24 with no, one or two 13s at every place, each after the last:
// the column counts the bytes of 32 and more behind the last 13 of the run, or adds them all.
TEST_F(ChannelsFixture, TheColumnAfterARunCountsFromItsLast13) {
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  std::string written;
  // Carried from one run to the next, as the sink's own column is: a run without a 13 adds to what
  // the runs before it left.
  int expected = 0;
  auto check = [&](const std::string& run) {
    for (char c : run) {
      // Plain char may be signed, and then 0x80 and 0xFF would be negative and count as control
      // bytes. As unsigned bytes they are 128 and 255 and move the column.
      const auto byte = static_cast<std::uint8_t>(c);
      expected = byte == 13 ? 0 : (expected + (byte >= 32 ? 1 : 0)) % 256;
    }
    sink.writeBytes(run);
    written += run;
    ASSERT_EQ(sink.column(), expected) << "after «" << run << "»";
  };
  for (std::size_t length = 1; length <= 24; ++length) {
    std::string run;
    // One round of these eight bytes adds 5 to the column: a, b, the space, 0x80 and 0xFF count,
    // while the tab, 0x1F and 0x01 do not.
    for (std::size_t i = 0; i < length; ++i) run.push_back("ab\t\x1F \x80\x01\xFF"[i % 8]);
    check(run);
    for (std::size_t first = 0; first < length; ++first) {
      // Starting at `first` makes the two places equal once per round, which gives the runs with a
      // single 13. Length 24 alone gives 300 marked runs.
      for (std::size_t second = first; second < length; ++second) {
        std::string marked = run;
        marked[first] = 13;
        marked[second] = 13;
        check(marked);
      }
    }
  }
  table.closeChannels({2});
  EXPECT_EQ(files.contents(Script), written);
}

TEST_F(ChannelsFixture, ACharacterDeviceTakesEachByteAtOnceAndDrops26) {
  files.addFile("C:\\PCB\\TTY", "", true);
  ASSERT_EQ(open("tty", 1, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(1);
  writeAll(sink, "A\x1A");
  sink.lineEnd();
  EXPECT_EQ(files.contents("C:\\PCB\\TTY"), "A\r\n");
  // Three writes for four bytes given: A, 13 and 10. The 26 is dropped before the device is
  // called, not sent with an empty write.
  EXPECT_EQ(callsStartingWith("write").size(), 3u);
}

TEST_F(ChannelsFixture, ADiskFullClosesTheFileAndKeepsWhatWasWritten) {
  files.addFile(Script, "old");
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  files.limitWrites(100);
  // The first block is written when byte Block + 1 arrives, and the disk takes 100 bytes of it.
  // The old contents were cut just before, so the file ends as the first 100 new bytes.
  const std::string bytes = pattern(Block + 88);
  EXPECT_EQ(errorOf([&] { writeAll(sink, bytes); }), 61);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(files.contents(Script), bytes.substr(0, 100));
  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 0);  // nothing left to close
  // The sink reference outlives its channel: it may still be called after the failure, but answers
  // 52 like a channel that is not open.
  EXPECT_EQ(errorOf([&] { sink.writeChar('x'); }), 52);      // the old sink refuses
  EXPECT_EQ(errorOf([&] { table.selectOutputChannel(2); }), 52);
  EXPECT_EQ(open("board.scr", 2, Write), 0);  // the number can be used again

  files.addFile("C:\\PCB\\TTY", "", true);
  ASSERT_EQ(open("tty", 3, Write), 0);
  files.limitWrites(0);
  // The same answer means something else on a character device: 57 for a failed device, not 61 for
  // a full disk. It still frees the channel, as on a disk file.
  files.fail(FsCall::Write, FileError::DiskFull);
  EXPECT_EQ(errorOf([&] { table.selectOutputChannel(3).writeChar('x'); }), 57);
  EXPECT_FALSE(table.isOpen(3));
}

TEST_F(ChannelsFixture, AFailedWriteLeavesTheChannelOpen) {
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  // Fills the buffer exactly, so each further byte has to get this block out first and runs into
  // the armed failure.
  writeAll(sink, pattern(Block));
  const std::pair<FileError, int> answers[] = {
      {FileError::SharingViolation, 70},
      {FileError::AccessDenied, 75},
      {FileError::Other, 75},
      {FileError::DeviceFailure, 57},
      {FileError::WriteProtected, 70},
      {FileError::DeviceNotReady, 24},
  };
  for (const auto& [answer, expected] : answers) {
    files.fail(FsCall::Write, answer);
    EXPECT_EQ(errorOf([&] { sink.writeChar('x'); }), expected);
    EXPECT_TRUE(table.isOpen(2));
  }
  sink.writeChar('y');  // the waiting block goes out at last
  table.closeChannels({2});
  // No 'x' is in the file: a byte whose write failed was not taken in, while the waiting block was
  // kept through six failures and written once.
  EXPECT_EQ(files.contents(Script), pattern(Block) + "y");
}

// A file written whole takes the new bytes only when a close keeps it; every other way a
// channel is left keeps the old file (or none), and the closing steps fail as they would.
TEST_F(ChannelsFixture, AFileWrittenWholeChangesOnlyWhenKept) {
  // Has to be set before the file is opened. New bytes then gather in a temporary, and a commit
  // puts them in place of the named file.
  files.writeWhole();
  // `existed` says whether the file holds "old" before the open, `leave` writes and then leaves
  // the channel in its own way and returns the error number, and `failure` is the number it must
  // return.
  struct Case {
    const char* edge;
    bool existed;
    std::function<int(textio::ChannelTable&, support::MemoryFileSystem&)> leave;
    int failure;
    const char* expected;  // null: no file
  };
  using textio::Closing;
  // Three bytes stay in the buffer, so nothing has been sent to the file system when a case starts
  // to leave the channel. In the cases that use a comma, this runs first and the value after the
  // comma is returned.
  const auto write = [](textio::ChannelTable& t) { writeAll(t.selectOutputChannel(2), "new"); };
  const Case cases[] = {
      {"kept", true,
       [&](auto& t, auto&) { return write(t), errorOf([&] { t.closeChannels({2}); }); }, 0, "new"},
      {"kept, new", false,
       [&](auto& t, auto&) { return write(t), errorOf([&] { t.closeAllChannels(); }); }, 0, "new"},
      {"abandoned", true,
       [&](auto& t, auto&) {
         return write(t), errorOf([&] { t.closeChannels({2}, Closing::Abandon); });
       },
       0, "old"},
      {"abandoned, new", false,
       [&](auto& t, auto&) {
         return write(t), errorOf([&] { t.closeAllChannels(Closing::Abandon); });
       },
       0, nullptr},
      {"released", true, [&](auto& t, auto&) { return write(t), t.releaseChannel(2), 0; }, 0,
       "old"},
      {"a flush that fails while kept", true,
       [&](auto& t, auto& f) {
         write(t);
         // Armed after the bytes were given, so it meets the flush inside the close. The close
         // reports 57 and must not commit what it could not write.
         f.fail(FsCall::Write, FileError::DeviceFailure);
         return errorOf([&] { t.closeChannels({2}); });
       },
       57, "old"},
      {"a commit that fails", false,
       [&](auto& t, auto& f) {
         write(t);
         // Here the bytes are written and the last step fails. As there was no file before, there
         // must be none afterwards, and the temporary must be gone too.
         f.fail(FsCall::Commit, FileError::DeviceFailure);
         return errorOf([&] { t.closeChannels({2}); });
       },
       57, nullptr},
      {"a full disk", true,
       [&](auto& t, auto& f) {
         f.limitWrites(2);
         // More than a block, so the failure comes while writing and not at a close. Two bytes
         // reach the temporary, and the named file keeps "old".
         const int code = errorOf([&] { writeAll(t.selectOutputChannel(2), pattern(Block + 9)); });
         f.limitWrites(0);
         return code;
       },
       61, "old"},
  };
  for (const Case& c : cases) {
    if (c.existed) files.addFile(Script, "old");
    ASSERT_EQ(open("board.scr", 2, Write), 0) << c.edge;
    // While the channel is open, the name must either be missing or still hold the old contents;
    // nothing new may show before the commit.
    EXPECT_FALSE(files.exists(Script) && files.contents(Script) != "old") << c.edge;
    EXPECT_EQ(c.leave(table, files), c.failure) << c.edge;
    EXPECT_FALSE(table.isOpen(2)) << c.edge;
    EXPECT_EQ(files.exists(Script), c.expected != nullptr) << c.edge;
    if (c.expected != nullptr) {
      EXPECT_EQ(files.contents(Script), c.expected) << c.edge;
    }
    EXPECT_EQ(files.temporaries(), 0) << c.edge;
    EXPECT_EQ(files.openHandles(), 0) << c.edge;
    // Assigned in place because the table goes on working with this same object. This is possible
    // since the case has left no channel open, and the whole-file mode has to be switched on again
    // afterwards.
    files = support::MemoryFileSystem();
    files.writeWhole();
  }
}

TEST_F(ChannelsFixture, AFailedTruncationIsTriedAgain) {
  files.addFile(Script, "old");
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "new");
  files.fail(FsCall::Truncate, FileError::DeviceFailure);
  // The close has to cut the file before it writes the waiting bytes. When the cut fails, the
  // write is not made, so "new" is lost with the channel and the old contents stay.
  EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 57);
  EXPECT_FALSE(table.isOpen(2));  // a failed close frees the channel all the same
  EXPECT_EQ(files.contents(Script), "old");
  EXPECT_EQ(files.openHandles(), 0);
}

// What one way of handing a byte stream to a written channel leaves behind.
struct PieceRun {
  // Includes the calls made by the final close, so two runs with equal logs made the same
  // transfers in the same sizes.
  std::vector<std::string> log;        // every file-system call, in order
  // Keyed by the number of bytes handed over, so that a run in large pieces can be looked up in a
  // run byte by byte, which has an entry for every count it reached without a failure.
  std::map<std::size_t, int> columns;  // the column after each piece, by bytes handed over
  int failure = 0;                     // the first failure, 0 when none
  // Stays -1 when nothing failed, a value no column can have, so runs without a failure still
  // compare equal.
  int columnAtFailure = -1;
  int tailFailure = 0;  // writing a short tail after the failure
  std::string contents;
};

// Hands `bytes` to channel 2 in pieces of the sizes in `pieces`, repeated; 0 is one byte through
// writeChar, any other size one writeBytes call. A failure stops the stream; a short tail is
// written after it, and the channel is closed.
PieceRun writeInPieces(textio::Console& console, const std::string& bytes,
                       const std::vector<std::size_t>& pieces,
                       const std::function<std::string(support::MemoryFileSystem&)>& prepare) {
  // Everything but the console is made anew for each run, so an armed failure or a handle number
  // from one run cannot reach the next.
  support::MemoryFileSystem files;
  support::ScriptedKeys keys;
  support::RecordingStream standardOutput;
  textio::ChannelTable table{files, console, keys, standardOutput};
  // Runs before the open, because it adds the old file or arms the failures that the run is to
  // meet, and it decides which name is opened.
  const std::string fullName = prepare(files);
  table.openChannel(Text(fullName), 2, Write);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  PieceRun run;
  for (std::size_t at = 0, i = 0; at < bytes.size() && run.failure == 0; ++i) {
    // The sizes are taken in turn and start over: {3, 0, 0, 600} hands over 3, 1, 1 and 600 bytes,
    // then 3 again.
    const std::size_t piece = pieces[i % pieces.size()];
    // A size of 0 still takes one byte, or the loop would not move on. At the end of the stream
    // substr cuts the piece to what is left.
    const std::string_view part =
        std::string_view(bytes).substr(at, std::max<std::size_t>(piece, 1));
    run.failure = errorOf([&] {
      if (piece == 0) {
        sink.writeChar(static_cast<std::uint8_t>(part[0]));
      } else {
        sink.writeBytes(part);
      }
    });
    at += part.size();
    // After a failure part of the piece may not have been taken, so the count handed over no
    // longer matches a column; the column then goes to columnAtFailure.
    if (run.failure == 0) run.columns[at] = sink.column();
  }
  if (run.failure != 0) {
    run.columnAtFailure = sink.column();
    // Shows what state the failure left: a channel that is still open takes the tail, a closed one
    // refuses it.
    run.tailFailure = errorOf([&] { sink.writeBytes("TAIL\r\n"); });
  }
  errorOf([&] { table.closeChannels({2}); });
  run.log = files.log();
  run.contents = files.contents(fullName);
  return run;
}

// Over two blocks: printable runs longer than 256 (the column wraps), 13 and 10, control bytes,
// byte 26 and bytes above 127.
std::string mixedStream() {
  std::string bytes;
  for (std::size_t i = 0; i < 2 * Block + 276; ++i) {
    // Gives values from 32 to 249 in steps of 7, all of which move the column; the lines below
    // then replace some by place, and a later one wins. At place 0 four conditions are tested and
    // three hold, so the byte ends as 10.
    char c = static_cast<char>(32 + (i * 7) % 224);
    if (i % 53 == 0) c = 26;
    if (i % 31 == 0) c = 1;
    if (i % 89 == 0) c = 10;
    // The first 13 comes at place 388. Before it lie 388 bytes, 24 of them control bytes, so the
    // column has counted 364 and wrapped to 108 when it is reset.
    if (i > 300 && i % 97 == 0) c = 13;
    bytes.push_back(c);
  }
  return bytes;
}

// Takes the byte-by-byte run as the measure and asks that other ways of cutting the same stream
// give the same calls, contents, failures and columns. A fast path for long runs may therefore not
// change when a block is written or where a failure falls.
TEST_F(ChannelsFixture, ARunOfBytesActsAsTheSameBytesOneByOne) {
  const std::string bytes = mixedStream();
  const std::string tty = "C:\\PCB\\TTY";
  const struct {
    const char* what;
    std::function<std::string(support::MemoryFileSystem&)> prepare;
    int failure;
  } setups[] = {
      {"a new file", [](auto&) { return Script; }, 0},
      {"an existing file, cut before the first block",
       [](auto& fs) {
         fs.addFile(Script, "old contents");
         return Script;
       },
       0},
      {"a full disk",
       [](auto& fs) {
         fs.limitWrites(100);
         return Script;
       },
       61},
      {"a refused write",
       [](auto& fs) {
         fs.fail(FsCall::Write, FileError::SharingViolation);
         return Script;
       },
       70},
      {"a failed truncation",
       [](auto& fs) {
         fs.addFile(Script, "old contents");
         fs.fail(FsCall::Truncate, FileError::DeviceFailure);
         return Script;
       },
       57},
      {"a character device",
       [&](auto& fs) {
         fs.addFile(tty, "", true);
         return tty;
       },
       0},
  };
  // Sizes chosen around the block: the whole stream at once, single bytes through writeBytes, 7 so
  // that pieces run across block ends, one short of a block and then the byte that fills it,
  // exactly a block, one more than a block, and mixtures with writeChar.
  const std::vector<std::vector<std::size_t>> chunkings = {
      {bytes.size()}, {1}, {7}, {Block - 1, 1}, {Block}, {Block + 1}, {0, 100}, {3, 0, 0, 600},
  };
  for (const auto& setup : setups) {
    // The single 0 sends the stream through writeChar byte by byte, in a setup prepared in the
    // same way as for the runs compared with it.
    const PieceRun reference = writeInPieces(rig.console, bytes, {0}, setup.prepare);
    EXPECT_EQ(reference.failure, setup.failure) << setup.what;
    for (const auto& pieces : chunkings) {
      const PieceRun run = writeInPieces(rig.console, bytes, pieces, setup.prepare);
      const std::string where = std::string(setup.what) + ", pieces of " +
                                std::to_string(pieces[0]) + (pieces.size() > 1 ? " ..." : "");
      EXPECT_EQ(run.log, reference.log) << where;
      EXPECT_EQ(run.contents, reference.contents) << where;
      EXPECT_EQ(run.failure, reference.failure) << where;
      EXPECT_EQ(run.columnAtFailure, reference.columnAtFailure) << where;
      EXPECT_EQ(run.tailFailure, reference.tailFailure) << where;
      // The pieces recorded here all went through without a failure, and the byte-by-byte run must
      // have an entry at the same counts; `at` throws if it has none.
      for (const auto& [at, column] : run.columns) {
        EXPECT_EQ(column, reference.columns.at(at)) << where << " after " << at << " bytes";
      }
    }
  }
  // What the reference itself must show: whole blocks, the old contents cut first, the bytes
  // before a failure kept, 26 dropped on the device, one write per byte there.
  const PieceRun plain = writeInPieces(rig.console, bytes, {0}, setups[1].prepare);
  // Equality with the reference proves little if the reference is wrong, so it is now checked
  // against plain values.
  EXPECT_EQ(plain.contents, bytes);
  std::vector<std::string> transfers;
  for (const auto& line : plain.log) {
    if (line.rfind("write", 0) == 0 || line.rfind("truncate", 0) == 0) transfers.push_back(line);
  }
  EXPECT_EQ(transfers, (std::vector<std::string>{"truncate 3", transfer("write", Block, Block),
                                                 transfer("write", Block, Block),
                                                 transfer("write", 276, 276)}));
  EXPECT_EQ(writeInPieces(rig.console, bytes, {0}, setups[2].prepare).contents,
            bytes.substr(0, 100));
  // The failed write left the first block waiting and the channel open, and the byte that caused
  // it was not taken. The tail then forces the block out, since the armed failure is used up, and
  // goes out itself with the close.
  EXPECT_EQ(writeInPieces(rig.console, bytes, {0}, setups[3].prepare).contents,
            bytes.substr(0, Block) + "TAIL\r\n");
  std::string withoutEof = bytes;
  std::erase(withoutEof, '\x1A');
  const PieceRun device = writeInPieces(rig.console, bytes, {bytes.size()}, setups[5].prepare);
  EXPECT_EQ(device.contents, withoutEof);
  // The whole stream was handed over in a single writeBytes call, yet the device gets one write
  // per byte kept; the dropped 26s cause none.
  EXPECT_EQ(std::count_if(device.log.begin(), device.log.end(),
                          [](const std::string& line) { return line.rfind("write", 0) == 0; }),
            static_cast<std::ptrdiff_t>(withoutEof.size()));
}

// ---- the source of a channel opened for reading ----

TEST_F(ChannelsFixture, AFileIsReadOneBlockAtATime) {
  files.addFile(Board, pattern(Block + 88));
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), pattern(Block + 88));
  // The short read of 88 bytes is not taken as the end of the file. The end is found by one more
  // read, which gives 0 bytes.
  EXPECT_EQ(callsStartingWith("read"),
            (std::vector<std::string>{transfer("read", Block, Block), transfer("read", Block, 88),
                                      transfer("read", Block, 0)}));
}

TEST_F(ChannelsFixture, BareLineFeedsAreReadAsCrLf) {
  // The CR is the last byte of the first block and its LF the first byte of the second, so the
  // reader has to remember across blocks that a CR came last. In the next string the byte before
  // the LF is an 'x', and a CR must be added there.
  const std::string crAtBlockEnd = std::string(Block - 1, 'x') + "\r\nY";
  const std::string lfAtBlockStart = std::string(Block, 'x') + "\nY";
  // In "\r\r\n\n\r" the first CR stands alone, the second belongs to the LF after it, and the
  // second LF is bare and gets a CR of its own. A CR without an LF is passed on as it is.
  struct Case {
    std::string file;
    std::string delivered;
  } cases[] = {
      {"A\nB\r\nC\n", "A\r\nB\r\nC\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r\r\n\n\r", "\r\r\n\r\n\r"},
      {crAtBlockEnd, crAtBlockEnd},  // the CR of the first block goes with the LF of the next
      {lfAtBlockStart, std::string(Block, 'x') + "\r\nY"},
      {std::string(Block, '\n'),
       [] {
         std::string s;
         for (std::size_t i = 0; i < Block; ++i) s += "\r\n";
         return s;
       }()},
  };
  // The channels are not closed between cases, so each case takes the next number.
  std::int16_t channel = 1;
  for (const auto& c : cases) {
    files.addFile(Board, c.file);
    ASSERT_EQ(open("board.drl", channel, Read), 0);
    EXPECT_EQ(readAll(table.selectInputChannel(channel)), c.delivered);
    ++channel;
  }
  // A block of LFs became two blocks of bytes, yet the file was read once per block.
  files.clearLog();
  ASSERT_EQ(open("board.drl", channel, Read), 0);
  readAll(table.selectInputChannel(channel));
  // One read for the block of LFs and one that finds the end. The doubled output must be handed
  // out from the block already read, without reading the file again in between.
  EXPECT_EQ(callsStartingWith("read").size(), 2u);
}

// Files of CR, LF and other bytes in every arrangement a few hundred lines give: each LF not
// right after a CR comes out as CR LF, whatever its place in a block or in the words the
// reader checks at once.
TEST_F(ChannelsFixture, EveryBareLineFeedIsFoundWhereverItFalls) {
  // A fixed start makes the same files in each run, so a failure can be repeated from its file
  // number. The unsigned arithmetic wraps by definition, and the upper 16 bits are the ones used.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int file = 0; file < 40; ++file) {
    std::string bytes;
    // Every other file runs over the end of its first block.
    const std::size_t size = 1 + next() % 1200 + (file % 2 == 1 ? Block - 600 : 0);
    const unsigned lineEvery = 1 + file % 20;  // from lines of one byte to lines of twenty
    while (bytes.size() < size) {
      // Out of lineEvery + 2 values, 0 gives an LF and 1 a CR, the rest letters. In file 0 that is
      // one LF and one CR in three bytes on average, so pairs, doubled CRs and bare LFs are
      // frequent.
      const unsigned pick = next() % (lineEvery + 2);
      bytes.push_back(pick == 0 ? '\n' : pick == 1 ? '\r' : static_cast<char>('a' + pick % 26));
    }
    std::string expected;
    // A simple model that looks at one byte and the one before it: "a\nb" becomes "a\r\nb",
    // "a\r\nb" stays. An LF at the very start has nothing before it and counts as bare.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) expected.push_back('\r');
      expected.push_back(bytes[i]);
    }
    files.addFile(Board, bytes);
    ASSERT_EQ(open("board.drl", 1, Read), 0);
    EXPECT_EQ(readAll(table.selectInputChannel(1)), expected) << "file " << file;
    table.closeChannels({1});
  }
}

TEST_F(ChannelsFixture, ByteTwentySixEndsAFileButIsDataOnADevice) {
  files.addFile(Board,
                "AB\x1A"
                "CD");
  files.addFile("C:\\PCB\\TTY",
                "AB\x1A"
                "CD",
                true);
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  ASSERT_EQ(open("tty", 2, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "AB");
  files.clearLog();
  EXPECT_EQ(readAll(table.selectInputChannel(2)),
            "AB\x1A"
            "CD");
  // The device has handle 4, since the disk file took 3. The prefix asks for reads that gave a
  // byte, so a read that finds the end is not counted: five bytes, five reads.
  EXPECT_EQ(callsStartingWith("read 4 1 -> 1").size(), 5u);  // one byte per read
}

TEST_F(ChannelsFixture, AFailedReadLeavesTheChannelOpen) {
  files.addFile(Board, "data");
  files.addFile("C:\\PCB\\TTY", "data", true);
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  ASSERT_EQ(open("tty", 2, Read), 0);
  // FileError::Other depends on the kind of channel: 75 on a disk file, 57 on a character device.
  // SharingViolation gives 70 on both.
  const struct {
    int channel;
    FileError answer;
    int expected;
  } cases[] = {
      {1, FileError::SharingViolation, 70},
      {1, FileError::AccessDenied, 75},
      {1, FileError::Other, 75},
      {1, FileError::DeviceFailure, 57},
      {1, FileError::DriveNotReady, 71},
      {2, FileError::Other, 57},
      {2, FileError::SharingViolation, 70},
  };
  for (const auto& c : cases) {
    files.fail(FsCall::Read, c.answer);
    auto& source = table.selectInputChannel(static_cast<std::int16_t>(c.channel));
    // Nothing is buffered yet, and a failed read stores nothing, so the next case has to read
    // again and meets its own failure.
    EXPECT_EQ(errorOf([&] { source.nextByte(); }), c.expected);
    EXPECT_TRUE(table.isOpen(static_cast<std::int16_t>(c.channel)));
  }
  // After five failed reads the file is still delivered from its first byte, so a failure neither
  // loses bytes nor moves the position.
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "data");
}

// ---- selecting and the end test ----

TEST_F(ChannelsFixture, SelectingAChannelChecksItsMode) {
  files.addFile(Board, "data");
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  // The wrong direction has its own number for each side: 54 for output to a channel opened for
  // reading, 62 for input from one opened for writing.
  EXPECT_EQ(errorOf([&] { table.selectOutputChannel(1); }), 54);
  EXPECT_EQ(errorOf([&] { table.selectInputChannel(2); }), 62);
  // Numbers in range that are not open, 3 and 255, and numbers out of range, 0, 256 and -1, are
  // treated alike.
  for (int channel : {0, 3, 255, 256, -1}) {
    const auto number = static_cast<std::int16_t>(channel);
    EXPECT_EQ(errorOf([&] { table.selectOutputChannel(number); }), 52) << channel;
    EXPECT_EQ(errorOf([&] { table.selectInputChannel(number); }), 52) << channel;
    EXPECT_EQ(errorOf([&] { table.atEnd(number); }), 52) << channel;
  }
}

TEST_F(ChannelsFixture, TheEndTestByKindOfChannel) {
  files.addFile(Board, "x");
  files.addDevice(host::DevicePort::Com1, "");
  files.addDevice(host::DevicePort::Lpt1);
  // `expected` holds three kinds of result: -1 for the answer false, 0 for the answer true, and a
  // positive value for the error number. "COM1:" for reading answers true because its device was
  // given no bytes.
  const struct {
    const char* name;
    ChannelMode mode;
    int expected;  // -1: answers false
  } cases[] = {
      {"board.drl", Read, -1}, {"board.scr", Write, 54}, {"KYBD:", Read, 5}, {"SCRN:", Write, 5},
      {"CONS:", Write, 54},    {"LPT1:", Write, 5},      {"COM1:", Read, 0}, {"COM1:", Write, 54},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(open(c.name, 9, c.mode), 0) << c.name;
    bool end = false;
    EXPECT_EQ(errorOf([&] { end = table.atEnd(9); }), c.expected < 0 ? 0 : c.expected) << c.name;
    // After an error atEnd has returned nothing and `end` still has its starting value, so it is
    // looked at just for the rows that answer.
    if (c.expected <= 0) {
      EXPECT_EQ(end, c.expected == 0) << c.name;
    }
    table.closeChannels({9});
  }
}

// ---- closing ----

TEST_F(ChannelsFixture, ClosingHandlesTheListedChannelsFromTheLast) {
  files.addFile(Board, "data");
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  files.clearLog();
  table.closeChannels({1, 7, 2});  // 7 is not open: skipped
  // Handles were given in the order of opening, 3 to channel 1 and 4 to channel 2. Closing 4 first
  // shows that the list is worked from its last entry.
  EXPECT_EQ(callsStartingWith("close"), (std::vector<std::string>{"close 4", "close 3"}));
  EXPECT_FALSE(table.isOpen(1));
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(errorOf([&] { table.closeChannels({1, 2}); }), 0);
}

TEST_F(ChannelsFixture, AFailedFlushFreesItsChannelAndStopsTheRequest) {
  files.addFile(Board, "data");
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "abc");
  files.fail(FsCall::Write, FileError::DeviceFailure);
  // Channel 2 comes first as the last in the list, and its flush fails. The error ends the request
  // at once, so channel 1 is not reached and needs another close.
  EXPECT_EQ(errorOf([&] { table.closeChannels({1, 2}); }), 57);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_TRUE(table.isOpen(1));  // not handled yet
  // Now the close call of the file system fails, not a flush. The error is reported, but the
  // channel and its handle are free all the same.
  files.fail(FsCall::Close, FileError::DeviceFailure);
  EXPECT_EQ(errorOf([&] { table.closeAllChannels(); }), 57);
  EXPECT_FALSE(table.isOpen(1));
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ChannelsFixture, ASourceHeldAfterItsChannelClosedReadsNoFurtherBlock) {
  files.addFile(Board, pattern(Block + 88));
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  textio::InputSource& source = table.selectInputChannel(1);
  // Reading one byte loads the whole first block into the source, and that is what can still be
  // delivered after the close.
  source.nextByte();
  table.closeChannels({1});
  files.clearLog();
  // Block - 1 bytes come out, as the first was taken before. The reference stays usable after the
  // close, and at the end of its buffer it reports the end instead of an error.
  EXPECT_EQ(readAll(source), pattern(Block).substr(1));  // what was in its buffer, no more
  EXPECT_TRUE(callsStartingWith("read").empty());
}

TEST_F(ChannelsFixture, CloseAllChannelsWritesEveryBuffer) {
  ASSERT_EQ(open("a.scr", 2, Write), 0);
  ASSERT_EQ(open("b.scr", 200, Write), 0);
  // Both texts are shorter than a block and would stay in their buffers without the close.
  writeAll(table.selectOutputChannel(2), "one");
  writeAll(table.selectOutputChannel(200), "two");
  table.closeAllChannels();
  EXPECT_EQ(files.contents("C:\\PCB\\A.SCR"), "one");
  EXPECT_EQ(files.contents("C:\\PCB\\B.SCR"), "two");
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_FALSE(table.isOpen(200));
}

// ---- device words ----

TEST_F(ChannelsFixture, TheKeyboardIsReadWithoutEcho) {
  keys.add("AB\x1A");
  keys.add(host::KeyName::Left);  // a key without a character gives nothing
  keys.add(host::KeyName::Backspace);
  ASSERT_EQ(open("KYBD:", 1, Read), 0);
  // Byte 26 is data on the keyboard and does not end the input, unlike in a disk file. Backspace
  // arrives as byte 8 and takes nothing back.
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "AB\x1A\x08");
  EXPECT_EQ(rig.screen(), "");
}

TEST_F(ChannelsFixture, TheScreenAndTheConsoleWriteThroughTheConsole) {
  ASSERT_EQ(open("SCRN:", 1, Write), 0);
  ASSERT_EQ(open("cons:", 2, Write), 0);
  writeAll(table.selectOutputChannel(1), "HI");
  table.selectOutputChannel(1).lineEnd();
  writeAll(table.selectOutputChannel(2), "THERE");
  table.selectOutputChannel(2).lineEnd();
  writeAll(table.selectOutputChannel(1), "END");
  // Checked before a channel is closed: the two channels share one screen, and their texts appear
  // in the order written, so neither holds bytes back.
  EXPECT_EQ(rig.screen(), "HI\nTHERE\nEND");
  EXPECT_EQ(standardOutput.bytes, "");  // nothing around the screen
}

// One short input line may stand for thousands of script lines: the writing itself is a safe
// point, within a block of a disk file and every few hundred lines of a device.
TEST_F(ChannelsFixture, AnInterruptionEndsTheWritingWithinAFewHundredLines) {
  const std::string line = "Hole (   1.0000    2.0000);";
  // The limit for the disk file follows from its block: a line takes 29 bytes, 27 and its line
  // end, so at most Block / 29 + 1 lines pass before a block has to go out.
  const struct {
    const char* name;
    std::size_t withinLines;
  } cases[] = {{"board.scr", Block / (line.size() + 2) + 1}, {"SCRN:", 256}, {"cons:", 256}};
  for (const auto& written : cases) {
    SCOPED_TRACE(written.name);
    // The flag is still set from the round before and would end the 1000 lines that must run
    // through.
    keys.setInterruptPending(false);
    ASSERT_EQ(open(written.name, 2, Write), 0);
    textio::OutputSink& sink = table.selectOutputChannel(2);
    for (int i = 0; i < 1000; ++i) sink.writeLine(line);  // no interruption: no end
    keys.setInterruptPending(true);
    std::size_t lines = 0;
    try {
      // The bound, a hundred times the limit, makes the test end with a failed check instead of
      // running on if no interruption is noticed.
      while (lines <= 100 * written.withinLines) {
        sink.writeLine(line);
        // Reached when writeLine has returned, so the line in which the interruption is raised is
        // not counted.
        ++lines;
      }
    } catch (const textio::EndSignal& ended) {
      EXPECT_EQ(ended.exitStatus, textio::ExitInterrupted);
    }
    EXPECT_LE(lines, written.withinLines);
    // Released instead of closed: the channel is freed for the next round without writing out what
    // is left in its buffer.
    table.releaseChannel(2);
  }
}

// The same rig with the console set to an output stream, where "CONS:" writes to standard output
// and not to the screen.
struct StreamChannelsFixture : ChannelsFixture {
  StreamChannelsFixture() : ChannelsFixture({.outputStream = true}) {}
};

TEST_F(StreamChannelsFixture, TheConsoleDeviceWritesStandardOutputUnchanged) {
  ASSERT_EQ(open("CONS:", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "A\x81\n");
  table.selectOutputChannel(2).lineEnd();
  table.closeChannels({2});
  // The bytes pass through as given: 0x81 is not converted and the single 10 gets no 13 before it.
  // The 13 and 10 at the end come from lineEnd.
  EXPECT_EQ(standardOutput.bytes, "A\x81\n\r\n");
  EXPECT_GE(standardOutput.flushes, 1);
}

TEST_F(ChannelsFixture, SerialPortsAndPrintersAreDeviceNodes) {
  files.addDevice(host::DevicePort::Com1, "AT\x1AOK");
  files.addDevice(host::DevicePort::Lpt1);
  // The text after the colon is accepted as part of the device word, and the port is still found
  // as COM1. Byte 26 in its input is data, as on other character devices.
  ASSERT_EQ(open("COM1:9600,N,8,1", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "AT\x1AOK");
  ASSERT_EQ(open("lpt1:", 2, Write), 0);
  table.selectOutputChannel(2).writeChar('P');
  table.selectOutputChannel(2).lineEnd();
  table.closeAllChannels();
  // A printer gets both bytes of the line end, unlike the serial port below.
  EXPECT_EQ(files.deviceOutput(host::DevicePort::Lpt1), "P\r\n");
  EXPECT_EQ(files.rawHandles(), 0);

  files.addDevice(host::DevicePort::Com2);
  ASSERT_EQ(open("COM2:", 3, Write), 0);
  table.selectOutputChannel(3).lineEnd();  // a serial line ends with 13 alone
  table.closeChannels({3});
  EXPECT_EQ(files.deviceOutput(host::DevicePort::Com2), "\r");

  EXPECT_EQ(open("LPT2:", 4, Write), 68);  // a device node that cannot be opened
  files.fail(FsCall::OpenDevice, FileError::DeviceNotReady);
  // LPT1 exists, so 24 comes from the armed answer alone; the 68 before it came from a port that
  // was not added.
  EXPECT_EQ(open("LPT1:", 4, Write), 24);
}

}  // namespace
