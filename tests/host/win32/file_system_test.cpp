// The drive-letter file system on the host's own files, in a folder of its own.
#include "host/win32/win32_file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/win32/names.h"

namespace host::win32 {
namespace {

// A fresh folder under the host's temporary folder, as a full name in code page 437.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, base), 0u);
    folder_ = std::wstring(base) + L"trax" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    dir_ = narrowName(folder_);
    while (!dir_.empty() && dir_.back() == '\\') dir_.pop_back();
  }
  void TearDown() override {
    files_.reset();
    WIN32_FIND_DATAW entry;
    const HANDLE found = FindFirstFileW((folder_ + L"\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder_ + L"\\" + entry.cFileName).c_str());
      } while (FindNextFileW(found, &entry));
      FindClose(found);
    }
    RemoveDirectoryW(folder_.c_str());
  }

  std::string name(const char* file) const { return dir_ + "\\" + file; }

  void writeFile(const char* file, const std::string& bytes) {
    FileHandle handle = -1;
    ASSERT_EQ(files().create(name(file)), FileError::None);
    ASSERT_EQ(files().openWrite(name(file), handle), FileError::None);
    std::size_t written = 0;
    ASSERT_EQ(files().write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            bytes.size(), written),
              FileError::None);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(files().close(handle), FileError::None);
  }

  std::string readFile(const std::string& fullName) {
    FileHandle handle = -1;
    EXPECT_EQ(files().openRead(fullName, handle), FileError::None);
    std::string bytes;
    std::uint8_t buffer[7];
    for (std::size_t got = 1; got > 0;) {
      EXPECT_EQ(files().read(handle, buffer, sizeof buffer, got), FileError::None);
      bytes.append(reinterpret_cast<const char*>(buffer), got);
    }
    files().close(handle);
    return bytes;
  }

  Win32FileSystem& files() {
    if (!files_) files_ = std::make_unique<Win32FileSystem>();
    return *files_;
  }

  std::wstring folder_;
  std::string dir_;
  std::unique_ptr<Win32FileSystem> files_;
};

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
  files().close(handle);
  EXPECT_EQ(readFile(name("OLD.SCR")), "");
}

TEST_F(Win32FileSystemTest, MissingFilesFoldersAndDrives) {
  FileHandle handle = -1;
  EXPECT_EQ(files().openRead(name("NONE.DRL"), handle), FileError::FileNotFound);
  EXPECT_EQ(files().openWrite(name("NONE.SCR"), handle), FileError::FileNotFound);
  EXPECT_EQ(files().openRead(name("NODIR\\NONE.DRL"), handle), FileError::PathNotFound);
  EXPECT_EQ(files().create(name("NODIR\\NEW.SCR")), FileError::PathNotFound);
  char missing = 0;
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
  std::string expected = narrowName(std::wstring(path).substr(3));
  while (!expected.empty() && expected.back() == '\\') expected.pop_back();
  for (char& c : expected) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  EXPECT_EQ(directory, expected);
}

TEST_F(Win32FileSystemTest, AFileAnotherProgramWritesIsASharingViolation) {
  writeFile("HELD.DRL", "data");
  const std::wstring path = folder_ + L"\\HELD.DRL";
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
  EXPECT_NE(GetFileAttributesW((folder_ + L"\\M\u00DCLL.DRL").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace host::win32
