/*
 * Puts a layer over another set of system calls that can make chosen calls fail and keeps a record
 * of what happened. Each call first asks strike for a due fault, then is either refused with the
 * fault's errno or forwarded, and its outcome is appended to the call list that the counts and the
 * log read. Close and write differ: a struck close still reaches the inner layer, and a struck
 * write may go through with a smaller size. Faults must be registered before the calls they are
 * meant to hit, because their counters start at registration.
 */
#include "tests/support/faulty_syscalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace support {

using host::SyscallKind;

// The new entry starts with seen at 0, and entries add up: several faults can be pending at once,
// each with its own counter.
void FaultySyscalls::failNth(std::vector<SyscallKind> kinds, int nth, int error, FaultMode mode) {
  faults_.push_back({std::move(kinds), nth, error, 0, mode});
}

void FaultySyscalls::shortWrite(int nth, std::size_t bytes, FaultMode mode) {
  // Error 0 marks the entry as a short write; perform relies on it to forward the call instead of
  // refusing it.
  faults_.push_back({{SyscallKind::Write}, nth, 0, bytes, mode});
}

int FaultySyscalls::count(SyscallKind kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const Call& c) { return c.kind == kind; }));
}

// Short writes count here too, although their result is not negative.
int FaultySyscalls::injectedCount() const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.injected; }));
}

std::string FaultySyscalls::log() const {
  std::string text;
  for (const Call& call : calls_) {
    text += host::syscallName(call.kind);
    text += " " + call.target + " -> " + std::to_string(call.result);
    if (call.result < 0) text += std::string(" ") + strerrorname_np(call.error);
    if (call.injected) text += " (injected)";
    text += "\n";
  }
  return text;
}

// When several faults are due on the same call, the one registered first wins. The pointer refers
// into faults_, so it holds only until that list is changed.
const FaultySyscalls::Fault* FaultySyscalls::strike(SyscallKind kind) {
  const Fault* striking = nullptr;
  // The loop must not stop at the first match, since later entries have to count this call as
  // well. With a fault on the 2nd write and another on the 3rd call of any kind, the sequence
  // open, write, write makes both due at once; the second one loses and, if transient, is used up.
  for (Fault& fault : faults_) {
    if (!fault.kinds.empty() &&
        std::find(fault.kinds.begin(), fault.kinds.end(), kind) == fault.kinds.end()) {
      continue;
    }
    ++fault.seen;
    // With nth 2, the first matching call passes and the second is struck; the third is struck
    // only in Persistent mode.
    const bool strikes =
        fault.seen == fault.nth || (fault.mode == FaultMode::Persistent && fault.seen > fault.nth);
    if (strikes && striking == nullptr) striking = &fault;
  }
  return striking;
}

// Forwards the call unless a fault strikes it, and records it either way.
template <typename Result, typename Forward>
Result FaultySyscalls::perform(SyscallKind kind, std::string target, Forward forward) {
  const Fault* fault = strike(kind);
  // A fault with an errno never reaches the inner layer, so the call has no effect beneath.
  if (fault != nullptr && fault->error != 0) {
    calls_.push_back({kind, std::move(target), -1, fault->error, true});
    errno = fault->error;
    return -1;
  }
  // Here the fault is either null or a short write, which only the write forwarder looks at.
  const Result result = forward(fault);
  // errno is saved before the record is appended, because the allocation could overwrite it, and
  // is put back afterwards. After a successful call the caller finds errno 0.
  const int error = result < 0 ? errno : 0;
  calls_.push_back({kind, std::move(target), static_cast<long>(result), error, fault != nullptr});
  errno = error;
  return result;
}

int FaultySyscalls::openPath(const char* path, int flags, mode_t mode) {
  return perform<int>(SyscallKind::Open, path,
                      [&](const Fault*) { return inner_.openPath(path, flags, mode); });
}

ssize_t FaultySyscalls::read(int fd, void* buffer, std::size_t size) {
  return perform<ssize_t>(SyscallKind::Read, std::to_string(fd) + " " + std::to_string(size),
                          [&](const Fault*) { return inner_.read(fd, buffer, size); });
}

