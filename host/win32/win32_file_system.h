// The drive-letter file system on a Windows host. Drive letters are the host's own: "C:" is
// drive C with its current directory, any other drive that exists likewise, and a drive that
// does not exist is UnitNotRecognised. Names go to the host as UTF-16 from their code page 437
// bytes; the host's file system is case-blind itself. A name Windows keeps for a device (CON,
// NUL, LPT1.TXT, ...) is no file: FileNotFound when it is opened, BadName when it is created.
// A file another program holds open for writing is a SharingViolation.
//
// A file with the read-only attribute is one its user may not write: opened for writing it is
// AccessDenied, as on a host that keeps the attribute itself.
//
// A regular file with one name is written whole (host/whole_file.h): its temporary is hidden in
// its directory, put in its place on commit with MoveFileExW(MOVEFILE_REPLACE_EXISTING) with
// the old file's attributes and the spelling of its name, and removed on close; a crash or the
// control handler's forced end removes it too (temporaries.h). A file one of our own handles
// holds is written in place (the channels refuse it); a device is always written directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "host/whole_file.h"
#include "host/win32/error_map.h"

namespace host::win32 {

class Win32FileSystem final : public WholeFileSystem {
 public:
  Win32FileSystem() = default;
  // Closes what is still open.
  ~Win32FileSystem() override;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  // The drive of the process's current directory ('C' when it has none, on a network share).
  char currentDrive() override;
  FileError currentDirectory(char drive, std::string& directory) override;
  FileError openDevice(DevicePort port, bool forWriting, FileHandle& handle) override;
  // Serial and printer ports keep the settings they have.
  FileError setRawTransfer(FileHandle) override { return FileError::None; }
  FileError read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t& count) override;
  FileError write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                  std::size_t& written) override;
  FileError truncate(FileHandle handle) override;

  // The names of the files still open, as they were opened (tests look for handles left open).
  std::vector<std::string> openNames() const;

 protected:
  FileError openFile(std::string_view fullName, bool forWriting, FileHandle& handle) override;
  FileError createFile(std::string_view fullName) override;
  FileFacts handleFacts(FileHandle handle) override;
  FileError closeHandle(FileHandle handle) override;
  bool mayReplace(std::string_view fullName, FileHandle handle, WholeTarget& target) override;
  FileError newTarget(std::string_view fullName, WholeTarget& target, NewFile& how) override;
  Try makeTemporary(const WholeTarget& target, std::string_view tag, std::string& temporary,
                    FileHandle& handle, FileError& error) override;
  FileError reopenTemporary(const std::string& temporary, FileHandle& handle) override;
  FileError replaceTarget(const std::string& temporary, const WholeTarget& target) override;
  void removeTemporary(const std::string& temporary) override;
  std::uint64_t processId() override;

 private:
  class AsideReader;
  struct OpenFile {
    void* handle = nullptr;  // the host's HANDLE
    FileFacts facts;
    bool regular = false;
    std::string name;
    std::shared_ptr<AsideReader> reader;  // a pipe's or a device's, from its first read
  };

  FileError checkName(std::string_view fullName) const;
  FileError openExisting(std::string_view fullName, bool forWriting, FileHandle& handle);
  FileError sameAsOneOfOurs(const std::wstring& path, FileHandle& handle);
  FileHandle adopt(void* hostHandle, std::string_view name);
  HostStep transferStep(FileHandle handle) const;
  OpenFile* find(FileHandle handle);
  bool heldByAnother(FileHandle handle) const;

  std::map<FileHandle, OpenFile> open_;
  // The temporaries being written, by their slots in the crash paths' table.
  std::map<std::string, int> slots_;
  FileHandle next_ = 1;
};

// Whether a drive letter names a drive of this machine.
bool driveExists(char drive);

}  // namespace host::win32
