/*
 * Passes file calls on to an inner file system and logs each with its target and result, while
 * keeping a list of the handles now open. Before a call goes on, inject() may answer with an error
 * or lower the number of bytes a write may store; the plain tracker does neither. FaultyFiles
 * decides it from a list of faults, each with its own call counter, so the order of calls
 * determines which one is struck.
 */
#include "tests/support/tracking_files.h"

#include <algorithm>
#include <limits>

namespace support {

namespace {

constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

// The enumerator's value is the index, so the names must stay in the order of host::FileError and
// cover all of it.
const char* errorName(host::FileError error) {
  static constexpr const char* Names[] = {"None",
                                          "PathNotFound",
                                          "FileNotFound",
                                          "AccessDenied",
                                          "SharingViolation",
                                          "WriteProtected",
                                          "TooManyOpenFiles",
                                          "DirectoryFull",
                                          "DiskFull",
                                          "BadName",
                                          "UnitNotRecognised",
                                          "DriveNotReady",
                                          "MediumNotRecognised",
                                          "DeviceNotReady",
                                          "OutOfPaper",
                                          "DeviceFailure",
                                          "Other",
                                          "Interrupted",
                                          "Resized"};
  return Names[static_cast<std::size_t>(error)];
}

const char* deviceName(host::DevicePort port) {
  static constexpr const char* Names[] = {"COM1:", "COM2:", "LPT1:", "LPT2:", "LPT3:"};
  return Names[static_cast<std::size_t>(port)];
}

std::string transfer(host::FileHandle handle, std::size_t size) {
  return std::to_string(handle) + " " + std::to_string(size);
}

}  // namespace

// Indexed like errorName(): a new FileCall needs its name at the same position.
const char* fileCallName(FileCall call) {
  static constexpr const char* Names[] = {
      "currentDirectory", "openRead", "openWrite", "create",   "openDevice",
      "setRawTransfer",   "read",     "write",     "truncate", "close"};
  return Names[static_cast<std::size_t>(call)];
}

// Every call but currentDrive and facts (which cannot fail) goes through here: the injected
// failure or the inner call's answer, logged.
template <typename Forward>
host::FileError TrackingFiles::perform(FileCall kind, std::string target, Forward forward) {
  std::size_t writeLimit = NoLimit;
  // Asked before the inner file system is touched: on an injected error `forward` never runs, so
  // nothing is opened, read or written.
  const host::FileError injected = inject(kind, writeLimit);
  const host::FileError result = injected != host::FileError::None ? injected : forward(writeLimit);
  // A write limit counts as injected even when the write fits in it: with a limit of 100, a write
  // of 10 bytes can succeed and is still marked.
  calls_.push_back({kind, std::move(target), result,
                    injected != host::FileError::None || writeLimit != NoLimit});
  return result;
}

host::FileError TrackingFiles::inject(FileCall, std::size_t&) {
  return host::FileError::None;
}

// close() removes the entry from open_ but leaves the name in opened_.
void TrackingFiles::noteOpen(host::FileHandle handle, std::string_view name) {
  open_.emplace_back(handle, std::string(name));
  opened_.emplace_back(name);
}

host::FileError TrackingFiles::currentDirectory(char drive, std::string& directory) {
  return perform(FileCall::CurrentDirectory, std::string(1, drive),
                 [&](std::size_t) { return inner_->currentDirectory(drive, directory); });
}

host::FileError TrackingFiles::openRead(std::string_view fullName, host::FileHandle& handle) {
  return perform(FileCall::OpenRead, std::string(fullName), [&](std::size_t) {
    const host::FileError error = inner_->openRead(fullName, handle);
    if (error == host::FileError::None) noteOpen(handle, fullName);
    return error;
  });
}

host::FileError TrackingFiles::openWrite(std::string_view fullName, host::FileHandle& handle) {
  return perform(FileCall::OpenWrite, std::string(fullName), [&](std::size_t) {
    const host::FileError error = inner_->openWrite(fullName, handle);
    if (error == host::FileError::None) noteOpen(handle, fullName);
    return error;
  });
}

host::FileError TrackingFiles::create(std::string_view fullName) {
  return perform(FileCall::Create, std::string(fullName),
                 [&](std::size_t) { return inner_->create(fullName); });
}

host::FileError TrackingFiles::openDevice(host::DevicePort port, bool forWriting,
                                          host::FileHandle& handle) {
  return perform(FileCall::OpenDevice, deviceName(port), [&](std::size_t) {
    const host::FileError error = inner_->openDevice(port, forWriting, handle);
    if (error == host::FileError::None) noteOpen(handle, deviceName(port));
    return error;
  });
}

host::FileError TrackingFiles::setRawTransfer(host::FileHandle handle) {
  return perform(FileCall::SetRawTransfer, std::to_string(handle),
                 [&](std::size_t) { return inner_->setRawTransfer(handle); });
}

host::FileError TrackingFiles::read(host::FileHandle handle, std::uint8_t* buffer, std::size_t size,
                                    std::size_t& count) {
  // Set here because an injected failure skips the inner read, and the caller would otherwise see
  // an old count.
  count = 0;
  return perform(FileCall::Read, transfer(handle, size),
                 [&](std::size_t) { return inner_->read(handle, buffer, size, count); });
}

// A short write stores the bytes it may and then reports a full disk, as the host's own write
// does when the host stops taking bytes.
host::FileError TrackingFiles::write(host::FileHandle handle, const std::uint8_t* buffer,
                                     std::size_t size, std::size_t& written) {
  written = 0;
  return perform(FileCall::Write, transfer(handle, size), [&](std::size_t limit) {
    // Without a fault the limit is the largest size_t, so this is `size`. With a limit of 100, a
    // write of 512 passes on 100 bytes and answers DiskFull, unless the inner write reports an
    // error of its own, which wins.
    const std::size_t allowed = std::min(size, limit);
    const host::FileError error = inner_->write(handle, buffer, allowed, written);
    if (error == host::FileError::None && allowed < size) return host::FileError::DiskFull;
    return error;
  });
}

host::FileError TrackingFiles::truncate(host::FileHandle handle) {
  return perform(FileCall::Truncate, std::to_string(handle),
                 [&](std::size_t) { return inner_->truncate(handle); });
}

// The handle is gone afterwards whatever the answer, also when the failure was injected: the
// inner file system is still asked to close it.
host::FileError TrackingFiles::close(host::FileHandle handle) {
  // Dropped by handle, so a number given out again later finds just its new name in nameOf().
  std::erase_if(open_, [handle](const auto& entry) { return entry.first == handle; });
  std::size_t writeLimit = NoLimit;
  const host::FileError injected = inject(FileCall::Close, writeLimit);
  // perform() is not used here because it would skip this call on an injected failure and leave
  // the inner handle open.
  const host::FileError result = inner_->close(handle);
  const bool struck = injected != host::FileError::None;
  calls_.push_back({FileCall::Close, std::to_string(handle), struck ? injected : result, struck});
  return struck ? injected : result;
}

std::string TrackingFiles::nameOf(host::FileHandle handle) const {
  for (const auto& [open, name] : open_) {
    if (open == handle) return name;
  }
  return {};
}

int TrackingFiles::count(FileCall kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const Call& c) { return c.kind == kind; }));
}

