// A file system held in memory, for tests of the channels: files and directories by their
// normalized names, a current directory per drive, a log of every call, and failures on demand.
//
//   support::MemoryFileSystem files;            // drive C:, current directory \PCB
//   files.addFile("C:\\PCB\\RACK.DRL", "T01 0.80\r\n");
//   files.fail(support::FsCall::Write, host::FileError::DiskFull);   // the next write
//   files.log();   // "openRead C:\PCB\RACK.DRL -> 3", "read 3 32768 -> 10", ...
//
// It gives the primitives beneath the rule of files written whole (host/whole_file.h), as a
// host does. By default no file may be replaced and no new file goes aside: files are written
// in place, as a host does where no temporary can be made. writeWhole() lets a file with one
// name be replaced, as the hosts do: its temporary is a file of the fake beside it
// ("C:\PCB\.BOARD.SCR.1.1.tmp", the process id 1 unless setProcessId() says otherwise), which
// commit puts in the name's place and close removes.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "host/whole_file.h"

namespace support {

enum class FsCall {
  CurrentDirectory,
  OpenRead,
  OpenWrite,
  Create,
  OpenDevice,
  RawTransfer,
  Read,
  Write,
  Truncate,
  Close,
  Commit,
};

class MemoryFileSystem : public host::WholeFileSystem {
 public:
  // Drive C: with the directories C:\ and C:\PCB, current directory \PCB.
  MemoryFileSystem();

  void addDirectory(const std::string& fullName);
  void addFile(const std::string& fullName, std::string_view bytes, bool characterDevice = false);
  // A second name for an existing file (a hard link).
  void addLink(const std::string& fullName, const std::string& existing);
  void setCurrentDirectory(char drive, const std::string& directory);
  // What a device port reads; devices not given cannot be opened.
  void addDevice(host::DevicePort port, std::string_view bytes = {});

  // Makes the `nth` next call of `call` fail with `error`; `persistent` makes every later one
  // fail too.
  void fail(FsCall call, host::FileError error, int nth = 1, bool persistent = false);
  // Each write stores at most `bytes` bytes and then reports a full disk (a short write).
  void limitWrites(std::size_t bytes) { writeLimit_ = bytes; }
  void writeWhole() { whole_ = true; }
  // The process id in the temporaries' names.
  void setProcessId(std::uint64_t id) { processId_ = id; }

  bool exists(const std::string& fullName) const { return files_.count(fullName) != 0; }
  std::string contents(const std::string& fullName) const;
  std::string deviceOutput(host::DevicePort port) const;
  // The calls made so far, one line each.
  const std::vector<std::string>& log() const { return log_; }
  void clearLog() { log_.clear(); }
  int openHandles() const { return static_cast<int>(handles_.size()); }
  // The temporaries made and not yet removed or put in place (open handles and created names
  // not yet opened).
  int temporaries() const { return static_cast<int>(temporaries_.size()); }
  // The names of the files there, sorted.
  std::vector<std::string> names() const;
  int rawHandles() const;

  char currentDrive() override { return 'C'; }
  host::FileError currentDirectory(char drive, std::string& directory) override;
  host::FileError openDevice(host::DevicePort port, bool forWriting,
                             host::FileHandle& handle) override;
  host::FileError setRawTransfer(host::FileHandle handle) override;
  host::FileError read(host::FileHandle handle, std::uint8_t* buffer, std::size_t size,
                       std::size_t& count) override;
  host::FileError write(host::FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                        std::size_t& written) override;
  host::FileError truncate(host::FileHandle handle) override;

 protected:
  host::FileError openFile(std::string_view fullName, bool forWriting,
                           host::FileHandle& handle) override;
  host::FileError createFile(std::string_view fullName) override;
  host::FileFacts handleFacts(host::FileHandle handle) override;
  host::FileError closeHandle(host::FileHandle handle) override;
  bool mayReplace(std::string_view fullName, host::FileHandle handle,
                  host::WholeTarget& target) override;
  host::FileError newTarget(std::string_view fullName, host::WholeTarget& target,
                            NewFile& how) override;
  Try makeTemporary(const host::WholeTarget& target, std::string_view tag, std::string& temporary,
                    host::FileHandle& handle, host::FileError& error) override;
  host::FileError reopenTemporary(const std::string& temporary, host::FileHandle& handle) override;
  host::FileError replaceTarget(const std::string& temporary,
                                const host::WholeTarget& target) override;
  void removeTemporary(const std::string& temporary) override;
  std::uint64_t processId() override { return processId_; }

 private:
  struct File {
    std::string bytes;
    std::uint64_t inode = 0;
    bool characterDevice = false;
  };
  struct Handle {
    std::shared_ptr<File> file;
    std::size_t position = 0;
    bool raw = false;
  };
  struct Failure {
    FsCall call;
    host::FileError error;
    int countdown;
    bool persistent;
  };

  host::FileError injected(FsCall call);
  // Opening a file that is there, for reading or for writing alike; `name` heads the log line.
  host::FileError openExisting(std::string_view name, FsCall call, std::string_view fullName,
                               host::FileHandle& handle);
  host::FileError parentMissing(std::string_view fullName) const;
  host::FileHandle adopt(std::shared_ptr<File> file);
  int namesOf(const std::shared_ptr<File>& file) const;
  void note(std::string line) { log_.push_back(std::move(line)); }

  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<host::DevicePort, std::shared_ptr<File>> devices_;
  std::set<std::string> directories_;
  std::map<char, std::string> currentDirectories_;
  std::map<host::FileHandle, Handle> handles_;
  std::vector<Failure> failures_;
  std::vector<std::string> log_;
  std::size_t writeLimit_ = 0;
  bool whole_ = false;
  std::uint64_t processId_ = 1;
  std::set<std::string> temporaries_;
  std::uint64_t nextInode_ = 1;
  host::FileHandle nextHandle_ = 3;
};

}  // namespace support
