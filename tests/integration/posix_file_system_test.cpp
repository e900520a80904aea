// The channels on the host's file system, in a temporary directory that is the current
// directory, with every call going through recording (and on demand failing) syscalls.
#include "host/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/channel_bytes.h"
#include "tests/support/channel_rig.h"
#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "tests/support/faulty_syscalls.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "textio/channels.h"

namespace {

namespace fs = std::filesystem;
using host::SyscallKind;
using support::errorOf;
using support::FaultMode;
using support::pattern;
using support::readAll;
using support::readFile;
using support::writeAll;
using support::writeFile;
using textio::ChannelMode;
using textio::Text;

// The block of a disk file: sizes around it show where a block ends.
constexpr long Block = static_cast<long>(textio::FileBlockSize);

constexpr auto Read = ChannelMode::Read;
constexpr auto Write = ChannelMode::Write;

// A fresh temporary directory as the working directory, so that relative names land in it.
struct InTempDirectory {
  support::TempDir directory{"traxfs."};
  support::WorkingDirectory inside{directory.path()};
  support::FaultySyscalls calls;
};
struct HostFiles : ::testing::Test, InTempDirectory, support::ChannelRig<host::PosixFileSystem> {
  HostFiles() : ChannelRig({}, calls) {}
  // The results of the calls of one kind, in order.
  std::vector<long> results(SyscallKind kind) const {
    std::vector<long> found;
    for (const auto& call : calls.calls()) {
      if (call.kind == kind) found.push_back(call.result);
    }
    return found;
  }
};

// ---- names on the host ----

TEST_F(HostFiles, TheCurrentDirectoryIsTheWorkingDirectoryInUpperCase) {
  std::string current;
  ASSERT_EQ(files.currentDirectory('c', current), host::FileError::None);
  std::string expected = directory.path().string().substr(1);
  for (char& c : expected) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  EXPECT_EQ(current, expected);
  EXPECT_EQ(files.currentDirectory('D', current), host::FileError::UnitNotRecognised);
  EXPECT_EQ(open("d:rack.drl", 1, Read), 68);
  EXPECT_EQ(open("d:\\rack.drl", 1, Read), 68);
}

TEST_F(HostFiles, NamesAreFoundWithLettersFoldedExactSpellingFirst) {
  fs::create_directories("Sub/Deeper");
  writeFile("Sub/Deeper/Rack.Drl", "folded");
  writeFile("BOARD.DRL", "exact");
  writeFile("board.drl", "lower");
  writeFile("Mixed.drl", "first in byte order");
  writeFile("mixed.drl", "second");
  writeFile("short.dr", "short name");
  const std::pair<const char*, const char*> cases[] = {
      {"sub\\deeper\\rack.drl", "folded"},
      {"board.drl", "exact"},
      {"MIXED.DRL", "first in byte order"},
      {"SHORT.DR ", "short name"},  // blanks ending an extension are no part of a name
  };
  for (const auto& [name, contents] : cases) {
    ASSERT_EQ(open(name, 1, Read), 0) << name;
    EXPECT_EQ(readAll(table.selectInputChannel(1)), contents) << name;
    table.closeChannels({1});
  }
}

// With «pcb» and «Pcb» side by side, a name below the working directory «pcb» stays in it,
// although «PCB» folds to both and «Pcb» comes first in byte order.
TEST_F(HostFiles, TheWorkingDirectoryKeepsItsOwnSpelling) {
  fs::create_directory("Pcb");
  fs::create_directory("pcb");
  writeFile("pcb/x.drl", "right one");
  fs::current_path("pcb");
  ASSERT_EQ(open("x.drl", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "right one");
}

// Under a UTF-8 locale a name in code page 437 (as typed or given) and the UTF-8 name on disk
// are one name: it is encoded for the host, directory entries are decoded for the match, which
// folds ä and Ä, and a new file gets its name in UTF-8.
TEST_F(HostFiles, NamesAreInTheLocalesEncodingOnTheHost) {
  files.useHostText(host::Codeset::Utf8, {});
  writeFile("b\xc3\xa4.drl", "exact");
  writeFile("G\xc3\x96.DRL", "folded");
  fs::create_directory("j\xc3\xb6rg");
  writeFile("j\xc3\xb6rg/x.drl", "below");
  const std::pair<const char*, const char*> cases[] = {
      {"b\x84.drl", "exact"},
      {"B\x8e.DRL", "exact"},   // BÄ.DRL
      {"g\x94.drl", "folded"},  // gö.drl for GÖ.DRL
      {"J\x99RG\\X.DRL", "below"},
  };
  for (const auto& [name, contents] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    ASSERT_EQ(open(name, 1, Read), 0);
    EXPECT_EQ(readAll(table.selectInputChannel(1)), contents);
    table.closeChannels({1});
  }
  ASSERT_EQ(open("b\x84.scr", 2, Write), 0);
  table.closeAllChannels();
  EXPECT_TRUE(fs::exists("B\xc3\xa4.SCR"));

  // The working directory is shown in code page 437.
  fs::current_path("j\xc3\xb6rg");
  std::string current;
  ASSERT_EQ(files.currentDirectory('C', current), host::FileError::None);
  EXPECT_TRUE(current.ends_with("\\J\x94RG")) << current;
  ASSERT_EQ(open("x.drl", 1, Read), 0);
}

// A character without a code page 437 byte (ł) came from an argument: the file is found and
// created by the argument's own spelling. Without one, nothing is created.
TEST_F(HostFiles, CharactersWithoutAByteKeepTheArgumentsSpelling) {
  const char* argv[] = {"traxomat", "d-p\xc5\x82yta.drl"};
  files.useHostText(host::Codeset::Utf8, host::ArgumentSpellings(2, argv, host::Codeset::Utf8));
  writeFile("p\xc5\x82yta.drl", "given");
  writeFile("p\xc4\x91yta.drl", "another character without a byte");
  ASSERT_EQ(open("P\x7fYTA.DRL", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "given");
  ASSERT_EQ(open("P\x7fYTA.SCR", 2, Write), 0);
  table.closeAllChannels();
  EXPECT_TRUE(fs::exists("P\xc5\x82YTA.SCR"));
  EXPECT_EQ(open("Q\x7f.SCR", 2, Write), 64);
}

// A character without a code page 437 byte (ł, €, Ł, a broken byte: all byte 127 inside)
// matches only itself, as the argument spells it: never another such character, never its
// other case. A component that reached the name from the working directory keeps the
// directory's own characters, whatever an argument holds.
TEST_F(HostFiles, ACharacterWithoutAByteMatchesOnlyItself) {
  fs::create_directories("d\xc5\x82/d\xe2\x82\xac");
  fs::create_directories("d\xc5\x82/sub");
  writeFile("a\xe2\x82\xac.drl", "another character");  // a€.drl
  writeFile("b\xc5\x81.drl", "the other case");         // bŁ.drl
  writeFile("C\xc5\x82.DRL", "letters folded");         // Cł.DRL
  writeFile("f\xff.drl", "another broken byte");
  writeFile("d\xc5\x82/x.drl", "in the working directory");
  writeFile("d\xc5\x82/d\xe2\x82\xac/y.drl", "below it");
  writeFile("e\xc5\x82.drl", "e with l");
  writeFile("e\xe2\x82\xac.drl", "e with euro");
  const struct {
    const char* argument;
    const char* workingDirectory;
    const char* name;      // as the command tail gives it
    const char* contents;  // null: 53
  } cases[] = {
      {"d-a\xc5\x82.drl", ".", "A\x7f.DRL", nullptr},
      {"d-b\xc5\x82.drl", ".", "B\x7f.DRL", nullptr},
      {"d-c\xc5\x82.drl", ".", "C\x7f.DRL", "letters folded"},
      {"d-f\xfe.drl", ".", "F\x7f.DRL", nullptr},
      {"d-x.drl", "d\xc5\x82", "X.DRL", "in the working directory"},
      {"d-d\xe2\x82\xac\\y.drl", "d\xc5\x82", "D\x7f\\Y.DRL", "below it"},
      {"d-..\\e\xe2\x82\xac.drl", "d\xc5\x82", "..\\E\x7f.DRL", "e with euro"},
      {"d-..\\x.drl", "d\xc5\x82/sub", "..\\X.DRL", "in the working directory"},
  };
  const fs::path top = fs::current_path();
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.argument)));
    const char* argv[] = {"traxomat", row.argument};
    files.useHostText(host::Codeset::Utf8, host::ArgumentSpellings(2, argv, host::Codeset::Utf8));
    fs::current_path(top / row.workingDirectory);
    if (row.contents == nullptr) {
      EXPECT_EQ(open(row.name, 1, Read), 53);
    } else {
      ASSERT_EQ(open(row.name, 1, Read), 0);
      EXPECT_EQ(readAll(table.selectInputChannel(1)), row.contents);
    }
    table.closeAllChannels();
    fs::current_path(top);
  }
}

