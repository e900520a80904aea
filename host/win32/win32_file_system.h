// The drive-letter file system on a Windows host. Drive letters are the host's own: "C:" is
// drive C with its current directory, any other drive that exists likewise, and a drive that
// does not exist is UnitNotRecognised. Names go to the host as UTF-16 from their code page 437
// bytes; the host's file system is case-blind itself. A name Windows keeps for a device (CON,
// NUL, LPT1.TXT, ...) is no file: FileNotFound when it is opened, BadName when it is created.
// A file another program holds open for writing is a SharingViolation.
//
// A regular file with one name is written whole: under a hidden temporary name in its
// directory (".BOARD.SCR.<pid>.<n>.tmp", created new), put in its place on commit with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING) and removed on close. Where no temporary can be made
// the file itself is written; a device is always written directly.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "host/win32/error_map.h"

namespace host::win32 {

class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem() = default;
  // Closes what is still open.
  ~Win32FileSystem() override;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  // The drive of the process's current directory ('C' when it has none, on a network share).
  char currentDrive() override;
  FileError currentDirectory(char drive, std::string& directory) override;
  FileError openRead(std::string_view fullName, FileHandle& handle) override;
  FileError openWrite(std::string_view fullName, FileHandle& handle) override;
  FileError create(std::string_view fullName) override;
  FileError openDevice(DevicePort port, bool forWriting, FileHandle& handle) override;
  FileFacts facts(FileHandle handle) override;
  // Serial and printer ports keep the settings they have.
  FileError setRawTransfer(FileHandle) override { return FileError::None; }
  FileError read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t& count) override;
  FileError write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                  std::size_t& written) override;
  FileError truncate(FileHandle handle) override;
  FileError close(FileHandle handle) override;
  FileError commit(FileHandle handle) override;

  // The names of the files still open, as they were opened (tests look for handles left open).
  std::vector<std::string> openNames() const;

 private:
  // Where a file written whole goes: its temporary, the path it replaces, and the attributes
  // the file has once it is in place.
  struct Aside {
    std::wstring temporary;
    std::wstring target;
    std::uint32_t attributes = 0;
  };
  struct OpenFile {
    void* handle = nullptr;  // the host's HANDLE
    FileFacts facts;
    bool regular = false;
    std::string name;
    std::optional<Aside> aside;
  };
  // The temporary that create() made for a name, waiting for its openWrite.
  struct Created {
    std::string fullName;
    Aside aside;
  };

  FileError checkName(std::string_view fullName) const;
  FileError openExisting(std::string_view fullName, bool forWriting, FileHandle& handle);
  FileError sameAsOneOfOurs(const std::wstring& path, FileHandle& handle);
  FileHandle adopt(void* hostHandle, std::string_view name);
  Step transferStep(FileHandle handle) const;
  OpenFile* find(FileHandle handle);
  void* makeTemporary(const std::wstring& target, Aside& aside);
  void writeAside(FileHandle handle, const std::wstring& path);
  bool heldByAnother(FileHandle handle) const;
  FileError openCreated(FileHandle& handle);
  void dropCreated();

  std::map<FileHandle, OpenFile> open_;
  std::optional<Created> created_;
  FileHandle next_ = 1;
  unsigned temporaries_ = 0;  // the <n> of the temporaries' names
};

// Whether a drive letter names a drive of this machine.
bool driveExists(char drive);

}  // namespace host::win32
