// The drive-letter file system on the host's own files, in a folder of its own.
#include "host/win32/win32_file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/win32/names.h"

namespace host::win32 {
namespace {

// A fresh folder under the host's temporary folder, as a full name in code page 437.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Within one process the tests reuse the same name, which is why TearDown has to empty and
  // remove it. GetTempPathW ends its answer with a backslash, so the name is simply appended.
  void SetUp() override {
    wchar_t base[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, base), 0u);
    folder_ = std::wstring(base) + L"trax" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    // The same folder is kept in two forms: dir_ builds the names given to the file system under
    // test, folder_ those for direct Win32 calls. Checks made through folder_ therefore don't
    // depend on the code they check.
    dir_ = narrowName(folder_);
    while (!dir_.empty() && dir_.back() == '\\') dir_.pop_back();
  }
  void TearDown() override {
    // The file system goes first, because a handle still open on a file can keep it from being
    // deleted, and RemoveDirectoryW takes only an empty folder.
    files_.reset();
    WIN32_FIND_DATAW entry;
    const HANDLE found = FindFirstFileW((folder_ + L"\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
      do {
        // The search also returns "." and ".."; DeleteFileW fails on directories, so they need no
        // test here.
        DeleteFileW((folder_ + L"\\" + entry.cFileName).c_str());
      } while (FindNextFileW(found, &entry));
      FindClose(found);
    }
    RemoveDirectoryW(folder_.c_str());
  }

  std::string name(const char* file) const { return dir_ + "\\" + file; }

  // Every entry of the folder as the host spells it, hidden ones too, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring_view own = entry.cFileName;
      if (own != L"." && own != L"..") found.push_back(narrowName(own));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // The order of a search depends on the volume, while the tests compare whole lists and use
    // during[0]. A temporary's name begins with a dot, which sorts before the letters.
    std::sort(found.begin(), found.end());
    return found;
  }

  // openWrite doesn't make a missing file, so FileNotFound is answered with create and a second
  // open. The bytes are written but not committed: the caller must end the handle with commit or
  // close, and that choice is what several tests are about.
  FileHandle openToWrite(const char* file, const std::string& bytes) {
    FileHandle handle = -1;
    FileError error = files().openWrite(name(file), handle);
    if (error == FileError::FileNotFound) {
      EXPECT_EQ(files().create(name(file)), FileError::None);
      error = files().openWrite(name(file), handle);
    }
    EXPECT_EQ(error, FileError::None) << file;
    std::size_t written = 0;
    EXPECT_EQ(files().write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            bytes.size(), written),
              FileError::None);
    return handle;
  }

  // Puts a finished file in place: create, open, write, commit. No close follows, since commit
  // ends the handle as well. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  void writeFile(const char* file, const std::string& bytes) {
    FileHandle handle = -1;
    ASSERT_EQ(files().create(name(file)), FileError::None);
    ASSERT_EQ(files().openWrite(name(file), handle), FileError::None);
    std::size_t written = 0;
    ASSERT_EQ(files().write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            bytes.size(), written),
              FileError::None);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(files().commit(handle), FileError::None);
  }

  std::string readFile(const std::string& fullName) {
    FileHandle handle = -1;
    EXPECT_EQ(files().openRead(fullName, handle), FileError::None);
    std::string bytes;
    std::uint8_t buffer[7];
    // Starting at 1 lets the loop begin; a read of 0 bytes marks the end. The buffer is small so
    // that a file takes several reads: 8 bytes can't come in fewer than two, plus the empty one.
    for (std::size_t got = 1; got > 0;) {
      EXPECT_EQ(files().read(handle, buffer, sizeof buffer, got), FileError::None);
      bytes.append(reinterpret_cast<const char*>(buffer), got);
    }
    files().close(handle);
    return bytes;
  }

  // Made at the first call and kept until TearDown, so handles from one call stay valid in the
  // next ones of the same test.
  Win32FileSystem& files() {
    if (!files_) files_ = std::make_unique<Win32FileSystem>();
    return *files_;
  }

  std::wstring folder_;
  std::string dir_;
  std::unique_ptr<Win32FileSystem> files_;
};

// The literal is split after \x1A because the C would otherwise be read as another hex digit. The
// length 8 counts A, LF, B, CR, LF, byte 26, C and 0x81.
TEST_F(Win32FileSystemTest, BytesGoInAndComeOutAsTheyAre) {
  // No text mode: LF stays LF, byte 26 is no end.
  const std::string bytes(
      "A\nB\r\n\x1A"
      "C\x81",
      8);
  writeFile("BOARD.SCR", bytes);
  EXPECT_EQ(readFile(name("BOARD.SCR")), bytes);
  // The host is case-blind itself.
  EXPECT_EQ(readFile(name("board.scr")), bytes);
}