// A script of such a name is created beside an unrelated file whose name differs only in such
// a character, and leaves it alone.
TEST_F(HostFiles, ACharacterWithoutAByteCreatesItsOwnFile) {
  const char* argv[] = {"traxomat", "d-p\xc5\x82yta.drl"};
  files.useHostText(host::Codeset::Utf8, host::ArgumentSpellings(2, argv, host::Codeset::Utf8));
  writeFile("P\xe2\x82\xacYTA.SCR", "unrelated");
  ASSERT_EQ(open("P\x7fYTA.SCR", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "script");
  table.closeAllChannels();
  EXPECT_EQ(readFile("P\xe2\x82\xacYTA.SCR"), "unrelated");
  EXPECT_EQ(readFile("P\xc5\x82YTA.SCR"), "script");
}

// With the long rule a host name has only the host's limits: in a working directory deeper
// than the full-name limit a name of 150 characters is created and found, one of 300 (beyond
// the host's 255 for a component) is a bad file name.
TEST_F(HostFiles, HostNamesMeetOnlyTheHostsLimits) {
  table.setNameRule(textio::NameRule::LongNames);
  fs::path deep = fs::current_path();
  while (deep.string().size() < 200) deep /= "a-directory-of-some-depth";
  fs::create_directories(deep);
  fs::current_path(deep);
  const std::string name = std::string(146, 'n') + ".scr";
  ASSERT_EQ(open(name, 2, Write), 0);
  table.closeAllChannels();
  EXPECT_TRUE(fs::exists(deep / (std::string(146, 'N') + ".SCR")));
  EXPECT_EQ(open(name, 1, Read), 0);
  table.closeAllChannels();
  EXPECT_EQ(open(std::string(300, 'n'), 2, Write), 64);
}

// A chain of folders below the working directory, made and taken down one step at a time: its
// whole path is longer than the host takes in one call.
class DeepFolders {
 public:
  explicit DeepFolders(std::size_t beyond) {
    std::size_t length = fs::current_path().string().size();
    while (length <= beyond && ::mkdir(Part.c_str(), 0755) == 0 && ::chdir(Part.c_str()) == 0) {
      length += Part.size() + 1;
      ++depth_;
    }
    reached_ = length > beyond;
  }
  ~DeepFolders() {
    for (; depth_ > 0; --depth_) {
      if (::chdir("..") != 0 || ::rmdir(Part.c_str()) != 0) return;
    }
  }
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;
  bool reached() const { return reached_; }

 private:
  inline static const std::string Part = std::string(200, 'd');
  int depth_ = 0;
  bool reached_ = false;
};

// However deep the working directory is, a name typed in it is found and written there.
TEST_F(HostFiles, AWorkingDirectoryBeyondTheHostsPathLimitKeepsItsNames) {
  DeepFolders deep(PATH_MAX);
  ASSERT_TRUE(deep.reached());
  writeFile("rack.drl", "T01 0.8\r\n");
  EXPECT_EQ(open("rack.drl", 1, Read), 0);
  EXPECT_EQ(open("board.scr", 2, Write), 0);
  table.closeAllChannels();
  EXPECT_EQ(readFile("rack.drl"), "T01 0.8\r\n");
  EXPECT_TRUE(fs::exists("BOARD.SCR"));
  EXPECT_EQ(open("board.scr", 2, Write), 0);
  table.closeAllChannels();
  EXPECT_EQ(::unlink("rack.drl"), 0);
  EXPECT_EQ(::unlink("BOARD.SCR"), 0);
}

// Under the C locale every byte of a name reaches the host unchanged, as before.
TEST_F(HostFiles, UnderTheCLocaleNamesPassByteForByte) {
  writeFile("b\x84.drl", "cp437 byte on disk");
  ASSERT_EQ(open("b\x84.drl", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "cp437 byte on disk");
  EXPECT_EQ(open("b\xc3\xa4.drl", 2, Read), 53);
}

TEST_F(HostFiles, ANewFileGetsItsNormalizedName) {
  fs::create_directory("out");
  ASSERT_EQ(open("out\\new.scr", 2, Write), 0);
  ASSERT_EQ(open("short.sc ", 3, Write), 0);
  table.closeAllChannels();
  EXPECT_TRUE(fs::exists("out/NEW.SCR"));
  EXPECT_TRUE(fs::exists("SHORT.SC"));
  EXPECT_EQ(readFile("out/NEW.SCR"), "");
}

TEST_F(HostFiles, MissingDirectoryMissingFileAndDirectory) {
  fs::create_directory("sub");
  writeFile("plain", "x");
  EXPECT_EQ(open("nodir\\x.drl", 1, Read), 76);
  EXPECT_EQ(open("nodir\\x.drl", 1, Write), 76);
  EXPECT_EQ(open("plain\\x.drl", 1, Read), 76);  // a file where a directory should be
  EXPECT_EQ(open("missing.drl", 1, Read), 53);
  EXPECT_EQ(open("sub", 1, Read), 75);
  EXPECT_EQ(open("sub", 1, Write), 75);
  EXPECT_EQ(open("sub\\", 1, Read), 75);
  EXPECT_FALSE(table.isOpen(1));
}

// ---- reading and writing ----

TEST_F(HostFiles, AFileIsReadOneBlockAtATime) {
  writeFile("board.drl", pattern(Block + 88));
  ASSERT_EQ(open("BOARD.DRL", 1, Read), 0);
  EXPECT_EQ(readAll(table.selectInputChannel(1)), pattern(Block + 88));
  EXPECT_EQ(results(SyscallKind::Read), (std::vector<long>{Block, 88, 0}));
}

TEST_F(HostFiles, AHostFileWithBareLineFeedsReadsLikeItsCrLfTwin) {
  writeFile("lf.drl", "M48\nT01\n\nM30\n");
  writeFile("crlf.drl", "M48\r\nT01\r\n\r\nM30\r\n");
  ASSERT_EQ(open("lf.drl", 1, Read), 0);
  ASSERT_EQ(open("crlf.drl", 2, Read), 0);
  const std::string twin = readAll(table.selectInputChannel(2));
  EXPECT_EQ(twin, "M48\r\nT01\r\n\r\nM30\r\n");
  EXPECT_EQ(readAll(table.selectInputChannel(1)), twin);
}

TEST_F(HostFiles, WritingKeepsTheOldContentsUntilTheFirstBlock) {
  writeFile("board.scr", "old contents");
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "new");
  EXPECT_EQ(open("missing.drl", 1, Read), 53);  // a failure before the first block
  EXPECT_EQ(readFile("board.scr"), "old contents");
  table.closeChannels({2});
  EXPECT_EQ(readFile("board.scr"), "new");

  ASSERT_EQ(open("board.scr", 2, Write), 0);
  table.closeChannels({2});
  EXPECT_EQ(readFile("board.scr"), "");  // opened for writing and closed at once
}

TEST_F(HostFiles, OneFileIsNeverOpenForWritingWhileAChannelHoldsIt) {
  writeFile("Board.drl", "drill");
  fs::create_hard_link("Board.drl", "hard.drl");
  fs::create_symlink("Board.drl", "soft.drl");
  ASSERT_EQ(open("board.drl", 1, Read), 0);
  EXPECT_EQ(open("board.drl", 1, Read), 55);  // channel 1 is open, even for the same file
  const char* sameFile[] = {"BOARD.DRL", "hard.drl", "soft.drl"};
  for (const char* name : sameFile) {
    EXPECT_EQ(open(name, 2, Write), 55) << name;
    EXPECT_FALSE(table.isOpen(2));
  }
  EXPECT_EQ(calls.count(SyscallKind::Truncate) + calls.count(SyscallKind::Write), 0);
  EXPECT_EQ(readFile("Board.drl"), "drill");
  EXPECT_EQ(open("hard.drl", 3, Read), 0);  // reading twice is allowed
}

// Neither a FIFO nor its missing reader hangs the open. Read, the FIFO is waited for as cat
// waits: without a writer it is no empty file, its data comes once a writer has written, and
// its end once the writer has gone.
TEST_F(HostFiles, AFifoWaitsForItsWriterAndItsDataButNeverHangsTheOpen) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_EQ(open("pipe", 1, Write), 68);  // no reader: the device is not there
  ASSERT_EQ(open("pipe", 1, Read), 0);
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int fd = ::open("pipe", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a writer that is silent first
    ASSERT_EQ(::write(fd, "T01 0.8\r\n", 9), 9);
    ::close(fd);
  });
  EXPECT_EQ(readAll(table.selectInputChannel(1)), "T01 0.8\r\n");
  writer.join();
}