// One line per call, such as "write 3 512 -> DiskFull (injected)"; for read and write the numbers
// are the handle and the size asked for, not the count moved.
std::string TrackingFiles::log() const {
  std::string text;
  for (const Call& call : calls_) {
    text += std::string(fileCallName(call.kind)) + " " + call.target + " -> " +
            errorName(call.result) + (call.injected ? " (injected)" : "") + "\n";
  }
  return text;
}

// --- failing on demand ---------------------------------------------------------------------

void FaultyFiles::failNth(std::vector<FileCall> kinds, int nth, host::FileError error,
                          FaultMode mode) {
  faults_.push_back({std::move(kinds), nth, error, 0, mode});
}

void FaultyFiles::shortWrite(int nth, std::size_t bytes, FaultMode mode) {
  // The error None tells inject() that this fault limits the bytes instead of failing the call.
  faults_.push_back({{FileCall::Write}, nth, host::FileError::None, bytes, mode});
}

int FaultyFiles::injectedCount() const {
  return static_cast<int>(
      std::count_if(calls().begin(), calls().end(), [](const Call& c) { return c.injected; }));
}

// Every fault counts the calls of its kinds; the first one whose turn it is strikes.
host::FileError FaultyFiles::inject(FileCall kind, std::size_t& writeLimit) {
  const Fault* struck = nullptr;
  for (Fault& fault : faults_) {
    if (!fault.kinds.empty() &&
        std::find(fault.kinds.begin(), fault.kinds.end(), kind) == fault.kinds.end()) {
      continue;
    }
    // Counted even when an earlier fault has already struck this call. With one fault on the 2nd
    // write and one on the 2nd call of any kind, the calls read, write, write are struck at the
    // second by the latter and at the third by the former.
    ++fault.seen;
    // With nth at 3, Persistent strikes the third matching call and all later ones, otherwise just
    // the third.
    const bool due =
        fault.mode == FaultMode::Persistent ? fault.seen >= fault.nth : fault.seen == fault.nth;
    if (due && struck == nullptr) struck = &fault;
  }
  if (struck == nullptr) return host::FileError::None;
  // The limit travels back through the reference while the answer stays None, so perform() still
  // runs the call and write() does the cutting.
  if (struck->error == host::FileError::None) {
    writeLimit = struck->bytes;
    return host::FileError::None;
  }
  return struck->error;
}

}  // namespace support
