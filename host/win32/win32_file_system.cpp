#include "host/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "host/ascii.h"
#include "host/win32/names.h"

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

}  // namespace

bool driveExists(char drive) {
  const wchar_t root[] = {static_cast<wchar_t>(upperAscii(drive)), L':', L'\\', 0};
  return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

Win32FileSystem::~Win32FileSystem() {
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
    return classifyError(error, Step::Open);
  }
  if (GetFileType(opened) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(opened, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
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

FileError Win32FileSystem::openRead(std::string_view fullName, FileHandle& handle) {
  return openExisting(fullName, false, handle);
}

FileError Win32FileSystem::openWrite(std::string_view fullName, FileHandle& handle) {
  return openExisting(fullName, true, handle);
}

FileError Win32FileSystem::create(std::string_view fullName) {
  if (const FileError error = checkName(fullName); error != FileError::None) return error;
  if (holdsReservedDeviceName(fullName)) return FileError::BadName;
  HANDLE created = openPath(wideName(fullName), GENERIC_WRITE, CREATE_NEW);
  if (created == INVALID_HANDLE_VALUE) return classifyError(GetLastError(), Step::Create);
  CloseHandle(created);
  return FileError::None;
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

FileFacts Win32FileSystem::facts(FileHandle handle) {
  const OpenFile* file = find(handle);
  return file == nullptr ? FileFacts{} : file->facts;
}

Step Win32FileSystem::transferStep(FileHandle handle) const {
  const auto found = open_.find(handle);
  const bool device = found != open_.end() && found->second.facts.characterDevice;
  return device ? Step::DeviceTransfer : Step::Transfer;
}

// The end of a pipe's writer is the end of the data, as a file's end is.
FileError Win32FileSystem::read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                                std::size_t& count) {
  count = 0;
  OpenFile* file = find(handle);
  if (file == nullptr) return FileError::Other;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(file->handle, buffer, asked, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return FileError::None;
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
    if (!WriteFile(file->handle, buffer + written, piece, &stored, nullptr)) {
      return classifyError(GetLastError(), transferStep(handle));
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
    return classifyError(GetLastError(), Step::Transfer);
  }
  return FileError::None;
}

FileError Win32FileSystem::close(FileHandle handle) {
  const auto found = open_.find(handle);
  if (found == open_.end()) return FileError::None;
  const Step step = transferStep(handle);
  HANDLE hostHandle = found->second.handle;
  open_.erase(found);
  if (!CloseHandle(hostHandle)) return classifyError(GetLastError(), step);
  return FileError::None;
}

}  // namespace host::win32