// ---- the host's answers through the seam ----

struct Injection {
  SyscallKind kind;
  int nth;
  int error;
  int expected;
};

TEST_F(HostFiles, EachHostAnswerWhileOpeningGivesItsNumber) {
  writeFile("board.drl", "drill");
  const struct {
    ChannelMode mode;
    const char* name;
    Injection injection;
  } cases[] = {
      {Read, "board.drl", {SyscallKind::Open, 1, ENOENT, 53}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENOTDIR, 76}},
      {Read, "board.drl", {SyscallKind::Open, 1, EACCES, 75}},
      {Read, "board.drl", {SyscallKind::Open, 1, EPERM, 75}},
      {Read, "board.drl", {SyscallKind::Open, 1, EISDIR, 75}},
      {Read, "board.drl", {SyscallKind::Open, 1, EROFS, 70}},
      {Read, "board.drl", {SyscallKind::Open, 1, ETXTBSY, 70}},
      {Read, "board.drl", {SyscallKind::Open, 1, EBUSY, 70}},
      {Read, "board.drl", {SyscallKind::Open, 1, EWOULDBLOCK, 70}},
      {Read, "board.drl", {SyscallKind::Open, 1, EMFILE, 53}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENFILE, 53}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENAMETOOLONG, 64}},
      {Read, "board.drl", {SyscallKind::Open, 1, ELOOP, 64}},
      {Read, "board.drl", {SyscallKind::Open, 1, EIO, 57}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENXIO, 68}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENODEV, 68}},
      {Read, "board.drl", {SyscallKind::Open, 1, ENOMEDIUM, 71}},
      {Read, "board.drl", {SyscallKind::Open, 1, EMEDIUMTYPE, 72}},
      {Read, "board.drl", {SyscallKind::Open, 1, EINVAL, 53}},  // any other answer
      {Read, "board.drl", {SyscallKind::StatHandle, 1, EIO, 57}},
      {Write, "board.drl", {SyscallKind::Open, 1, EMFILE, 67}},
      {Write, "board.drl", {SyscallKind::Open, 1, ENFILE, 67}},
      {Write, "board.drl", {SyscallKind::Open, 1, EACCES, 75}},
      {Write, "board.drl", {SyscallKind::Open, 1, EROFS, 70}},
      {Write, "board.drl", {SyscallKind::Open, 1, EINVAL, 67}},
      {Write, "new.scr", {SyscallKind::Open, 1, ENOSPC, 67}},  // creating: directory full
      {Write, "new.scr", {SyscallKind::Open, 1, EDQUOT, 67}},
      {Write, "new.scr", {SyscallKind::Open, 1, EACCES, 75}},
      {Write, "new.scr", {SyscallKind::Open, 1, EROFS, 70}},
      {Write, "new.scr", {SyscallKind::Open, 2, ENOENT, 53}},  // gone again after creating
      // Finding the directories of the name and the current directory.
      {Read, "board.drl", {SyscallKind::StatPath, 1, EACCES, 75}},
      {Read, "board.drl", {SyscallKind::StatPath, 1, ELOOP, 64}},
      {Read, "board.drl", {SyscallKind::ListDirectory, 1, EACCES, 75}},
      {Read, "board.drl", {SyscallKind::WorkingDirectory, 1, ENOENT, 68}},
      {Read, "board.drl", {SyscallKind::WorkingDirectory, 1, EACCES, 68}},
      {Read, "board.drl", {SyscallKind::WorkingDirectory, 1, EIO, 57}},
  };
  for (const auto& [mode, name, injection] : cases) {
    calls.clearFaults();
    calls.failNth(injection.kind, injection.nth, injection.error);
    EXPECT_EQ(open(name, 2, mode), injection.expected)
        << name << " " << host::syscallName(injection.kind) << " "
        << strerrorname_np(injection.error);
    EXPECT_FALSE(table.isOpen(2));
    fs::remove("NEW.SCR");
  }
  EXPECT_EQ(readFile("board.drl"), "drill");
}

