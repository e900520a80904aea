#include "host/posix/posix_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/posix/eintr.h"
#include "host/posix/fd_wait.h"
#include "host/posix/temporaries.h"

namespace host {

namespace {

std::string upperCased(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The components of a name after its drive, empty ones left out ("C:\DATA\" is C:\DATA).
std::vector<std::string> componentsOf(std::string_view path, bool (*separator)(char)) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (separator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Blanks at the end of the base name or of the extension, and a dot without an extension, are
// no part of a short name (its directory entry pads with blanks): «BOARD.DR » is BOARD.DR.
std::string shortForm(const std::string& component) {
  const auto dot = component.find('.');
  std::string base = component.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  std::string result = extension.empty() ? base : base + "." + extension;
  return result.empty() ? component : result;
}

std::string joinPath(const std::string& directory, const std::string& entry) {
  return directory == "/" ? "/" + entry : directory + "/" + entry;
}

bool isTerminalAnswer(int error) {
  return error == ENOTTY || error == EINVAL;
}

// Raw transfer: no translation of control characters either way, no echo, no signals, one
// byte at a time.
struct termios rawFrom(struct termios state) {
  state.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  state.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  state.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  state.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  state.c_cflag |= CS8;
  state.c_cc[VMIN] = 1;
  state.c_cc[VTIME] = 0;
  return state;
}

constexpr int OpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// Links followed before a name counts as a loop, as the kernel counts them.
constexpr int MaxLinks = 40;

}  // namespace

PosixFileSystem::PosixFileSystem(Syscalls& calls) : calls_(calls) {}

void PosixFileSystem::useHostText(Codeset codeset, ArgumentSpellings spellings) {
  codeset_ = codeset;
  spellings_ = std::move(spellings);
}

std::string PosixFileSystem::insideForm(std::string_view hostName) const {
  return decodeHostText(hostName, codeset_);
}

// A character without a code page 437 byte came from an argument, and is spelt as it was given.
std::optional<std::string> PosixFileSystem::hostForm(const std::string& component) const {
  if (component.find(static_cast<char>(cp437::Unmapped)) != std::string::npos &&
      codeset_ != Codeset::Bytes) {
    return spellings_.restore(component);
  }
  return encodeHostText(component, codeset_);
}

// A host entry against a component, or its short form; a character without a code page 437
// byte matches only itself, spelt as the argument gave it.
bool PosixFileSystem::matchesFolded(const std::string& entry, const std::string& component) const {
  const auto matches = [&](const std::string& name) {
    const bool unmapped = name.find(static_cast<char>(cp437::Unmapped)) != std::string::npos;
    const std::optional<HostSpelling> spelling =
        unmapped ? spellings_.spellingOf(name) : std::nullopt;
    return sameFoldedName(entry, name, spelling ? &*spelling : nullptr, codeset_);
  };
  return matches(component) || matches(shortForm(component));
}

// Whether `entry`, the working directory's own component at this place, is `component`. Its
// characters without a code page 437 byte are the directory's own where the name begins with
// the working directory (a relative name) or no argument spells them; else as the argument
// spells them.
bool PosixFileSystem::isWorkingComponent(const std::string& entry, const std::string& component,
                                         bool fromWorkingDirectory) const {
  const bool unmapped = component.find(static_cast<char>(cp437::Unmapped)) != std::string::npos;
  if (!unmapped || (!fromWorkingDirectory && spellings_.spellingOf(component))) {
    return matchesFolded(entry, component);
  }
  HostSpelling own;
  decodeHostText(entry, codeset_, &own);
  return sameFoldedName(entry, component, &own, codeset_);
}

PosixFileSystem::~PosixFileSystem() {
  dropCreated();
  while (!open_.empty()) close(open_.begin()->first);
}

const char* PosixFileSystem::devicePath(DevicePort port) {
  switch (port) {
    case DevicePort::Com1:
      return "/dev/ttyS0";
    case DevicePort::Com2:
      return "/dev/ttyS1";
    case DevicePort::Lpt1:
      return "/dev/lp0";
    case DevicePort::Lpt2:
      return "/dev/lp1";
    case DevicePort::Lpt3:
      return "/dev/lp2";
  }
  return "";
}

FileError PosixFileSystem::currentDirectory(char drive, std::string& directory) {
  if (upperAscii(drive) != currentDrive()) return FileError::UnitNotRecognised;
  std::string path;
  if (retryOnEintr([&] { return calls_.workingDirectory(path); }) < 0) {
    return classifyErrno(errno, HostStep::WorkingDirectory);
  }
  if (path.empty() || path.front() != '/') return FileError::UnitNotRecognised;
  workingDirectory_ = path;
  // «/home/pcb» is written «HOME\PCB».
  directory.clear();
  bool first = true;
  for (const std::string& part : componentsOf(path, [](char c) { return c == '/'; })) {
    if (!first) directory.push_back('\\');
    directory += upperCased(insideForm(part));
    first = false;
  }
  workingPrefix_ = directory.empty() ? "" : "C:\\" + directory + "\\";
  return FileError::None;
}

// One component in `directory`: the spelling of the working directory when the walk is still
// on it (`preferred`; `fromWorkingDirectory` when the name's start is the working directory as
// reported), else the exact spelling, else the first folded match in byte order.
FileError PosixFileSystem::findEntry(const std::string& directory, const std::string& component,
                                     const std::string* preferred, bool fromWorkingDirectory,
                                     std::string& entry, bool& found) {
  struct stat status {};
  found = true;
  if (preferred != nullptr && isWorkingComponent(*preferred, component, fromWorkingDirectory)) {
    if (retryOnEintr([&] {
          return calls_.statPath(joinPath(directory, *preferred).c_str(), status);
        }) == 0) {
      entry = *preferred;
      return FileError::None;
    }
    if (errno != ENOENT) return classifyErrno(errno, HostStep::Lookup);
  }
  const std::optional<std::string> spelt = hostForm(component);
  const auto statSpelt = [&] {
    return calls_.statPath(joinPath(directory, *spelt).c_str(), status);
  };
  if (spelt && retryOnEintr(statSpelt) == 0) {
    entry = *spelt;
    return FileError::None;
  }
  if (spelt && errno != ENOENT) return classifyErrno(errno, HostStep::Lookup);
  std::vector<std::string> names;
  if (retryOnEintr([&] { return calls_.listDirectory(directory.c_str(), names); }) < 0) {
    return classifyErrno(errno, HostStep::Lookup);
  }
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    if (matchesFolded(name, component) && (best == nullptr || name < *best)) best = &name;
  }
  found = best != nullptr;
  if (found) {
    entry = *best;
    return FileError::None;
  }
  // The name a new file gets; empty when it has no spelling on the host.
  entry = hostForm(shortForm(component)).value_or("");
  return FileError::None;
}

FileError PosixFileSystem::resolve(std::string_view fullName, Resolution& resolution) {
  if (fullName.size() < 2 || fullName[1] != ':') return FileError::BadName;
  if (fullName.find('\0') != std::string_view::npos) return FileError::BadName;
  if (upperAscii(fullName[0]) != currentDrive()) return FileError::UnitNotRecognised;
  const std::vector<std::string> parts = componentsOf(fullName.substr(2), isSeparator);
  const std::vector<std::string> working =
      componentsOf(workingDirectory_, [](char c) { return c == '/'; });
  std::string path = "/";
  bool onWorkingDirectory = true;
  const bool fromWorkingDirectory =
      !workingPrefix_.empty() && fullName.substr(0, workingPrefix_.size()) == workingPrefix_;
  resolution.exists = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string* preferred = onWorkingDirectory && i < working.size() ? &working[i] : nullptr;
    std::string entry;
    bool found = false;
    if (const FileError error =
            findEntry(path, parts[i], preferred, fromWorkingDirectory, entry, found);
        error != FileError::None) {
      return error;
    }
    const bool last = i + 1 == parts.size();
    if (!found && !last) return FileError::PathNotFound;
    if (!found && entry.empty()) return FileError::BadName;
    onWorkingDirectory = preferred != nullptr && entry == *preferred;
    path = joinPath(path, entry);
    resolution.exists = found;
  }
  resolution.path = path;
  return FileError::None;
}

FileError PosixFileSystem::openExisting(std::string_view fullName, int flags, FileHandle& handle) {
  Resolution resolution;
  if (const FileError error = resolve(fullName, resolution); error != FileError::None) {
    return error;
  }
  if (!resolution.exists) return FileError::FileNotFound;
  const int fd = retryOnEintr([&] { return calls_.openPath(resolution.path.c_str(), flags, 0); });
  if (fd < 0) return classifyErrno(errno, HostStep::Open);
  if (const FileError error = adopt(fd, handle); error != FileError::None) return error;
  open_[handle].path = resolution.path;
  return FileError::None;
}

FileError PosixFileSystem::openFile(std::string_view fullName, bool forWriting,
                                    FileHandle& handle) {
  return openExisting(fullName, (forWriting ? O_WRONLY : O_RDONLY) | OpenFlags, handle);
}

// A regular file with one link, opened by its name: its symbolic links are followed to the
// file replaced.
bool PosixFileSystem::mayReplace(std::string_view, FileHandle handle, WholeTarget& target) {
  const auto found = open_.find(handle);
  if (found == open_.end() || !found->second.regular || found->second.path.empty()) return false;
  const struct stat& status = found->second.status;
  if (status.st_nlink != 1) return false;
  std::string final;
  if (followLinks(found->second.path, final) != FileError::None) return false;
  if (!replaceable(final, status)) return false;
  target = {final, static_cast<std::uint32_t>(status.st_mode & 07777),
            static_cast<std::uint32_t>(status.st_uid), static_cast<std::uint32_t>(status.st_gid),
            true};
  return true;
}

// A symbolic link that dangles makes the file it names.
FileError PosixFileSystem::newTarget(std::string_view fullName, WholeTarget& target, NewFile& how) {
  Resolution resolution;
  if (const FileError error = resolve(fullName, resolution); error != FileError::None) {
    return error;
  }
  std::string final = resolution.path;
  if (resolution.exists) {
    struct stat status {};
    if (followLinks(resolution.path, final) != FileError::None) return FileError::Other;
    if (final == resolution.path ||
        retryOnEintr([&] { return calls_.statPath(final.c_str(), status); }) == 0) {
      how = NewFile::There;
      return FileError::None;
    }
  }
  target = WholeTarget{};
  target.path = final;
  how = NewFile::Aside;
  return FileError::None;
}

FileError PosixFileSystem::createFile(std::string_view fullName) {
  WholeTarget target;
  NewFile how = NewFile::InPlace;
  if (const FileError error = newTarget(fullName, target, how); error != FileError::None) {
    return error;
  }
  if (how == NewFile::There) return FileError::None;
  const int fd = retryOnEintr([&] {
    return calls_.openPath(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | OpenFlags, 0666);
  });
  if (fd < 0 && errno == EEXIST) return FileError::None;  // made by another run meanwhile
  if (fd < 0) return classifyErrno(errno, HostStep::Create);
  if (calls_.close(fd) < 0 && errno != EINTR) return classifyErrno(errno, HostStep::Transfer);
  return FileError::None;
}

// The file a path names once the symbolic links of its last component are followed; the path
// itself when it is no link, or names nothing.
FileError PosixFileSystem::followLinks(const std::string& path, std::string& final) {
  final = path;
  for (int step = 0; step < MaxLinks; ++step) {
    std::string target;
    if (retryOnEintr([&] { return calls_.readLink(final.c_str(), target); }) < 0) {
      if (errno == EINVAL || errno == ENOENT) return FileError::None;
      return classifyErrno(errno, HostStep::Lookup);
    }
    final = target.starts_with('/') ? target : final.substr(0, final.rfind('/') + 1) + target;
  }
  return FileError::BadName;
}

// A new file beside the target, hidden; a replacement is made for its owner alone and then
// given the old file's permissions and owner.
WholeFileSystem::Try PosixFileSystem::makeTemporary(const WholeTarget& target, std::string_view tag,
                                                    std::string& temporary, FileHandle& handle,
                                                    FileError& error) {
  const std::size_t slash = target.path.rfind('/');
  temporary = target.path.substr(0, slash + 1) + "." + target.path.substr(slash + 1) + "." +
              std::string(tag) + ".tmp";
  const int fd = retryOnEintr([&] {
    return calls_.openPath(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | OpenFlags,
                           target.replaces ? 0600 : 0666);
  });
  if (fd < 0) {
    if (errno == EEXIST) return Try::NameTaken;
    error = classifyErrno(errno, HostStep::Create);
    return Try::Failed;
  }
  slots_[temporary] = temporaries::remember(temporary);
  if (target.replaces) {
    struct stat old {};
    old.st_mode = static_cast<mode_t>(S_IFREG | target.mode);
    old.st_uid = static_cast<uid_t>(target.owner);
    old.st_gid = static_cast<gid_t>(target.group);
    if (retryOnEintr([&] { return calls_.copyAttributes(fd, old); }) < 0) {
      error = classifyErrno(errno, HostStep::Create);
      closeQuietly(fd);
      removeTemporary(temporary);
      return Try::Failed;
    }
  }
  OpenFile& file = open_[fd];
  file.regular = true;
  handle = fd;
  return Try::Made;
}

FileError PosixFileSystem::reopenTemporary(const std::string& temporary, FileHandle& handle) {
  const int fd =
      retryOnEintr([&] { return calls_.openPath(temporary.c_str(), O_WRONLY | OpenFlags, 0); });
  if (fd < 0) return classifyErrno(errno, HostStep::Open);
  return adopt(fd, handle);
}

FileError PosixFileSystem::replaceTarget(const std::string& temporary, const WholeTarget& target) {
  if (retryOnEintr([&] { return calls_.renamePath(temporary.c_str(), target.path.c_str()); }) < 0) {
    return classifyErrno(errno, HostStep::Transfer);
  }
  if (const auto found = slots_.find(temporary); found != slots_.end()) {
    temporaries::forget(found->second);
    slots_.erase(found);
  }
  return FileError::None;
}

// In a directory with the sticky bit (/tmp) only the owner of a file or of the directory may
// replace it; anyone else who may write the file writes it in place.
bool PosixFileSystem::replaceable(const std::string& final, const struct stat& file) {
  const uid_t user = ::geteuid();
  if (user == 0 || file.st_uid == user) return true;
  struct stat directory {};
  const std::string parent = final.substr(0, std::max<std::size_t>(final.rfind('/'), 1));
  if (retryOnEintr([&] { return calls_.statPath(parent.c_str(), directory); }) < 0) return false;
  return (directory.st_mode & S_ISVTX) == 0 || directory.st_uid == user;
}

void PosixFileSystem::removeTemporary(const std::string& temporary) {
  const int saved = errno;
  retryOnEintr([&] { return calls_.unlinkPath(temporary.c_str()); });
  if (const auto found = slots_.find(temporary); found != slots_.end()) {
    temporaries::forget(found->second);
    slots_.erase(found);
  }
  errno = saved;
}

std::uint64_t PosixFileSystem::processId() {
  return static_cast<std::uint64_t>(::getpid());
}

FileError PosixFileSystem::openDevice(DevicePort port, bool forWriting, FileHandle& handle) {
  const int flags = (forWriting ? O_WRONLY : O_RDONLY) | OpenFlags;
  const int fd = retryOnEintr([&] { return calls_.openPath(devicePath(port), flags, 0); });
  if (fd < 0) return FileError::UnitNotRecognised;
  if (adopt(fd, handle) != FileError::None) return FileError::UnitNotRecognised;
  return FileError::None;
}

// Takes an opened descriptor into the table: what it is. It was opened without waiting, so that
// neither a FIFO nor a modem line can hang the open, and stays so: a transfer that would block
// waits in waitUntilReady, where an interruption ends it.
FileError PosixFileSystem::adopt(int fd, FileHandle& handle) {
  struct stat status {};
  if (retryOnEintr([&] { return calls_.statHandle(fd, status); }) < 0) {
    const FileError error = classifyErrno(errno, HostStep::Open);
    closeQuietly(fd);
    return error;
  }
  if (S_ISDIR(status.st_mode)) {
    closeQuietly(fd);
    return FileError::AccessDenied;
  }
  const bool regular = S_ISREG(status.st_mode);
  OpenFile& file = open_[fd];
  file.facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
  file.facts.characterDevice = S_ISCHR(status.st_mode);
  file.regular = regular;
  file.fifo = S_ISFIFO(status.st_mode);
  file.status = status;
  handle = fd;
  return FileError::None;
}

void PosixFileSystem::closeQuietly(int fd) {
  const int saved = errno;
  calls_.close(fd);
  errno = saved;
}

FileFacts PosixFileSystem::handleFacts(FileHandle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? FileFacts{} : found->second.facts;
}

HostStep PosixFileSystem::transferStep(FileHandle handle) const {
  const auto found = open_.find(handle);
  const bool device = found != open_.end() && found->second.facts.characterDevice;
  return device ? HostStep::DeviceTransfer : HostStep::Transfer;
}

FileError PosixFileSystem::setRawTransfer(FileHandle handle) {
  const auto found = open_.find(handle);
  if (found == open_.end() || !found->second.facts.characterDevice) return FileError::None;
  struct termios state {};
  if (retryOnEintr([&] { return calls_.getTerminal(handle, state); }) < 0) {
    if (isTerminalAnswer(errno)) return FileError::None;  // a device, but no terminal
    return classifyErrno(errno, HostStep::DeviceTransfer);
  }
  const struct termios raw = rawFrom(state);
  if (retryOnEintr([&] { return calls_.setTerminal(handle, raw); }) < 0) {
    return classifyErrno(errno, HostStep::DeviceTransfer);
  }
  found->second.savedTerminal = state;
  return FileError::None;
}

const PosixFileSystem::OpenFile* PosixFileSystem::waitingFile(FileHandle handle) const {
  const auto found = open_.find(handle);
  return found != open_.end() && !found->second.regular ? &found->second : nullptr;
}

// A FIFO is waited for before it is read: without a writer yet its read would give the end at
// once, while the wait lasts until a writer has written or has gone again, as cat sees it.
FileError PosixFileSystem::read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                                std::size_t& count) {
  count = 0;
  const OpenFile* waiting = waitingFile(handle);
  const auto wait = [handle] {
    switch (waitUntilReady(handle, POLLIN, true, true)) {
      case WaitOutcome::Interrupted:
        return FileError::Interrupted;
      case WaitOutcome::Resized:
        return FileError::Resized;
      case WaitOutcome::Ready:
        break;
    }
    return FileError::None;
  };
  if (waiting != nullptr && waiting->fifo) {
    if (const FileError error = wait(); error != FileError::None) return error;
  }
  for (;;) {
    const ssize_t got = retryOnEintr([&] { return calls_.read(handle, buffer, size); });
    if (got >= 0) {
      count = static_cast<std::size_t>(got);
      return FileError::None;
    }
    if (waiting == nullptr || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      return classifyErrno(errno, transferStep(handle));
    }
    if (const FileError error = wait(); error != FileError::None) return error;
  }
}

// Retries short writes; a write that stores nothing is a full disk.
FileError PosixFileSystem::write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                                 std::size_t& written) {
  written = 0;
  const OpenFile* waiting = waitingFile(handle);
  while (written < size) {
    const ssize_t stored =
        retryOnEintr([&] { return calls_.write(handle, buffer + written, size - written); });
    if (stored < 0 && waiting != nullptr && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitUntilReady(handle, POLLOUT) == WaitOutcome::Interrupted) {
        return FileError::Interrupted;
      }
      continue;
    }
    if (stored < 0) return classifyErrno(errno, transferStep(handle));
    if (stored == 0) return FileError::DiskFull;
    written += static_cast<std::size_t>(stored);
  }
  return FileError::None;
}

FileError PosixFileSystem::truncate(FileHandle handle) {
  const auto found = open_.find(handle);
  if (found == open_.end() || !found->second.regular) return FileError::None;
  if (retryOnEintr([&] { return calls_.truncate(handle, 0); }) < 0) {
    return classifyErrno(errno, HostStep::Transfer);
  }
  return FileError::None;
}

// The descriptor is gone afterwards whatever happens; an EINTR from close is no failure (the
// descriptor is released all the same and must not be closed twice).
FileError PosixFileSystem::closeHandle(FileHandle handle) {
  const HostStep step = transferStep(handle);
  FileError error = FileError::None;
  const auto found = open_.find(handle);
  if (found != open_.end() && found->second.savedTerminal &&
      retryOnEintr([&] { return calls_.setTerminal(handle, *found->second.savedTerminal); }) < 0) {
    error = classifyErrno(errno, step);
  }
  if (found != open_.end()) open_.erase(found);
  if (calls_.close(handle) < 0 && errno != EINTR && error == FileError::None) {
    error = classifyErrno(errno, step);
  }
  return error;
}

}  // namespace host
