// Arbitrary bytes as a file name through the device word test and the name normalization.
// A name is either refused (64, or 68 for a drive without a current directory) or becomes a
// full name that keeps every rule: at most 129 characters besides the current directory, a
// drive and the root, no refused byte, no lower-case letter, short components without "." and
// ".." and, in the last one, no wildcard; normalizing it again changes nothing where it fits
// the limit as a whole. Anything else aborts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "textio/error.h"
#include "textio/file_names.h"
#include "textio/text.h"

namespace {

using host::FileError;

// Drive C: with current directory \PCB, and no other drive.
class OneDrive : public host::FileSystem {
 public:
  char currentDrive() override { return 'C'; }
  FileError currentDirectory(char drive, std::string& directory) override {
    if (drive != 'C') return FileError::UnitNotRecognised;
    directory = "PCB";
    return FileError::None;
  }
  FileError openRead(std::string_view, host::FileHandle&) override { return FileError::Other; }
  FileError openWrite(std::string_view, host::FileHandle&) override { return FileError::Other; }
  FileError create(std::string_view) override { return FileError::Other; }
  FileError openDevice(host::DevicePort, bool, host::FileHandle&) override {
    return FileError::Other;
  }
  host::FileFacts facts(host::FileHandle) override { return {}; }
  FileError setRawTransfer(host::FileHandle) override { return FileError::Other; }
  FileError read(host::FileHandle, std::uint8_t*, std::size_t, std::size_t&) override {
    return FileError::Other;
  }
  FileError write(host::FileHandle, const std::uint8_t*, std::size_t, std::size_t&) override {
    return FileError::Other;
  }
  FileError truncate(host::FileHandle) override { return FileError::Other; }
  FileError close(host::FileHandle) override { return FileError::Other; }
  FileError commit(host::FileHandle) override { return FileError::Other; }
};

void check(bool holds) {
  if (!holds) std::abort();
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

void checkComponent(std::string_view component, bool last) {
  check(component != "." && component != "..");
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  check(base.size() <= 8);
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    check(extension.size() <= 3 && extension.find('.') == std::string_view::npos);
  }
  if (last) check(component.find_first_of("*?") == std::string_view::npos);
}

// «PCB\», which a relative name begins with and which is not counted against the limit.
constexpr std::size_t CurrentDirectoryLength = 4;

void checkFullName(std::string_view full) {
  check(full.size() >= 3 && full.size() <= textio::MaxFullNameLength + CurrentDirectoryLength);
  check(full[1] == ':' && isSeparator(full[2]));
  std::size_t start = 3;
  for (std::size_t i = 3; i <= full.size(); ++i) {
    const bool end = i == full.size();
    if (!end) {
      const auto c = static_cast<unsigned char>(full[i]);
      check(c >= 32 && !(c >= 'a' && c <= 'z'));
      check(std::string_view("\"+,:;<=>[]|").find(full[i]) == std::string_view::npos);
    }
    if (end || isSeparator(full[i])) {
      if (i > start) checkComponent(full.substr(start, i - start), end);
      check(end || i > start);  // no empty component inside the name
      start = i + 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const textio::Text name(bytes);
  textio::deviceWordOf(name);
  OneDrive files;
  try {
    const textio::Text full = textio::normalizeFileName(name, files);
    checkFullName(full.bytes());
    if (full.bytes().size() <= textio::MaxFullNameLength) {
      check(textio::normalizeFileName(full, files) == full);
    }
  } catch (const textio::RuntimeError& error) {
    check(error.code() == textio::errors::BadFileName ||
          error.code() == textio::errors::DeviceUnavailable);
  }
  return 0;
}
