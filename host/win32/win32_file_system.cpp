#include "host/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/win32/control.h"
#include "host/win32/names.h"
#include "host/win32/temporaries.h"

namespace host::win32 {

namespace {

// Others may read what the program reads or writes; a file another program writes is refused
// (its writer shares no reading with us, or we share no writing with it).
constexpr DWORD ShareMode = FILE_SHARE_READ;

FileIdentity identityOf(HANDLE handle, FileHandle fallback) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    // A device has no file index: an identity of its own that no file has.
    return {~std::uint64_t{0}, static_cast<std::uint64_t>(fallback)};
  }
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

HANDLE openPath(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, ShareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// The attributes a replaced file keeps; a new file gets the ordinary ones.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD keptAttributes(DWORD attributes) {
  attributes &= KeptAttributes;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// A temporary may also be removed while it is open: the crash paths remove it from another
// thread, or while the program is stuck in a write to it.
constexpr DWORD TemporaryShareMode = FILE_SHARE_READ | FILE_SHARE_DELETE;

// The host's paths of the files written whole as the shared part keeps them: UTF-8.
std::string utf8Of(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::wstring wideOf(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The path of an existing file with its last component as the directory spells it, so that
// the file put in its place keeps its name ("board.scr" stays lower case).
std::wstring ownSpelling(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const HANDLE found = FindFirstFileW(path.c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return path;
  FindClose(found);
  return path.substr(0, path.rfind(L'\\') + 1) + entry.cFileName;
}

// The temporary's bytes take the file's place, with the file's attributes instead of its own.
bool putInPlace(const std::wstring& temporary, const std::wstring& target, DWORD attributes) {
  return SetFileAttributesW(temporary.c_str(), attributes) &&
         MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// A transfer on a pipe or a device may wait until someone else acts: an interruption from
// outside may cut it short.
template <typename Call>
BOOL transfer(Call call, bool regular) {
  if (regular) return call();
  const control::BlockingCall blocking;
  return call();
}

// What the reader of a pipe or a device and the program share: one read asked and answered at
// a time.
struct ReaderState {
  HANDLE file = nullptr;
  HANDLE asked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<std::uint8_t> bytes;
  DWORD size = 0;
  DWORD got = 0;
  BOOL done = FALSE;
  DWORD error = 0;
  std::atomic<bool> quit{false};
  ~ReaderState() {
    if (asked != nullptr) CloseHandle(asked);
    if (answered != nullptr) CloseHandle(answered);
  }
};

DWORD WINAPI readerLoop(void* parameter) {
  const std::unique_ptr<std::shared_ptr<ReaderState>> owned(
      static_cast<std::shared_ptr<ReaderState>*>(parameter));
  ReaderState& state = **owned;
  for (;;) {
    WaitForSingleObject(state.asked, INFINITE);
    if (state.quit.load()) return 0;
    state.done = ReadFile(state.file, state.bytes.data(), state.size, &state.got, nullptr);
    state.error = GetLastError();
    SetEvent(state.answered);
  }
}

}  // namespace

// The reads of a pipe or a device, which wait until the writer acts, on a thread of the file's
// own: the program waits for each or for an interruption, whichever comes first (a blocked read
// cannot be cut short everywhere). A read left behind is cut short where the host can, so that
// closing the file does not wait for it, and else finishes into the reader's own buffer, which
// its thread keeps.
class Win32FileSystem::AsideReader {
 public:
  explicit AsideReader(HANDLE file) : state_(std::make_shared<ReaderState>()) {
    state_->file = file;
    if (state_->asked == nullptr || state_->answered == nullptr) return;
    auto* shared = new std::shared_ptr<ReaderState>(state_);
    thread_ = CreateThread(nullptr, 0, readerLoop, shared, 0, nullptr);
    if (thread_ == nullptr) delete shared;
  }
  ~AsideReader() {
    if (thread_ == nullptr) return;
    if (!abandoned_) {
      state_->quit.store(true);
      SetEvent(state_->asked);
      WaitForSingleObject(thread_, INFINITE);
    }
    CloseHandle(thread_);
  }
  AsideReader(const AsideReader&) = delete;
  AsideReader& operator=(const AsideReader&) = delete;

  // False on an interruption; else `done` and the host's answer as ReadFile gives them.
  bool read(std::uint8_t* buffer, DWORD size, DWORD& got, BOOL& done) {
    if (thread_ == nullptr || abandoned_) {
      done = ReadFile(state_->file, buffer, size, &got, nullptr);
      return true;
    }
    state_->bytes.resize(size);
    state_->size = size;
    SetEvent(state_->asked);
    const HANDLE waits[] = {state_->answered, static_cast<HANDLE>(control::interruptEvent())};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
      abandoned_ = true;
      CancelSynchronousIo(thread_);
      return false;
    }
    got = state_->got;
    done = state_->done;
    std::copy_n(state_->bytes.begin(), got, buffer);
    SetLastError(state_->error);
    return true;
  }

 private:
  std::shared_ptr<ReaderState> state_;
  HANDLE thread_ = nullptr;
  bool abandoned_ = false;
};

namespace {

bool cutShort(DWORD error) {
  return error == ERROR_OPERATION_ABORTED && control::interruptRecorded();
}

}  // namespace

bool driveExists(char drive) {
  const wchar_t root[] = {static_cast<wchar_t>(upperAscii(drive)), L':', L'\\', 0};
  return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

Win32FileSystem::~Win32FileSystem() {
  dropCreated();
  while (!open_.empty()) close(open_.begin()->first);
}

char Win32FileSystem::currentDrive() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, path);
  if (length >= 2 && length <= MAX_PATH && path[1] == L':' && path[0] < 0x80) {
    return upperAscii(static_cast<char>(path[0]));
  }
  return 'C';
}

// The host keeps a current directory for every drive; GetFullPathNameW of "D:" is it.
FileError Win32FileSystem::currentDirectory(char drive, std::string& directory) {
  drive = upperAscii(drive);
  if (drive < 'A' || drive > 'Z' || !driveExists(drive)) return FileError::UnitNotRecognised;
  const wchar_t name[] = {static_cast<wchar_t>(drive), L':', 0};
  std::wstring path(MAX_PATH + 1, L'\0');
  DWORD length = GetFullPathNameW(name, static_cast<DWORD>(path.size()), path.data(), nullptr);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFullPathNameW(name, static_cast<DWORD>(path.size()), path.data(), nullptr);
  }
  if (length < 3 || length >= path.size()) return FileError::UnitNotRecognised;
  path.resize(length);
  std::string text = narrowName(std::wstring_view(path).substr(3));
  while (!text.empty() && text.back() == '\\') text.pop_back();
  for (char& c : text) c = upperAscii(c);
  directory = text;
  return FileError::None;
}

// A name must start with a drive that exists; a device name is no file.
FileError Win32FileSystem::checkName(std::string_view fullName) const {
  if (fullName.size() < 2 || fullName[1] != ':') return FileError::BadName;
  if (fullName.find('\0') != std::string_view::npos) return FileError::BadName;
  const char drive = upperAscii(fullName[0]);
  if (drive < 'A' || drive > 'Z' || !driveExists(drive)) return FileError::UnitNotRecognised;
  return FileError::None;
}

FileError Win32FileSystem::openExisting(std::string_view fullName, bool forWriting,
                                        FileHandle& handle) {
  if (const FileError error = checkName(fullName); error != FileError::None) return error;
  if (holdsReservedDeviceName(fullName)) return FileError::FileNotFound;
  const std::wstring path = wideName(fullName);
  HANDLE opened = openPath(path, forWriting ? GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (forWriting && error == ERROR_SHARING_VIOLATION) return sameAsOneOfOurs(path, handle);
    // A directory opens only with backup semantics: a plain open of one is refused.
    return classifyError(error, HostStep::Open);
  }
  if (GetFileType(opened) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(opened, &info) != FALSE;
    const bool readOnly = forWriting && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (known && ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || readOnly)) {
      CloseHandle(opened);
      return FileError::AccessDenied;
    }
  }
  handle = adopt(opened, fullName);
  return FileError::None;
}

// Our own read of a file refuses a writer, so a script that is the file being read would be
// a sharing violation; it is handed back as a handle on that file (for its identity only), and
// the channels refuse it as a file already open.
FileError Win32FileSystem::sameAsOneOfOurs(const std::wstring& path, FileHandle& handle) {
  HANDLE probe = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return FileError::SharingViolation;
  const FileIdentity identity = identityOf(probe, 0);
  for (const auto& [ours, file] : open_) {
    if (file.facts.identity == identity) {
      handle = adopt(probe, file.name);
      return FileError::None;
    }
  }
  CloseHandle(probe);
  return FileError::SharingViolation;
}

FileError Win32FileSystem::openFile(std::string_view fullName, bool forWriting,
                                    FileHandle& handle) {
  return openExisting(fullName, forWriting, handle);
}

FileError Win32FileSystem::createFile(std::string_view fullName) {
  if (const FileError error = checkName(fullName); error != FileError::None) return error;
  if (holdsReservedDeviceName(fullName)) return FileError::BadName;
  HANDLE created = openPath(wideName(fullName), GENERIC_WRITE, CREATE_NEW);
  if (created == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) return FileError::None;  // made by another run meanwhile
    return classifyError(error, HostStep::Create);
  }
  CloseHandle(created);
  return FileError::None;
}

