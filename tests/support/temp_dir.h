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

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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
    static constexpr std::string_view Letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    // create_directory tells whether it made the directory: one made by another process
    // at the same time is never taken. Only the owner may enter it, as with mkdtemp.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name(prefix);
      for (int i = 0; i < 6; ++i) name += Letters[pick(random)];
      if (std::filesystem::create_directory(parent / name)) {
        path_ = parent / name;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        return;
      }
    }
    throw std::filesystem::filesystem_error("no new directory", parent / prefix,
                                            std::make_error_code(std::errc::file_exists));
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
