// Fresh directories and whole files on the host, for tests and benchmarks that use the real file
// system.
//
//   support::TempDir dir("traxfs.");                 // e.g. /tmp/traxfs.Ab3xYz, gone at the end
//   support::WorkingDirectory inside(dir.path());   // relative names land in it until it goes
//   support::writeFile(dir / "BOARD.DRL", "M48\r\n");
//   EXPECT_EQ(support::readFile(dir / "BOARD.SCR"), expected);
//
// Header only: the benchmarks use it too, and they link no test library.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace support {

// A new directory named `prefix` and six random characters, below `parent` (the system's
// temporary directory unless said otherwise); removed with everything in it when this goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "trax.",
                   const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string name = (parent / prefix).string() + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    }
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `directory` the working directory for as long as this lives, then goes back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The whole file; a file that cannot be opened reads as «<cannot read PATH>», so that a missing
// file never passes for an empty one.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<cannot read " + path.string() + ">";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or replaces the file with exactly `bytes`.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support
