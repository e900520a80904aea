// The drive-letter file system on a POSIX host. "C:" is the host's root directory and its
// current directory the process's working directory; other drives do not exist. A name is
// found component by component: the exact spelling first, else the first directory entry in
// byte order that matches with letters folded (a-z and the code page 437 letters). A new file
// gets its normalized name. Names are code page 437 inside and in the locale's encoding on the
// host: a component is encoded when it is looked up or created, directory entries are decoded
// for the match.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/locale_text.h"
#include "host/posix/errno_map.h"
#include "host/posix/syscalls.h"

namespace host {

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(Syscalls& calls = realSyscalls());
  // Closes what is still open, giving terminals their modes back.
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  // The locale's encoding of host names, and the arguments as given, in whose spelling a
  // component holding cp437::Unmapped is looked up and created. Bytes (unchanged) until set.
  void useHostText(Codeset codeset, ArgumentSpellings spellings);

  char currentDrive() override { return 'C'; }
  FileError currentDirectory(char drive, std::string& directory) override;
  FileError openRead(std::string_view fullName, FileHandle& handle) override;
  FileError openWrite(std::string_view fullName, FileHandle& handle) override;
  FileError create(std::string_view fullName) override;
  FileError openDevice(DevicePort port, bool forWriting, FileHandle& handle) override;
  FileFacts facts(FileHandle handle) override;
  FileError setRawTransfer(FileHandle handle) override;
  FileError read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t& count) override;
  FileError write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                  std::size_t& written) override;
  FileError truncate(FileHandle handle) override;
  FileError close(FileHandle handle) override;

  // Where a name leads on the host: the path, and whether its last component exists (when it
  // does not, the path ends in the name a new file gets).
  struct Resolution {
    std::string path;
    bool exists = false;
  };
  FileError resolve(std::string_view fullName, Resolution& resolution);

  // The device node behind a device word.
  static const char* devicePath(DevicePort port);

 private:
  struct OpenFile {
    FileFacts facts;
    bool regular = false;
    bool fifo = false;
    std::optional<TerminalAttributes> savedTerminal;
  };

  FileError findEntry(const std::string& directory, const std::string& component,
                      const std::string* preferred, std::string& entry, bool& found);
  FileError openExisting(std::string_view fullName, int flags, FileHandle& handle);
  FileError adopt(int fd, FileHandle& handle);
  HostStep transferStep(FileHandle handle) const;
  std::string insideForm(std::string_view hostName) const;
  std::optional<std::string> hostForm(const std::string& component) const;
  bool matchesFolded(const std::string& entry, const std::string& component) const;
  // Whether transfers on the handle wait (a FIFO, a device): its descriptor stays non-blocking
  // and every wait goes through waitUntilReady.
  const OpenFile* waitingFile(FileHandle handle) const;
  void closeQuietly(int fd);

  Syscalls& calls_;
  Codeset codeset_ = Codeset::Bytes;
  ArgumentSpellings spellings_;
  std::map<FileHandle, OpenFile> open_;
  // The working directory as last reported, in its real spelling: the components of a name
  // that came from it are looked up in that spelling first.
  std::string workingDirectory_;
};

}  // namespace host
