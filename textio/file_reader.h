// The bytes of a file opened for reading, as an InputSource fetches them: one file-system read
// per block, a failed read raised with its number. A disk file's bare LF (one not preceded by
// CR) is delivered as CR LF, so a file written with LF line ends reads like its CR LF twin;
// CR LF files come through byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "host/file_system.h"
#include "textio/input_source.h"

namespace textio {

class FileReader : public ByteSource {
 public:
  static constexpr std::size_t BlockSize = FileBlockSize;

  // A character device is read as it comes, one byte per read, without any change.
  FileReader(host::FileSystem& files, host::FileHandle handle, bool characterDevice);
  std::size_t read(std::uint8_t* buffer, std::size_t size) override;
  void keepBareLineFeeds() override { bareLineFeeds_ = true; }
  // Runs before every read of the file (a safe point for an interruption, however long the
  // work on the bytes is: a field of millions of bytes, a huge rack).
  void setBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

 private:
  host::FileError readFile(std::uint8_t* buffer, std::size_t size, std::size_t& count);
  bool fetchBlock();
  std::size_t deliver(std::uint8_t* buffer, std::size_t size);
  template <bool Copy>
  std::size_t plainRun(const std::uint8_t* run, std::size_t room, std::uint8_t* out) const;
  std::size_t copyPlain(const std::uint8_t* run, std::size_t room, std::uint8_t* out) const;
  std::size_t deliverInPlace(std::uint8_t* buffer);

  host::FileSystem* files_;
  host::FileHandle handle_;
  bool characterDevice_;
  std::array<std::uint8_t, BlockSize>
      block_;  // left untouched while reads go straight to the buffer
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  bool lastWasCr_ = false;      // the byte before position_, also across blocks
  bool pendingLf_ = false;      // the LF of an expanded bare LF is still to come
  bool bareLineFeeds_ = false;  // delivered as they stand, unlooked at
  std::size_t deliverAsRead(std::uint8_t* buffer, std::size_t size);
  std::function<void()> beforeRead_;
};

}  // namespace textio
