// The drive-letter file system on a Windows host. Drive letters are the host's own: "C:" is
// drive C with its current directory, any other drive that exists likewise, and a drive that
// does not exist is UnitNotRecognised. Names go to the host as UTF-16 from their code page 437
// bytes; the host's file system is case-blind itself. A name Windows keeps for a device (CON,
// NUL, LPT1.TXT, ...) is no file: FileNotFound when it is opened, BadName when it is created.
// A file another program holds open for writing is a SharingViolation.
#pragma once

#include <cstdint>
#include <map>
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

  // The names of the files still open, as they were opened (tests look for handles left open).
  std::vector<std::string> openNames() const;

 private:
  struct OpenFile {
    void* handle = nullptr;  // the host's HANDLE
    FileFacts facts;
    bool regular = false;
    std::string name;
  };

  FileError checkName(std::string_view fullName) const;
  FileError openExisting(std::string_view fullName, bool forWriting, FileHandle& handle);
  FileError sameAsOneOfOurs(const std::wstring& path, FileHandle& handle);
  FileHandle adopt(void* hostHandle, std::string_view name);
  Step transferStep(FileHandle handle) const;
  OpenFile* find(FileHandle handle);

  std::map<FileHandle, OpenFile> open_;
  FileHandle next_ = 1;
};

// Whether a drive letter names a drive of this machine.
bool driveExists(char drive);

}  // namespace host::win32