ssize_t FaultySyscalls::write(int fd, const void* buffer, std::size_t size) {
  return perform<ssize_t>(SyscallKind::Write, std::to_string(fd) + " " + std::to_string(size),
                          [&](const Fault* shortened) -> ssize_t {
                            // With a limit of 100, a request for 32768 bytes passes on 100, while
                            // one for 60 passes on all 60 and is still recorded as injected.
                            if (shortened == nullptr) return inner_.write(fd, buffer, size);
                            if (shortened->bytes == 0) return 0;
                            return inner_.write(fd, buffer, std::min(size, shortened->bytes));
                          });
}

int FaultySyscalls::truncate(int fd, off_t length) {
  return perform<int>(SyscallKind::Truncate, std::to_string(fd),
                      [&](const Fault*) { return inner_.truncate(fd, length); });
}

// A failed close still releases the descriptor, as on Linux, so nothing leaks.
int FaultySyscalls::close(int fd) {
  // Does not use perform, which would skip the inner close when a fault strikes.
  const Fault* fault = strike(SyscallKind::Close);
  if (fault == nullptr) {
    const int result = inner_.close(fd);
    const int error = result < 0 ? errno : 0;
    calls_.push_back({SyscallKind::Close, std::to_string(fd), result, error, false});
    errno = error;
    return result;
  }
  // The inner result is dropped: the caller sees the injected error even if the real close
  // succeeded.
  inner_.close(fd);
  calls_.push_back({SyscallKind::Close, std::to_string(fd), -1, fault->error, true});
  errno = fault->error;
  return -1;
}

int FaultySyscalls::statPath(const char* path, struct stat& status) {
  return perform<int>(SyscallKind::StatPath, path,
                      [&](const Fault*) { return inner_.statPath(path, status); });
}

int FaultySyscalls::statHandle(int fd, struct stat& status) {
  return perform<int>(SyscallKind::StatHandle, std::to_string(fd),
                      [&](const Fault*) { return inner_.statHandle(fd, status); });
}

int FaultySyscalls::listDirectory(const char* path, std::vector<std::string>& names) {
  return perform<int>(SyscallKind::ListDirectory, path,
                      [&](const Fault*) { return inner_.listDirectory(path, names); });
}

int FaultySyscalls::makeBlocking(int fd) {
  return perform<int>(SyscallKind::MakeBlocking, std::to_string(fd),
                      [&](const Fault*) { return inner_.makeBlocking(fd); });
}

int FaultySyscalls::getTerminal(int fd, host::TerminalAttributes& state) {
  return perform<int>(SyscallKind::GetTerminal, std::to_string(fd),
                      [&](const Fault*) { return inner_.getTerminal(fd, state); });
}

int FaultySyscalls::setTerminal(int fd, const host::TerminalAttributes& state) {
  return perform<int>(SyscallKind::SetTerminal, std::to_string(fd),
                      [&](const Fault*) { return inner_.setTerminal(fd, state); });
}

int FaultySyscalls::workingDirectory(std::string& path) {
  // The path is only an output here, so the record has no target.
  return perform<int>(SyscallKind::WorkingDirectory, "",
                      [&](const Fault*) { return inner_.workingDirectory(path); });
}

int FaultySyscalls::renamePath(const char* from, const char* to) {
  return perform<int>(SyscallKind::Rename, std::string(from) + " " + to,
                      [&](const Fault*) { return inner_.renamePath(from, to); });
}

int FaultySyscalls::unlinkPath(const char* path) {
  return perform<int>(SyscallKind::Unlink, path,
                      [&](const Fault*) { return inner_.unlinkPath(path); });
}

int FaultySyscalls::readLink(const char* path, std::string& target) {
  return perform<int>(SyscallKind::ReadLink, path,
                      [&](const Fault*) { return inner_.readLink(path, target); });
}

int FaultySyscalls::copyAttributes(int fd, const struct stat& from) {
  return perform<int>(SyscallKind::CopyAttributes, std::to_string(fd),
                      [&](const Fault*) { return inner_.copyAttributes(fd, from); });
}

}  // namespace support
