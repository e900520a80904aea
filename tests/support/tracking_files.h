// File systems that stand between the program and the host's files, on any host.
//
// TrackingFiles forwards every call to the file system it wraps and keeps what was opened: the
// handles still open with their names, every name opened in order, and one entry per call.
// Subclasses override a call to make it fail. FaultyFiles fails on demand: the n-th call (of
// some kinds, or of any kind) with a chosen failure, once or from then on, or a write that
// stores fewer bytes than asked.
//
//   support::FaultyFiles files;
//   files.wrap(hostFiles);                                         // the harness does this
//   files.failNthOfAny(5, host::FileError::Other, support::FaultMode::Persistent);
//   files.shortWrite(1, 7);                                        // the next write stores 7
//   files.log();   // "openRead C:\TMP\RACK.DRL -> None", "write 3 32768 -> DiskFull (injected)"
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "tests/support/fault_mode.h"

namespace support {

enum class FileCall {
  CurrentDirectory,
  OpenRead,
  OpenWrite,
  Create,
  OpenDevice,
  SetRawTransfer,
  Read,
  Write,
  Truncate,
  Close,
};

// The call's name in a log: "openRead", "write", ...
const char* fileCallName(FileCall call);

class TrackingFiles : public host::FileSystem {
 public:
  // The file system every call goes to; set before the first call.
  void wrap(host::FileSystem& inner) { inner_ = &inner; }

  char currentDrive() override { return inner_->currentDrive(); }
  host::FileError currentDirectory(char drive, std::string& directory) override;
  host::FileError openRead(std::string_view fullName, host::FileHandle& handle) override;
  host::FileError openWrite(std::string_view fullName, host::FileHandle& handle) override;
  host::FileError create(std::string_view fullName) override;
  host::FileError openDevice(host::DevicePort port, bool forWriting,
                             host::FileHandle& handle) override;
  host::FileFacts facts(host::FileHandle handle) override { return inner_->facts(handle); }
  host::FileError setRawTransfer(host::FileHandle handle) override;
  host::FileError read(host::FileHandle handle, std::uint8_t* buffer, std::size_t size,
                       std::size_t& count) override;
  host::FileError write(host::FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                        std::size_t& written) override;
  host::FileError truncate(host::FileHandle handle) override;
  host::FileError close(host::FileHandle handle) override;

  // The name each open handle was opened with ("COM1:" and so on for a device).
  const std::vector<std::pair<host::FileHandle, std::string>>& openHandles() const { return open_; }
  // The name an open handle was opened with; empty when it is not open.
  std::string nameOf(host::FileHandle handle) const;
  // Every name opened so far, in order.
  const std::vector<std::string>& opened() const { return opened_; }

  struct Call {
    FileCall kind;
    std::string target;  // the name, or the handle and size
    host::FileError result;
    bool injected;
  };
  const std::vector<Call>& calls() const { return calls_; }
  int count(FileCall kind) const;
  // One line per call.
  std::string log() const;

 protected:
  // Before each call: the failure to give instead of making it, or None to make it. A short
  // write sets `writeLimit` to the bytes it may store.
  virtual host::FileError inject(FileCall kind, std::size_t& writeLimit);

 private:
  template <typename Forward>
  host::FileError perform(FileCall kind, std::string target, Forward forward);
  void noteOpen(host::FileHandle handle, std::string_view name);

  host::FileSystem* inner_ = nullptr;
  std::vector<std::pair<host::FileHandle, std::string>> open_;
  std::vector<std::string> opened_;
  std::vector<Call> calls_;
};

class FaultyFiles : public TrackingFiles {
 public:
  // The `nth` call (1-based, counted from now) among `kinds` fails with `error`; an empty list
  // of kinds counts calls of any kind.
  void failNth(std::vector<FileCall> kinds, int nth, host::FileError error,
               FaultMode mode = FaultMode::Transient);
  void failNthOfAny(int nth, host::FileError error, FaultMode mode = FaultMode::Transient) {
    failNth({}, nth, error, mode);
  }
  // The `nth` write from now stores at most `bytes` bytes and reports DiskFull, as a host that
  // stopped taking bytes does.
  void shortWrite(int nth, std::size_t bytes, FaultMode mode = FaultMode::Transient);
  int injectedCount() const;

 protected:
  host::FileError inject(FileCall kind, std::size_t& writeLimit) override;

 private:
  struct Fault {
    std::vector<FileCall> kinds;
    int nth;
    host::FileError error;  // None for a short write
    std::size_t bytes;      // a short write's count
    FaultMode mode;
    int seen = 0;
  };
  std::vector<Fault> faults_;
};

}  // namespace support