TEST_F(HostFiles, EachHostAnswerWhileMovingBytesGivesItsNumber) {
  const struct {
    ChannelMode mode;
    Injection injection;
    bool stillOpen;
  } cases[] = {
      {Read, {SyscallKind::Read, 1, EIO, 57}, true},
      {Read, {SyscallKind::Read, 1, EBUSY, 70}, true},
      {Read, {SyscallKind::Read, 1, EAGAIN, 70}, true},
      {Read, {SyscallKind::Read, 1, EACCES, 75}, true},
      {Read, {SyscallKind::Read, 1, EINVAL, 75}, true},
      {Write, {SyscallKind::Write, 1, ENOSPC, 61}, false},
      {Write, {SyscallKind::Write, 1, EDQUOT, 61}, false},
      {Write, {SyscallKind::Write, 1, EFBIG, 61}, false},
      {Write, {SyscallKind::Write, 1, EIO, 57}, true},
      {Write, {SyscallKind::Write, 1, EROFS, 70}, true},
      {Write, {SyscallKind::Write, 1, EBUSY, 70}, true},
      {Write, {SyscallKind::Write, 1, EINVAL, 75}, true},
      {Write, {SyscallKind::Truncate, 1, EIO, 57}, true},
      {Write, {SyscallKind::Truncate, 1, EPERM, 75}, true},
  };
  for (const auto& [mode, injection, stillOpen] : cases) {
    writeFile("board.drl", pattern(Block + 88));
    ASSERT_EQ(open("board.drl", 1, mode), 0);
    calls.clearFaults();
    calls.failNth(injection.kind, injection.nth, injection.error);
    const int failure = errorOf([&] {
      if (mode == Read) {
        table.selectInputChannel(1).nextByte();
      } else {
        writeAll(table.selectOutputChannel(1), pattern(Block + 1));
      }
    });
    EXPECT_EQ(failure, injection.expected)
        << host::syscallName(injection.kind) << " " << strerrorname_np(injection.error);
    EXPECT_EQ(table.isOpen(1), stillOpen) << strerrorname_np(injection.error);
    table.releaseChannel(1);
  }
}

