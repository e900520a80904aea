// The drive-letter file system on a POSIX host. "C:" is the host's root directory and its
// current directory the process's working directory; other drives do not exist. A name is
// found component by component: the exact spelling first, else the first directory entry in
// byte order that matches with letters folded (a-z and the code page 437 letters); a character
// without a code page 437 byte matches only itself, as the argument spells it. A new file
// gets its normalized name. Names are code page 437 inside and in the locale's encoding on the
// host: a component is encoded when it is looked up or created, directory entries are decoded
// for the match.
//
// A regular file with one link is written whole: under a temporary name in its directory
// (".BOARD.SCR.<pid>.<n>.tmp", created anew, with the old file's permissions), renamed over the
// file on commit and removed on close. A symbolic link is followed to the file it names, which
// is the one replaced (or made, when the link dangles).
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
  FileError commit(FileHandle handle) override;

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
  // Where a file written whole goes: its temporary, the path it replaces, and the slot that
  // the crash paths know it by.
  struct Aside {
    std::string temporary;
    std::string target;
    int slot = -1;
  };
  struct OpenFile {
    FileFacts facts;
    bool regular = false;
    bool fifo = false;
    std::optional<TerminalAttributes> savedTerminal;
    std::optional<Aside> aside;
  };
  // The temporary that create() made for a name, waiting for its openWrite.
  struct Created {
    std::string fullName;
    Aside aside;
  };
  struct Opened {
    std::string path;
    struct stat status {};
  };

  FileError findEntry(const std::string& directory, const std::string& component,
                      const std::string* preferred, bool fromWorkingDirectory, std::string& entry,
                      bool& found);
  FileError openExisting(std::string_view fullName, int flags, FileHandle& handle,
                         Opened* opened = nullptr);
  FileError adopt(int fd, FileHandle& handle, struct stat* status = nullptr);
  FileError followLinks(const std::string& path, std::string& final);
  int makeTemporary(const std::string& final, mode_t mode, Aside& aside);
  void writeAside(FileHandle& handle, const Opened& opened);
  bool replaceable(const std::string& final, const struct stat& file);
  FileError openCreated(FileHandle& handle);
  void dropCreated();
  void removeTemporary(const Aside& aside);
  HostStep transferStep(FileHandle handle) const;
  std::string insideForm(std::string_view hostName) const;
  std::optional<std::string> hostForm(const std::string& component) const;
  bool matchesFolded(const std::string& entry, const std::string& component) const;
  bool isWorkingComponent(const std::string& entry, const std::string& component,
                          bool fromWorkingDirectory) const;
  // Whether transfers on the handle wait (a FIFO, a device): its descriptor stays non-blocking
  // and every wait goes through waitUntilReady.
  const OpenFile* waitingFile(FileHandle handle) const;
  void closeQuietly(int fd);

  Syscalls& calls_;
  Codeset codeset_ = Codeset::Bytes;
  ArgumentSpellings spellings_;
  std::map<FileHandle, OpenFile> open_;
  std::optional<Created> created_;
  unsigned temporaries_ = 0;  // the <n> of the temporaries' names
  // The working directory as last reported, in its real spelling: the components of a name
  // that came from it are looked up in that spelling first.
  std::string workingDirectory_;
  // «C:\HOME\PCB\»: how a relative name begins after normalization; empty for the root.
  std::string workingPrefix_;
};

}  // namespace host
