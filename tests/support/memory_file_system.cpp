/*
 * Names map to shared file records, and opening one makes a handle that holds the record together
 * with its own position. Reads, writes and truncation go through the handle, so they keep reaching
 * the same bytes after the name is replaced or erased. Calls that can be made to fail note
 * themselves in the log and ask injected() for a planned failure, mostly before they touch any
 * state. When whole writing is on, a new or replaced file is built under a temporary name, and the
 * commit moves its record to the target name.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>

namespace support {

using host::FileError;

// Directories are stored without a trailing backslash, so the root is "C:". parentMissing()
// depends on this form, while current directories are kept without drive or leading backslash.
MemoryFileSystem::MemoryFileSystem() {
  directories_.insert("C:");
  directories_.insert("C:\\PCB");
  currentDirectories_['C'] = "PCB";
}

// Parents are not added along with it, and the name must be normalized just as lookups will spell
// it.
void MemoryFileSystem::addDirectory(const std::string& fullName) {
  directories_.insert(fullName);
}

// An existing name gets a fresh record with a new inode; handles and links to the former record
// keep the old bytes.
void MemoryFileSystem::addFile(const std::string& fullName, std::string_view bytes,
                               bool characterDevice) {
  auto file = std::make_shared<File>();
  file->bytes = std::string(bytes);
  file->inode = nextInode_++;
  file->characterDevice = characterDevice;
  files_[fullName] = file;
}

// Both names share one record, so a write through either shows in both, and namesOf() then counts
// 2, which makes mayReplace() refuse. The existing name must be there, or at() throws.
void MemoryFileSystem::addLink(const std::string& fullName, const std::string& existing) {
  files_[fullName] = files_.at(existing);
}

void MemoryFileSystem::setCurrentDirectory(char drive, const std::string& directory) {
  currentDirectories_[drive] = directory;
  // Only the drive becomes known here. Opening files in the directory also needs addDirectory()
  // for its full name.
  directories_.insert(std::string{drive, ':'});
}

void MemoryFileSystem::addDevice(host::DevicePort port, std::string_view bytes) {
  auto file = std::make_shared<File>();
  file->bytes = std::string(bytes);
  // Devices draw from the same counter as files, so handleFacts() can tell a device from any file.
  file->inode = nextInode_++;
  file->characterDevice = true;
  devices_[port] = file;
}

// Failures for the same call may be queued together; they are examined in the order they were
// added.
void MemoryFileSystem::fail(FsCall call, FileError error, int nth, bool persistent) {
  failures_.push_back({call, error, nth, persistent});
}

// A missing name and an empty file both give an empty string; exists() tells them apart.
std::string MemoryFileSystem::contents(const std::string& fullName) const {
  const auto found = files_.find(fullName);
  return found == files_.end() ? std::string() : found->second->bytes;
}

// One string serves as both input and output. A new handle starts at position 0, so writing "X" to
// a device given "abc" leaves "Xbc".
std::string MemoryFileSystem::deviceOutput(host::DevicePort port) const {
  const auto found = devices_.find(port);
  return found == devices_.end() ? std::string() : found->second->bytes;
}

// Temporaries not yet committed or removed are listed too, since they are ordinary entries of the
// map.
std::vector<std::string> MemoryFileSystem::names() const {
  std::vector<std::string> found;
  for (const auto& [name, file] : files_) found.push_back(name);
  return found;
}

// Compares record pointers, not contents: two files with equal bytes are still different files.
int MemoryFileSystem::namesOf(const std::shared_ptr<File>& file) const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                        [&](const auto& entry) { return entry.second == file; }));
}

int MemoryFileSystem::rawHandles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& entry) { return entry.second.raw; }));
}

// With nth 3 the countdown goes 2, 1, 0 over three calls, and the third fails. Once an entry
// strikes, the search stops, so later entries for the same call do not count that one.
FileError MemoryFileSystem::injected(FsCall call) {
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->call != call) continue;
    if (--it->countdown > 0) continue;
    // Copied first, because erasing the entry invalidates the iterator.
    const FileError error = it->error;
    if (it->persistent) {
      // The next matching call brings it down to 0 again, so it strikes from then on.
      it->countdown = 1;
    } else {
      failures_.erase(it);
    }
    return error;
  }
  return FileError::None;
}

// For "C:\PCB\A.SCR" the drive "C:" is checked before the parent "C:\PCB", so an unknown drive is
// reported as such and not as a missing path. For "C:\A.SCR" the parent is "C:" itself.
FileError MemoryFileSystem::parentMissing(std::string_view fullName) const {
  const auto separator = fullName.find_last_of('\\');
  if (separator == std::string_view::npos) return FileError::BadName;
  if (directories_.count(std::string{fullName[0], ':'}) == 0) return FileError::UnitNotRecognised;
  const std::string parent(fullName.substr(0, separator));
  return directories_.count(parent) != 0 ? FileError::None : FileError::PathNotFound;
}

// Handle numbers only rise and are not reused after a close, so log lines stay unambiguous. The
// shared pointer keeps the record alive even when its name goes away.
host::FileHandle MemoryFileSystem::adopt(std::shared_ptr<File> file) {
  const host::FileHandle handle = nextHandle_++;
  handles_[handle] = Handle{std::move(file), 0, false};
  return handle;
}

FileError MemoryFileSystem::currentDirectory(char drive, std::string& directory) {
  note(std::string("currentDirectory ") + drive);
  if (const FileError error = injected(FsCall::CurrentDirectory); error != FileError::None) {
    return error;
  }
  const auto found = currentDirectories_.find(drive);
  if (found == currentDirectories_.end()) return FileError::UnitNotRecognised;
  directory = found->second;
  return FileError::None;
}

// Opening for writing leaves the contents alone; only truncate() empties them. The two directions
// have separate failure counts.
FileError MemoryFileSystem::openFile(std::string_view fullName, bool forWriting,
                                     host::FileHandle& handle) {
  return forWriting ? openExisting("openWrite", FsCall::OpenWrite, fullName, handle)
                    : openExisting("openRead", FsCall::OpenRead, fullName, handle);
}

// The handle must be open, or at() throws. Replacing a file with two names would separate them,
// and a character device has no contents to swap, so both are refused. The target is filled only
// on success.
bool MemoryFileSystem::mayReplace(std::string_view fullName, host::FileHandle handle,
                                  host::WholeTarget& target) {
  const std::shared_ptr<File>& file = handles_.at(handle).file;
  if (!whole_ || file->characterDevice || namesOf(file) != 1) return false;
  target = host::WholeTarget{};
  target.path = std::string(fullName);
  target.replaces = true;
  return true;
}

MemoryFileSystem::Try MemoryFileSystem::makeTemporary(const host::WholeTarget& target,
                                                      std::string_view tag, std::string& temporary,
                                                      host::FileHandle& handle, host::FileError&) {
  // With the tag "1.1", "C:\PCB\BOARD.SCR" gives "C:\PCB\.BOARD.SCR.1.1.tmp", in the same
  // directory as the target.
  const std::size_t separator = target.path.rfind('\\');
  temporary = target.path.substr(0, separator + 1) + "." + target.path.substr(separator + 1) + "." +
              std::string(tag) + ".tmp";
  // Checked before anything changes, because addFile() would silently take over the existing name.
  if (files_.count(temporary) != 0) return Try::NameTaken;
  addFile(temporary, "");
  temporaries_.insert(temporary);
  handle = adopt(files_.at(temporary));
  return Try::Made;
}

// Logged and counted as an ordinary openWrite, so a failure planned for OpenWrite can strike here.
FileError MemoryFileSystem::reopenTemporary(const std::string& temporary,
                                            host::FileHandle& handle) {
  return openExisting("openWrite", FsCall::OpenWrite, temporary, handle);
}

FileError MemoryFileSystem::replaceTarget(const std::string& temporary,
                                          const host::WholeTarget& target) {
  note("commit " + temporary);
  // A failed commit returns before any change: the old target keeps its bytes and the temporary
  // stays until it is removed.
  if (const FileError error = injected(FsCall::Commit); error != FileError::None) return error;
  // The record itself moves, so a handle open on the temporary now refers to the target's file.
  // The temporary's name must still exist here.
  files_[target.path] = files_.at(temporary);
  files_.erase(temporary);
  temporaries_.erase(temporary);
  return FileError::None;
}

// Neither logged nor able to fail; erasing a name that is already gone does nothing.
void MemoryFileSystem::removeTemporary(const std::string& temporary) {
  files_.erase(temporary);
  temporaries_.erase(temporary);
}

// The order decides which error wins: a planned failure first, then a directory's name as
// AccessDenied, then drive and parent, and last the missing file. The handle is set only on
// success.
FileError MemoryFileSystem::openExisting(std::string_view name, FsCall call,
                                         std::string_view fullName, host::FileHandle& handle) {
  note(std::string(name) + " " + std::string(fullName));
  if (const FileError error = injected(call); error != FileError::None) return error;
  if (directories_.count(std::string(fullName)) != 0) return FileError::AccessDenied;
  if (const FileError error = parentMissing(fullName); error != FileError::None) return error;
  const auto found = files_.find(std::string(fullName));
  if (found == files_.end()) return FileError::FileNotFound;
  handle = adopt(found->second);
  return FileError::None;
}

// Written whole, a new file is its temporary until the commit.
FileError MemoryFileSystem::newTarget(std::string_view fullName, host::WholeTarget& target,
                                      NewFile& how) {
  // Set before any return, so the caller has the choice even on failure. In place, nothing is
  // logged or counted here, since createFile() does both itself.
  how = whole_ ? NewFile::Aside : NewFile::InPlace;
  if (!whole_) return FileError::None;
  note("create " + std::string(fullName));
  if (const FileError error = injected(FsCall::Create); error != FileError::None) return error;
  if (const FileError error = parentMissing(fullName); error != FileError::None) return error;
  target = host::WholeTarget{};
  target.path = std::string(fullName);
  return FileError::None;
}

// Makes the name but opens no handle; the file must be opened separately.
FileError MemoryFileSystem::createFile(std::string_view fullName) {
  note("create " + std::string(fullName));
  if (const FileError error = injected(FsCall::Create); error != FileError::None) return error;
  if (const FileError error = parentMissing(fullName); error != FileError::None) return error;
  addFile(std::string(fullName), "");
  return FileError::None;
}

FileError MemoryFileSystem::openDevice(host::DevicePort port, bool forWriting,
                                       host::FileHandle& handle) {
  note(std::string("openDevice ") + std::to_string(static_cast<int>(port)) +
       (forWriting ? " write" : " read"));
  if (const FileError error = injected(FsCall::OpenDevice); error != FileError::None) {
    return error;
  }
  const auto found = devices_.find(port);
  if (found == devices_.end()) return FileError::UnitNotRecognised;
  handle = adopt(found->second);
  return FileError::None;
}

// Two handles on one record report the same inode, even when opened through different links. An
// unknown handle gives default facts instead of throwing.
host::FileFacts MemoryFileSystem::handleFacts(host::FileHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return {};
  return {{1, found->second.file->inode}, found->second.file->characterDevice};
}

// The mark belongs to the handle, not the file, and disappears when it is closed.
FileError MemoryFileSystem::setRawTransfer(host::FileHandle handle) {
  note("raw " + std::to_string(handle));
  if (const FileError error = injected(FsCall::RawTransfer); error != FileError::None) {
    return error;
  }
  handles_.at(handle).raw = true;
  return FileError::None;
}

FileError MemoryFileSystem::read(host::FileHandle handle, std::uint8_t* buffer, std::size_t size,
                                 std::size_t& count) {
  count = 0;
  const FileError error = injected(FsCall::Read);
  if (error == FileError::None) {
    Handle& open = handles_.at(handle);
    const std::string& bytes = open.file->bytes;
    // With 10 bytes, position 8 and a size of 32768, the count is 2. At the end it is 0 and still
    // no error.
    count = std::min(size, bytes.size() - std::min(open.position, bytes.size()));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open.position), count, buffer);
    open.position += count;
  }
  // Noted after the transfer so that the line can show the count; a planned failure shows 0 and
  // leaves the position unmoved.
  note("read " + std::to_string(handle) + " " + std::to_string(size) + " -> " +
       std::to_string(count));
  return error;
}

FileError MemoryFileSystem::write(host::FileHandle handle, const std::uint8_t* buffer,
                                  std::size_t size, std::size_t& written) {
  written = 0;
  FileError error = injected(FsCall::Write);
  if (error == FileError::None) {
    Handle& open = handles_.at(handle);
    // A limit of 0 means no limit. With a limit of 4, a write of 10 stores 4 bytes, advances by 4
    // and reports DiskFull.
    written = writeLimit_ != 0 ? std::min(size, writeLimit_) : size;
    std::string& bytes = open.file->bytes;
    // Grows only when needed, so overwriting the start of a longer file keeps its tail; a gap
    // before the position is filled with zero bytes.
    if (bytes.size() < open.position + written) bytes.resize(open.position + written);
    std::copy_n(buffer, written, bytes.begin() + static_cast<std::ptrdiff_t>(open.position));
    open.position += written;
    if (written < size) error = FileError::DiskFull;
  }
  note("write " + std::to_string(handle) + " " + std::to_string(size) + " -> " +
       std::to_string(written));
  return error;
}

FileError MemoryFileSystem::truncate(host::FileHandle handle) {
  note("truncate " + std::to_string(handle));
  if (const FileError error = injected(FsCall::Truncate); error != FileError::None) return error;
  handles_.at(handle).file->bytes.clear();
  return FileError::None;
}

FileError MemoryFileSystem::closeHandle(host::FileHandle handle) {
  note("close " + std::to_string(handle));
  // Released before the planned failure is asked for, so a close that reports an error still
  // leaves no open handle.
  handles_.erase(handle);
  return injected(FsCall::Close);
}

}  // namespace support