// Written in place (a file with a second name), the bytes are in the file whatever the close
// answers; written whole, a failed close leaves the old file.
TEST_F(HostFiles, AFailedCloseFreesTheChannel) {
  const std::pair<int, int> answers[] = {{EIO, 57}, {ENOSPC, 61}, {EINTR, 0}};
  for (const bool inPlace : {true, false}) {
    writeFile("BOARD.SCR", "old");
    if (inPlace) fs::create_hard_link("BOARD.SCR", "LINK.SCR");
    for (const auto& [error, expected] : answers) {
      ASSERT_EQ(open("board.scr", 2, Write), 0);
      writeAll(table.selectOutputChannel(2), "script");
      calls.failNth(SyscallKind::Close, 1, error);
      EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), expected) << strerrorname_np(error);
      EXPECT_FALSE(table.isOpen(2));
      const bool kept = inPlace || expected == 0;
      EXPECT_EQ(readFile("BOARD.SCR"), kept ? "script" : "old") << strerrorname_np(error);
      if (!kept) continue;
      writeFile("BOARD.SCR", "old");
    }
    fs::remove("LINK.SCR");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "a temporary was left";
}

// A temporary that a killed run left, or another run's with the same process id, is passed over
// and left alone: with every name of the first tries taken the script is still written whole.
TEST_F(HostFiles, TemporariesLeftByAKilledRunNeverStopAScript) {
  const std::string pid = std::to_string(::getpid());
  for (const bool existed : {true, false}) {
    std::vector<std::string> left;
    for (int n = 1; n <= host::WholeFileSystem::CountedTries + 4; ++n) {
      left.push_back(".BOARD.SCR." + pid + "." + std::to_string(n) + ".tmp");
      writeFile(left.back(), "left");
    }
    if (existed) writeFile("BOARD.SCR", "old");
    support::ChannelRig<host::PosixFileSystem> fresh({}, calls);  // its names start at the first
    ASSERT_EQ(fresh.open("board.scr", 2, Write), 0) << existed;
    writeAll(fresh.table.selectOutputChannel(2), pattern(Block + 5));
    EXPECT_EQ(fs::exists("BOARD.SCR"), existed);
    if (existed) {
      EXPECT_EQ(readFile("BOARD.SCR"), "old") << "written in place";
    }
    EXPECT_EQ(errorOf([&] { fresh.table.closeChannels({2}); }), 0);
    EXPECT_EQ(readFile("BOARD.SCR"), pattern(Block + 5));
    for (const std::string& name : left) EXPECT_EQ(readFile(name), "left") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
              static_cast<long>(left.size()) + 1)
        << "a temporary was left";
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
  }
}