FileError Win32FileSystem::newTarget(std::string_view fullName, WholeTarget& target, NewFile& how) {
  if (const FileError error = checkName(fullName); error != FileError::None) return error;
  if (holdsReservedDeviceName(fullName)) return FileError::BadName;
  target = WholeTarget{};
  target.path = utf8Of(wideName(fullName));
  target.mode = FILE_ATTRIBUTE_NORMAL;
  how = NewFile::Aside;
  return FileError::None;
}

// A file with one name that none of our other handles holds; its replacement keeps its
// attributes and the spelling of its name.
bool Win32FileSystem::mayReplace(std::string_view fullName, FileHandle handle,
                                 WholeTarget& target) {
  const OpenFile* file = find(handle);
  if (file == nullptr || !file->regular || heldByAnother(handle)) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file->handle, &info) || info.nNumberOfLinks != 1) return false;
  target = WholeTarget{};
  target.path = utf8Of(ownSpelling(wideName(fullName)));
  target.mode = keptAttributes(info.dwFileAttributes);
  target.replaces = true;
  return true;
}

// A new hidden file beside the target.
WholeFileSystem::Try Win32FileSystem::makeTemporary(const WholeTarget& target, std::string_view tag,
                                                    std::string& temporary, FileHandle& handle,
                                                    FileError& error) {
  const std::wstring path = wideOf(target.path);
  const std::size_t slash = path.rfind(L'\\');
  const std::wstring wide = path.substr(0, slash + 1) + L"." + path.substr(slash + 1) + L"." +
                            wideOf(std::string(tag)) + L".tmp";
  // A name too long for the host (which answers "path not found" for it): no temporary.
  if (wide.size() >= MAX_PATH) {
    error = FileError::BadName;
    return Try::Failed;
  }
  const HANDLE made = CreateFileW(wide.c_str(), GENERIC_WRITE, TemporaryShareMode, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD answer = GetLastError();
    if (answer == ERROR_FILE_EXISTS || answer == ERROR_ALREADY_EXISTS) return Try::NameTaken;
    error = classifyError(answer, HostStep::Create);
    return Try::Failed;
  }
  temporary = utf8Of(wide);
  slots_[temporary] = temporaries::remember(wide);
  handle = adopt(made, narrowName(wide));
  return Try::Made;
}