TEST_F(Win32FileSystemTest, TruncateEmptiesAnExistingFile) {
  writeFile("OLD.SCR", "old contents");
  FileHandle handle = -1;
  ASSERT_EQ(files().openWrite(name("OLD.SCR"), handle), FileError::None);
  EXPECT_EQ(files().truncate(handle), FileError::None);
  EXPECT_EQ(files().commit(handle), FileError::None);
  EXPECT_EQ(readFile(name("OLD.SCR")), "");
}

TEST_F(Win32FileSystemTest, MissingFilesFoldersAndDrives) {
  FileHandle handle = -1;
  EXPECT_EQ(files().openRead(name("NONE.DRL"), handle), FileError::FileNotFound);
  // Opening to write must not create the file; that is left to create. Below, a missing folder in
  // the name gives PathNotFound instead.
  EXPECT_EQ(files().openWrite(name("NONE.SCR"), handle), FileError::FileNotFound);
  EXPECT_EQ(files().openRead(name("NODIR\\NONE.DRL"), handle), FileError::PathNotFound);
  EXPECT_EQ(files().create(name("NODIR\\NEW.SCR")), FileError::PathNotFound);
  char missing = 0;
  // Looks for a letter without a drive, from Z down to D. If all of them are in use, missing stays
  // 0 and the ASSERT ends the test.
  for (char drive = 'Z'; drive >= 'D' && missing == 0; --drive) {
    if (!driveExists(drive)) missing = drive;
  }
  ASSERT_NE(missing, 0);
  const std::string onMissing = std::string(1, missing) + ":\\BOARD.DRL";
  EXPECT_EQ(files().openRead(onMissing, handle), FileError::UnitNotRecognised);
  EXPECT_EQ(files().create(onMissing), FileError::UnitNotRecognised);
  std::string directory;
  EXPECT_EQ(files().currentDirectory(missing, directory), FileError::UnitNotRecognised);
}

TEST_F(Win32FileSystemTest, ADirectoryIsNoFileToRead) {
  FileHandle handle = -1;
  EXPECT_EQ(files().openRead(dir_, handle), FileError::AccessDenied);
}

TEST_F(Win32FileSystemTest, DeviceNamesAreNoFiles) {
  FileHandle handle = -1;
  // The names are devices in either case, with an extension or without, and also behind a folder.
  // As openWrite reports FileNotFound, a caller may go on to create, so that one has to refuse
  // with BadName.
  for (const char* device : {"CON", "NUL.DRL", "aux.txt", "COM1.SCR", "LPT9"}) {
    EXPECT_EQ(files().openRead(name(device), handle), FileError::FileNotFound) << device;
    EXPECT_EQ(files().openWrite(name(device), handle), FileError::FileNotFound) << device;
    EXPECT_EQ(files().create(name(device)), FileError::BadName) << device;
  }
}

TEST_F(Win32FileSystemTest, TheCurrentDriveAndItsDirectory) {
  const char drive = files().currentDrive();
  std::string directory;
  ASSERT_EQ(files().currentDirectory(drive, directory), FileError::None);
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, path), 2u);
  // Drops the drive letter, colon and backslash: "C:\Work" leaves "Work", and a root leaves
  // nothing. The ASSERT above makes sure there are three characters to skip.
  std::string expected = narrowName(std::wstring(path).substr(3));
  while (!expected.empty() && expected.back() == '\\') expected.pop_back();
  // Only a to z are raised; bytes beyond ASCII stay as narrowName gave them.
  for (char& c : expected) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  EXPECT_EQ(directory, expected);
}

TEST_F(Win32FileSystemTest, AFileAnotherProgramWritesIsASharingViolation) {
  writeFile("HELD.DRL", "data");
  const std::wstring path = folder_ + L"\\HELD.DRL";
  // This writer lets others read, so the refusal of openRead has to come from its own open, which
  // doesn't share writing. openWrite fails because the writer shares reading only.
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FileHandle handle = -1;
  EXPECT_EQ(files().openRead(name("HELD.DRL"), handle), FileError::SharingViolation);
  EXPECT_EQ(files().openWrite(name("HELD.DRL"), handle), FileError::SharingViolation);
  CloseHandle(writer);
  EXPECT_EQ(files().openRead(name("HELD.DRL"), handle), FileError::None);
  files().close(handle);
}

