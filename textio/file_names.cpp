#include "textio/file_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "textio/error.h"
#include "textio/file_errors.h"

namespace textio {

namespace {

bool isSeparator(std::uint8_t c) {
  return c == '\\' || c == '/';
}

// Bytes below 32 and these eleven characters are never part of a name.
bool isRefused(std::uint8_t c) {
  return c < 32 ||
         std::string_view("\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr std::size_t MaxBase = 8;
constexpr std::size_t MaxExtension = 3;

// Builds the normalized name one typed character at a time. The output holds the drive, the
// root separator and the finished components; `start_` is where the current component begins.
// The first `uncounted` characters after the root are the current directory: they never count
// against the full-name limit, which is about what the user typed. Host names have no limit of
// their own; the host's limits answer for them.
class NameBuilder {
 public:
  NameBuilder(std::string prefix, std::size_t uncounted, NameRule rule)
      : out_(std::move(prefix)), longNames_(rule == NameRule::LongNames), uncounted_(uncounted) {
    start_ = out_.size();
  }

  void take(std::uint8_t typed) {
    const std::uint8_t c = upperAscii(typed);
    if (isRefused(c)) raiseError(errors::BadFileName);
    if (isSeparator(c)) return endComponent(c);
    if (dots_ > 0) return continueDotComponent(c);
    if (c == '.') return takeDot();
    if (c == '*' || c == '?') wildcard_ = true;
    takeNameCharacter(c);
  }

  Text finish() {
    if (wildcard_) raiseError(errors::BadFileName);
    if (dots_ > 0) removeDotComponent();
    return Text(out_);
  }

 private:
  void append(std::uint8_t c) {
    if (!longNames_ && out_.size() - uncounted_ >= MaxFullNameLength) {
      raiseError(errors::BadFileName);
    }
    out_.push_back(static_cast<char>(c));
  }

  // «.» and «..» are the only components that begin with a dot.
  void continueDotComponent(std::uint8_t c) {
    if (c != '.' || dots_ == 2) raiseError(errors::BadFileName);
    dots_ = 2;
  }

  void takeDot() {
    if (empty_) {
      dots_ = 1;
      return;
    }
    if (inExtension_ && !longNames_) raiseError(errors::BadFileName);  // a second dot
    inExtension_ = true;
    append('.');
  }

  // «CONTROLLERS» -> «CONTROLL.ERS»: a 9th base character opens the extension; characters
  // beyond the 3rd of the extension are dropped.
  void takeNameCharacter(std::uint8_t c) {
    empty_ = false;
    if (longNames_) return append(c);  // a host name is taken as it is
    if (!inExtension_ && baseLength_ == MaxBase) {
      inExtension_ = true;
      append('.');
    }
    if (!inExtension_) {
      ++baseLength_;
      append(c);
    } else if (extensionLength_ < MaxExtension) {
      ++extensionLength_;
      append(c);
    }
  }

  void endComponent(std::uint8_t separator) {
    if (dots_ > 0) {
      removeDotComponent();
    } else if (!empty_) {
      append(separator);  // an empty component (a doubled separator) adds nothing
    }
    startComponent();
  }

  // «.» goes; «..» takes the component before it along, and may not climb above the root.
  void removeDotComponent() {
    if (dots_ == 2) {
      if (start_ <= RootEnd) raiseError(errors::BadFileName);
      const auto previous = out_.find_last_of("\\/", start_ - 2);
      out_.resize(previous + 1);
      uncounted_ = std::min(uncounted_, out_.size() - RootEnd);  // «..» left the directory
    }
    startComponent();
  }

  void startComponent() {
    start_ = out_.size();
    dots_ = 0;
    empty_ = true;
    inExtension_ = false;
    wildcard_ = false;
    baseLength_ = 0;
    extensionLength_ = 0;
  }

  static constexpr std::size_t RootEnd = 3;  // «C:\»
  std::string out_;
  bool longNames_;
  std::size_t uncounted_;
  std::size_t start_ = 0;
  int dots_ = 0;
  bool empty_ = true;
  bool inExtension_ = false;
  bool wildcard_ = false;
  std::size_t baseLength_ = 0;
  std::size_t extensionLength_ = 0;
};

// «C:\» followed by the current directory of the drive and «\» (the root gives «C:\» alone).
std::string relativePrefix(char drive, host::FileSystem& files) {
  std::string directory;
  if (const host::FileError error = files.currentDirectory(drive, directory);
      error != host::FileError::None) {
    const ErrorCode code = deviceLevelCode(error);
    raiseError(code != 0 ? code : errors::DeviceUnavailable);
  }
  std::string prefix{drive, ':', '\\'};
  if (!directory.empty()) prefix += directory + "\\";
  return prefix;
}

}  // namespace

std::optional<DeviceWord> deviceWordOf(const Text& name) {
  static constexpr std::array<std::pair<std::string_view, DeviceWord>, 9> words{{
      {"KYBD", DeviceWord::Keyboard},
      {"SCRN", DeviceWord::Screen},
      {"CONS", DeviceWord::Console},
      {"COM1", DeviceWord::Com1},
      {"COM2", DeviceWord::Com2},
      {"LPT1", DeviceWord::Lpt1},
      {"LPT2", DeviceWord::Lpt2},
      {"LPT3", DeviceWord::Lpt3},
      {"PIPE", DeviceWord::Pipe},
  }};
  const std::string_view bytes = name.bytes();
  if (bytes.size() < 5 || bytes[4] != ':') return std::nullopt;
  std::string word;
  for (char c : bytes.substr(0, 4)) word.push_back(static_cast<char>(upperAscii(c)));
  for (const auto& [text, device] : words) {
    if (word == text) return device;
  }
  return std::nullopt;
}

Text normalizeFileName(const Text& name, host::FileSystem& files) {
  return normalizeFileName(name, files, NameRule::ShortNames);
}

Text normalizeFileName(const Text& name, host::FileSystem& files, NameRule rule) {
  std::string_view rest = name.bytes();
  char drive = files.currentDrive();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = static_cast<char>(upperAscii(static_cast<std::uint8_t>(rest[0])));
    rest.remove_prefix(2);
  }
  std::string prefix{drive, ':'};
  std::size_t directory = 0;
  if (!rest.empty() && isSeparator(static_cast<std::uint8_t>(rest.front()))) {
    prefix.push_back(rest.front());  // the root, as typed
    rest.remove_prefix(1);
  } else {
    prefix = relativePrefix(drive, files);
    directory = prefix.size() - 3;  // after «C:\»
  }
  NameBuilder builder(std::move(prefix), directory, rule);
  for (char c : rest) builder.take(static_cast<std::uint8_t>(c));
  return builder.finish();
}

}  // namespace textio