FileError Win32FileSystem::reopenTemporary(const std::string& temporary, FileHandle& handle) {
  const std::wstring wide = wideOf(temporary);
  const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_WRITE, TemporaryShareMode, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return classifyError(GetLastError(), HostStep::Open);
  handle = adopt(opened, narrowName(wide));
  return FileError::None;
}

FileError Win32FileSystem::replaceTarget(const std::string& temporary, const WholeTarget& target) {
  if (!putInPlace(wideOf(temporary), wideOf(target.path), target.mode)) {
    return classifyError(GetLastError(), HostStep::Transfer);
  }
  if (const auto found = slots_.find(temporary); found != slots_.end()) {
    temporaries::forget(found->second);
    slots_.erase(found);
  }
  return FileError::None;
}

void Win32FileSystem::removeTemporary(const std::string& temporary) {
  const DWORD saved = GetLastError();
  DeleteFileW(wideOf(temporary).c_str());
  if (const auto found = slots_.find(temporary); found != slots_.end()) {
    temporaries::forget(found->second);
    slots_.erase(found);
  }
  SetLastError(saved);
}

std::uint64_t Win32FileSystem::processId() {
  return GetCurrentProcessId();
}

bool Win32FileSystem::heldByAnother(FileHandle handle) const {
  const FileIdentity identity = open_.at(handle).facts.identity;
  return std::any_of(open_.begin(), open_.end(), [&](const auto& entry) {
    return entry.first != handle && entry.second.facts.identity == identity;
  });
}