// Two runs with one process id (here two file systems in one process; two programs that are
// each the first process of a container alike) write one script: each writes it whole, the
// last to finish wins, and neither leaves a temporary.
TEST_F(HostFiles, TwoRunsWithOneProcessIdEachWriteTheScriptWhole) {
  for (const bool existed : {true, false}) {
    if (existed) writeFile("BOARD.SCR", "old");
    support::ChannelRig<host::PosixFileSystem> second({}, calls);
    ASSERT_EQ(open("board.scr", 2, Write), 0) << existed;
    ASSERT_EQ(second.open("board.scr", 2, Write), 0) << existed;
    writeAll(table.selectOutputChannel(2), pattern(Block + 1));
    writeAll(second.table.selectOutputChannel(2), pattern(Block + 2));
    EXPECT_EQ(fs::exists("BOARD.SCR"), existed);
    EXPECT_EQ(errorOf([&] { second.table.closeChannels({2}); }), 0);
    EXPECT_EQ(readFile("BOARD.SCR"), pattern(Block + 2));
    EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 0);
    EXPECT_EQ(readFile("BOARD.SCR"), pattern(Block + 1));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "a temporary was left";
    fs::remove("BOARD.SCR");
  }
}

// Another run may make the script between the lookup that found none and the create: the
// create takes the file that is there, which the next open writes whole.
TEST_F(HostFiles, AScriptMadeByAnotherRunMeanwhileIsTakenNotRefused) {
  std::string directory;
  ASSERT_EQ(files.currentDirectory('C', directory), host::FileError::None);
  const std::string name = "C:\\" + directory + "\\BOARD.SCR";
  writeFile("BOARD.SCR", "the other run's");
  EXPECT_EQ(files.create(name), host::FileError::None);
  host::FileHandle handle = -1;
  ASSERT_EQ(files.openWrite(name, handle), host::FileError::None);
  EXPECT_EQ(files.commit(handle), host::FileError::None);
  EXPECT_EQ(readFile("BOARD.SCR"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "a temporary was left";
}

// A script that is a symbolic link: its target is written whole (made, when the link dangles),
// the link stays a link, and an unfinished write leaves the target as it was.
TEST_F(HostFiles, AScriptThatIsASymbolicLinkWritesItsTarget) {
  struct Case {
    const char* edge;
    bool targetExists;
    textio::Closing closing;
    const char* expected;  // the target afterwards; null: not there
  };
  const Case cases[] = {
      {"a link to a script", true, textio::Closing::Keep, "new"},
      {"a dangling link", false, textio::Closing::Keep, "new"},
      {"a link, unfinished", true, textio::Closing::Abandon, "old"},
      {"a dangling link, unfinished", false, textio::Closing::Abandon, nullptr},
  };
  for (const Case& c : cases) {
    fs::create_directory("real");
    if (c.targetExists) writeFile("real/TARGET.SCR", "old");
    fs::create_symlink("real/TARGET.SCR", "BOARD.SCR");
    ASSERT_EQ(open("board.scr", 2, Write), 0) << c.edge;
    writeAll(table.selectOutputChannel(2), "new");
    EXPECT_EQ(errorOf([&] { table.closeChannels({2}, c.closing); }), 0) << c.edge;
    EXPECT_TRUE(fs::is_symlink("BOARD.SCR")) << c.edge;
    EXPECT_EQ(fs::exists("real/TARGET.SCR"), c.expected != nullptr) << c.edge;
    if (c.expected != nullptr) {
      EXPECT_EQ(readFile("real/TARGET.SCR"), c.expected) << c.edge;
    }
    const auto inReal = std::distance(fs::directory_iterator("real"), fs::directory_iterator());
    EXPECT_EQ(inReal, c.expected != nullptr ? 1 : 0) << c.edge << ": a temporary was left";
    fs::remove_all("real");
    fs::remove("BOARD.SCR");
  }
}

// A script replaced keeps the permissions of the old one; a new one gets those of the umask.
TEST_F(HostFiles, AReplacedScriptKeepsItsPermissions) {
  writeFile("BOARD.SCR", "old");
  fs::permissions("BOARD.SCR",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), "new");
  table.closeChannels({2});
  EXPECT_EQ(readFile("BOARD.SCR"), "new");
  EXPECT_EQ(fs::status("BOARD.SCR").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(022);
  ASSERT_EQ(open("new.scr", 2, Write), 0);
  table.closeChannels({2});
  ::umask(mask);
  EXPECT_EQ(fs::status("NEW.SCR").permissions(), static_cast<fs::perms>(0644));
}

TEST_F(HostFiles, AShortWriteIsCompletedAndAnInterruptedCallRepeated) {
  calls.shortWrite(1, 100);
  calls.failNth(SyscallKind::Write, 3, EINTR);
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  writeAll(table.selectOutputChannel(2), pattern(Block + 88));
  table.closeChannels({2});
  EXPECT_EQ(readFile("BOARD.SCR"), pattern(Block + 88));
  EXPECT_EQ(results(SyscallKind::Write), (std::vector<long>{100, Block - 100, -1, 88}));
}

// The disk stops taking bytes in the middle of the last block: 61, the channel is freed, and
// every byte stored before stays in the file, once.
// Written in place (a file with a second name) the bytes that reached it stay; written whole the
// old file does.
TEST_F(HostFiles, AWriteThatStopsMakingProgressIsADiskFull) {
  for (const bool inPlace : {true, false}) {
    writeFile("BOARD.SCR", "old");
    if (inPlace) fs::create_hard_link("BOARD.SCR", "LINK.SCR");
    ASSERT_EQ(open("board.scr", 2, Write), 0);
    writeAll(table.selectOutputChannel(2), pattern(Block + 88));
    calls.clearLog();
    calls.shortWrite(1, 40);
    calls.shortWrite(2, 0);
    EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 61);
    EXPECT_FALSE(table.isOpen(2));
    EXPECT_EQ(readFile("BOARD.SCR"), inPlace ? pattern(Block + 40) : "old");
    EXPECT_EQ(calls.count(SyscallKind::Close), 1);
    EXPECT_EQ(errorOf([&] { table.closeChannels({2}); }), 0);
    fs::remove("LINK.SCR");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "a temporary was left";
}

TEST_F(HostFiles, BytesStoredBeforeAFailedWriteAreNotWrittenTwice) {
  ASSERT_EQ(open("board.scr", 2, Write), 0);
  textio::OutputSink& sink = table.selectOutputChannel(2);
  writeAll(sink, pattern(Block));
  calls.shortWrite(1, 100);
  calls.failNth(SyscallKind::Write, 2, EIO);
  EXPECT_EQ(errorOf([&] { sink.writeChar('!'); }), 57);
  EXPECT_TRUE(table.isOpen(2));
  sink.writeChar('!');
  table.closeChannels({2});
  EXPECT_EQ(readFile("BOARD.SCR"), pattern(Block) + "!");
}

// ---- devices ----

TEST_F(HostFiles, DeviceWordsOpenTheirDeviceNodes) {
  const std::pair<const char*, const char*> nodes[] = {
      {"COM1:", "/dev/ttyS0"}, {"COM2:9600,N,8,1", "/dev/ttyS1"},
      {"LPT1:", "/dev/lp0"},   {"LPT2:", "/dev/lp1"},
      {"LPT3:", "/dev/lp2"},
  };
  for (const auto& [word, node] : nodes) {
    calls.clearLog();
    calls.failNth(SyscallKind::Open, 1, ENOENT);  // never touch a real port
    EXPECT_EQ(open(word, 1, Write), 68) << word;
    ASSERT_EQ(calls.calls().size(), 1u);
    EXPECT_EQ(calls.calls()[0].target, node);
  }
}

// A terminal given by its name is raw while its channel is open, moves one byte at a time
// and gets its modes back when the channel closes.
TEST_F(HostFiles, ATerminalIsRawWhileItsChannelIsOpen) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const int observer = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(observer, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  std::string dosName = slave;  // «/dev/pts/3» is «\DEV\PTS\3»
  for (char& c : dosName) c = c == '/' ? '\\' : c;
  ASSERT_EQ(open(dosName, 1, Read), 0);
  ASSERT_EQ(open(dosName, 2, Write), 55);  // the same device
  termios during{};
  ASSERT_EQ(tcgetattr(observer, &during), 0);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_oflag & OPOST);

  ASSERT_EQ(::write(master, "A\x1A\r", 3), 3);
  calls.clearLog();
  textio::InputSource& source = table.selectInputChannel(1);
  EXPECT_EQ(source.nextByte(), 'A');
  EXPECT_EQ(source.nextByte(), 0x1A);  // data on a device, not the end
  EXPECT_EQ(source.nextByte(), '\r');  // not turned into LF
  EXPECT_EQ(results(SyscallKind::Read), (std::vector<long>{1, 1, 1}));  // one byte per read
  table.closeChannels({1});
  termios after{};
  ASSERT_EQ(tcgetattr(observer, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  ::close(observer);
  ::close(master);
}

}  // namespace