// The channels refuse a script that is a file they read by its identity: the open must hand
// that identity back, not fail on our own read's sharing.
TEST_F(Win32FileSystemTest, AFileWeReadOpensForWritingWithItsIdentity) {
  writeFile("SELF.SCR", "data");
  FileHandle reading = -1;
  FileHandle writing = -1;
  ASSERT_EQ(files().openRead(name("SELF.SCR"), reading), FileError::None);
  // The name is spelt in the other case, so equal identities can't come from comparing names.
  ASSERT_EQ(files().openWrite(name("self.scr"), writing), FileError::None);
  EXPECT_EQ(files().facts(reading).identity, files().facts(writing).identity);
  files().close(writing);
  files().close(reading);
  writeFile("OTHER.SCR", "x");
  ASSERT_EQ(files().openRead(name("SELF.SCR"), reading), FileError::None);
  ASSERT_EQ(files().openWrite(name("OTHER.SCR"), writing), FileError::None);
  EXPECT_NE(files().facts(reading).identity, files().facts(writing).identity);
  EXPECT_FALSE(files().facts(reading).characterDevice);
}

TEST_F(Win32FileSystemTest, NamesBeyondAsciiReachTheHostAsTheirCharacters) {
  writeFile("M\x81LL.DRL", "x");
  // Byte 0x81 is a small u-umlaut in code page 437. The check asks for the capital one, which the
  // host's case-blind lookup finds only if the byte was turned into that character.
  EXPECT_NE(GetFileAttributesW((folder_ + L"\\M\u00DCLL.DRL").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A file is written whole: a commit puts the new bytes in place, a close leaves the old file
// byte for byte (or none), and no temporary stays either way.
TEST_F(Win32FileSystemTest, AFileIsWrittenWholeOrNotAtAll) {
  struct Case {
    const char* edge;
    bool existed;
    bool commit;
    const char* expected;  // afterwards; null: not there
  };
  const Case cases[] = {
      {"a script replaced", true, true, "new"},
      {"a new script", false, true, "new"},
      {"a script left unfinished", true, false, "old\x1A\r\n"},
      {"a new script left unfinished", false, false, nullptr},
  };
  for (const Case& c : cases) {
    if (c.existed) writeFile("BOARD.SCR", "old\x1A\r\n");
    // "new" is shorter than the old contents and nothing truncates, so the replacement must start
    // empty; otherwise the tail of the old file would follow it. For a new script this helper
    // calls create first, and a close without commit must still leave no file.
    const FileHandle handle = openToWrite("BOARD.SCR", "new");
    EXPECT_EQ(c.commit ? files().commit(handle) : files().close(handle), FileError::None) << c.edge;
    if (c.expected != nullptr) {
      EXPECT_EQ(readFile(name("BOARD.SCR")), c.expected) << c.edge;
      EXPECT_EQ(entries(), std::vector<std::string>{"BOARD.SCR"}) << c.edge;
      const DWORD attributes = GetFileAttributesW((folder_ + L"\\BOARD.SCR").c_str());
      // The temporary is hidden while it is written, and that attribute must not pass to the
      // finished file.
      EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << c.edge;
    } else {
      // The message is evaluated only when the check fails, so front() isn't called on an empty
      // list.
      EXPECT_TRUE(entries().empty()) << c.edge << ": " << entries().front();
    }
    // Each round needs an empty folder. After the last case there is nothing to delete, and the
    // failure doesn't matter.
    DeleteFileW((folder_ + L"\\BOARD.SCR").c_str());
  }
  // Two rounds ended with commit and two with close, so both have to give the handle up.
  EXPECT_TRUE(files().openNames().empty());
}

// While it is written the new file is a hidden temporary beside the old one, which is still
// there as it was; the handle keeps the old file's identity.
TEST_F(Win32FileSystemTest, TheTemporaryIsHiddenBesideTheFile) {
  writeFile("BOARD.SCR", "old");
  FileHandle reading = -1;
  ASSERT_EQ(files().openRead(name("BOARD.SCR"), reading), FileError::None);
  const FileIdentity identity = files().facts(reading).identity;
  files().close(reading);
  const FileHandle handle = openToWrite("BOARD.SCR", "new");
  // Writing goes to the temporary, yet facts reports the file being replaced, so a comparison with
  // a file open for reading still recognises it.
  EXPECT_EQ(files().facts(handle).identity, identity);
  const std::vector<std::string> during = entries();
  ASSERT_EQ(during.size(), 2u);
  const std::string prefix = ".BOARD.SCR." + std::to_string(GetCurrentProcessId()) + ".";
  EXPECT_TRUE(during[0].starts_with(prefix) && during[0].ends_with(".tmp")) << during[0];
  const std::wstring temporary = folder_ + L"\\" + wideName(during[0]);
  EXPECT_NE(GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(readFile(name("BOARD.SCR")), "old");
  EXPECT_EQ(files().commit(handle), FileError::None);
  EXPECT_EQ(entries(), std::vector<std::string>{"BOARD.SCR"});
}

// The file put in place keeps the name the directory spelt it with.
TEST_F(Win32FileSystemTest, AReplacedFileKeepsItsSpelling) {
  // Made by the host directly, so that the directory holds the lower-case spelling; closed again
  // before the replacement because it shares nothing.
  const HANDLE made = CreateFileW((folder_ + L"\\board.scr").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  EXPECT_EQ(files().commit(openToWrite("BOARD.SCR", "new")), FileError::None);
  EXPECT_EQ(entries(), std::vector<std::string>{"board.scr"});
  EXPECT_EQ(readFile(name("BOARD.SCR")), "new");
}

// A file with a second name is written in place, so that both names keep naming it: what
// reached it stays, also without a commit.
TEST_F(Win32FileSystemTest, AFileWithTwoNamesIsWrittenInPlace) {
  writeFile("BOARD.SCR", "old");
  // Both names lead to the same file. Putting a new file in place under one of them would leave
  // the other on the old contents.
  ASSERT_TRUE(CreateHardLinkW((folder_ + L"\\LINK.SCR").c_str(), (folder_ + L"\\BOARD.SCR").c_str(),
                              nullptr));
  const FileHandle handle = openToWrite("BOARD.SCR", "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"BOARD.SCR", "LINK.SCR"}));
  EXPECT_EQ(files().close(handle), FileError::None);
  // "new" is as long as "old", so it covers the old bytes fully without a truncate.
  EXPECT_EQ(readFile(name("LINK.SCR")), "new");
  EXPECT_EQ(readFile(name("BOARD.SCR")), "new");
}

// A file with the read-only attribute is one its user may not write: refused as on POSIX, and
// kept as it was, attribute and all.
TEST_F(Win32FileSystemTest, AReadOnlyFileIsRefusedAndKept) {
  writeFile("BOARD.SCR", "old");
  const std::wstring path = folder_ + L"\\BOARD.SCR";
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  FileHandle handle = -1;
  EXPECT_EQ(files().openWrite(name("BOARD.SCR"), handle), FileError::AccessDenied);
  EXPECT_TRUE(files().openNames().empty());
  EXPECT_EQ(readFile(name("BOARD.SCR")), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"BOARD.SCR"});
  EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A temporary that a killed run left is passed over and left alone: with every name of the
// first tries taken the file is still written whole. Two file systems in one process are two
// runs with one process id: each writes whole, the last to finish wins.
TEST_F(Win32FileSystemTest, TemporariesNeverBlock) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  std::vector<std::string> left;
  for (int n = 1; n <= WholeFileSystem::CountedTries; ++n) {
    left.push_back(".BOARD.SCR." + pid + "." + std::to_string(n) + ".tmp");
    writeFile(left.back().c_str(), "left");
  }
  writeFile("BOARD.SCR", "old");
  files_ = std::make_unique<Win32FileSystem>();  // its names start at the first
  const FileHandle first = openToWrite("BOARD.SCR", "first");
  Win32FileSystem second;
  FileHandle other = -1;
  ASSERT_EQ(second.openWrite(name("BOARD.SCR"), other), FileError::None);
  std::size_t written = 0;
  ASSERT_EQ(second.write(other, reinterpret_cast<const std::uint8_t*>("second"), 6, written),
            FileError::None);
  EXPECT_EQ(readFile(name("BOARD.SCR")), "old");
  EXPECT_EQ(second.commit(other), FileError::None);
  EXPECT_EQ(readFile(name("BOARD.SCR")), "second");
  EXPECT_EQ(files().commit(first), FileError::None);
  EXPECT_EQ(readFile(name("BOARD.SCR")), "first");
  for (const std::string& leftover : left) EXPECT_EQ(readFile(name(leftover.c_str())), "left");
  EXPECT_EQ(entries().size(), left.size() + 1) << "a temporary was left";
}

}  // namespace
}  // namespace host::win32