FileError Win32FileSystem::openDevice(DevicePort port, bool forWriting, FileHandle& handle) {
  HANDLE opened = CreateFileW(devicePath(port).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                              0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return FileError::UnitNotRecognised;
  handle = adopt(opened, narrowName(devicePath(port)));
  return FileError::None;
}

FileHandle Win32FileSystem::adopt(void* hostHandle, std::string_view name) {
  const FileHandle handle = next_++;
  OpenFile& file = open_[handle];
  file.handle = hostHandle;
  file.name = name;
  const DWORD type = GetFileType(hostHandle);
  file.regular = type == FILE_TYPE_DISK;
  file.facts.characterDevice = type == FILE_TYPE_CHAR;
  file.facts.identity = identityOf(hostHandle, handle);
  return handle;
}

std::vector<std::string> Win32FileSystem::openNames() const {
  std::vector<std::string> names;
  for (const auto& [handle, file] : open_) names.push_back(file.name);
  return names;
}

Win32FileSystem::OpenFile* Win32FileSystem::find(FileHandle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

FileFacts Win32FileSystem::handleFacts(FileHandle handle) {
  const OpenFile* file = find(handle);
  return file == nullptr ? FileFacts{} : file->facts;
}

HostStep Win32FileSystem::transferStep(FileHandle handle) const {
  const auto found = open_.find(handle);
  const bool device = found != open_.end() && found->second.facts.characterDevice;
  return device ? HostStep::DeviceTransfer : HostStep::Transfer;
}

// The end of a pipe's writer is the end of the data, as a file's end is.
FileError Win32FileSystem::read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                                std::size_t& count) {
  count = 0;
  OpenFile* file = find(handle);
  if (file == nullptr) return FileError::Other;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD got = 0;
  BOOL done = FALSE;
  if (file->regular) {
    done = ReadFile(file->handle, buffer, asked, &got, nullptr);
  } else {
    if (!file->reader) file->reader = std::make_shared<AsideReader>(file->handle);
    if (!file->reader->read(buffer, asked, got, done)) return FileError::Interrupted;
  }
  if (!done) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return FileError::None;
    if (cutShort(error)) return FileError::Interrupted;
    return classifyError(error, transferStep(handle));
  }
  count = got;
  return FileError::None;
}

// Retries short writes; a write that stores nothing is a full disk.
FileError Win32FileSystem::write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                                 std::size_t& written) {
  written = 0;
  OpenFile* file = find(handle);
  if (file == nullptr) return FileError::Other;
  while (written < size) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - written, 1u << 30));
    DWORD stored = 0;
    if (!transfer(
            [&] { return WriteFile(file->handle, buffer + written, piece, &stored, nullptr); },
            file->regular)) {
      const DWORD error = GetLastError();
      if (cutShort(error)) return FileError::Interrupted;
      return classifyError(error, transferStep(handle));
    }
    if (stored == 0) return FileError::DiskFull;
    written += stored;
  }
  return FileError::None;
}

FileError Win32FileSystem::truncate(FileHandle handle) {
  OpenFile* file = find(handle);
  if (file == nullptr || !file->regular) return FileError::None;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file->handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file->handle)) {
    return classifyError(GetLastError(), HostStep::Transfer);
  }
  return FileError::None;
}

FileError Win32FileSystem::closeHandle(FileHandle handle) {
  const auto found = open_.find(handle);
  if (found == open_.end()) return FileError::None;
  const HostStep step = transferStep(handle);
  HANDLE hostHandle = found->second.handle;
  open_.erase(found);  // its reader first: no read of the file is left waiting
  if (!CloseHandle(hostHandle)) return classifyError(GetLastError(), step);
  return FileError::None;
}

}  // namespace host::win32
