// The drive-letter file system on a POSIX host. "C:" is the host's root directory and its
// current directory the process's working directory; other drives do not exist. A name is
// found component by component: the exact spelling first, else the first directory entry in
// byte order that matches with letters folded (a-z and the code page 437 letters); a character
// without a code page 437 byte matches only itself, as the argument spells it. A new file
// gets its normalized name. Names are code page 437 inside and in the locale's encoding on the
// host: a component is encoded when it is looked up or created, directory entries are decoded
// for the match.
//
// A regular file with one link is written whole (host/whole_file.h): its temporary is made in
// its directory with the old file's permissions (and owner, where root may give it), renamed
// over the file on commit and removed on close; a crash signal removes it too (temporaries.h).
// A symbolic link is followed to the file it names, which is the one replaced (or made, when
// the link dangles). In a folder with the sticky bit only the owner of a file or of the folder
// replaces it: anyone else who may write the file writes it in place.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/locale_text.h"
#include "host/posix/errno_map.h"
#include "host/posix/syscalls.h"
#include "host/whole_file.h"

namespace host {

class PosixFileSystem final : public WholeFileSystem {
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
  FileError openDevice(DevicePort port, bool forWriting, FileHandle& handle) override;
  FileError setRawTransfer(FileHandle handle) override;
  FileError read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t& count) override;
  FileError write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                  std::size_t& written) override;
  FileError truncate(FileHandle handle) override;

  // Where a name leads on the host: the path, and whether its last component exists (when it
  // does not, the path ends in the name a new file gets).
  struct Resolution {
    std::string path;
    bool exists = false;
  };
  FileError resolve(std::string_view fullName, Resolution& resolution);

  // The device node behind a device word.
  static const char* devicePath(DevicePort port);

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
  struct OpenFile {
    FileFacts facts;
    bool regular = false;
    bool fifo = false;
    std::optional<TerminalAttributes> savedTerminal;
    // A file opened by its name: the host path, and what it was when it was opened.
    std::string path;
    struct stat status {};
  };

  FileError findEntry(const std::string& directory, const std::string& component,
                      const std::string* preferred, bool fromWorkingDirectory, std::string& entry,
                      bool& found);
  FileError openExisting(std::string_view fullName, int flags, FileHandle& handle);
  FileError adopt(int fd, FileHandle& handle);
  FileError followLinks(const std::string& path, std::string& final);
  bool replaceable(const std::string& final, const struct stat& file);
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
  // The temporaries being written, by their slots in the crash paths' table.
  std::map<std::string, int> slots_;
  // The working directory as last reported, in its real spelling: the components of a name
  // that came from it are looked up in that spelling first.
  std::string workingDirectory_;
  // «C:\HOME\PCB\»: how a relative name begins after normalization; empty for the root.
  std::string workingPrefix_;
};

}  // namespace host
