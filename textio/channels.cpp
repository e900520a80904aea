#include "textio/channels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "host/byte_stream.h"
#include "host/file_system.h"
#include "host/keys.h"
#include "textio/byte_words.h"
#include "textio/console.h"
#include "textio/error.h"
#include "textio/fields.h"
#include "textio/file_errors.h"
#include "textio/file_names.h"
#include "textio/file_reader.h"
#include "textio/trap.h"

namespace textio {

namespace {

using host::FileError;

constexpr std::int16_t FirstChannel = 1;
constexpr std::int16_t LastChannel = 255;
constexpr std::size_t BlockSize = FileBlockSize;

bool inRange(std::int16_t channel) {
  return channel >= FirstChannel && channel <= LastChannel;
}

enum class Kind : std::uint8_t {
  DiskFile,
  CharacterDevice,  // a disk name that the file system reports as a character device
  Keyboard,
  Screen,
  ConsoleOutput,
  SerialPort,
  Printer,
};

// Keys as bytes for "KYBD:": typed bytes, Backspace and Esc; keys without a character give
// nothing, the end of the input ends the data.
class KeyboardReader : public ByteSource {
 public:
  explicit KeyboardReader(host::KeySource& keys) : keys_(&keys) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    if (size == 0) return 0;
    for (;;) {
      const host::Key key = keys_->readKey();
      switch (key.name) {
        case host::KeyName::Byte:
          buffer[0] = key.byte;
          return 1;
        case host::KeyName::Backspace:
          buffer[0] = 8;
          return 1;
        case host::KeyName::Esc:
          buffer[0] = 27;
          return 1;
        case host::KeyName::EndOfInput:
          return 0;
        case host::KeyName::Break:
          interruptProgram();
        default:
          break;
      }
    }
  }

 private:
  host::KeySource* keys_;
};

// The blocks of a channel's source; once the channel is freed it gives no more, so that a
// source still held by an interrupted read never touches a handle that is gone.
class ChannelFeed : public ByteSource {
 public:
  explicit ChannelFeed(std::unique_ptr<ByteSource> reader) : reader_(std::move(reader)) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    return reader_ ? reader_->read(buffer, size) : 0;
  }
  void detach() { reader_.reset(); }

 private:
  std::unique_ptr<ByteSource> reader_;
};

// What the devices of the channels write to and read from.
struct Devices {
  host::FileSystem& files;
  Console& console;
  host::KeySource& keyboard;
  host::ByteStream& standardOutput;
};

// One open channel. As an OutputSink it is the sink of a channel opened for writing.
class Channel final : public OutputSink {
 public:
  Channel(Devices& devices, Kind kind, ChannelMode mode)
      : devices_(devices), kind_(kind), mode_(mode) {}

  Kind kind() const { return kind_; }
  ChannelMode mode() const { return mode_; }
  // False once the channel was freed, or lost its file after a short write.
  bool usable() const { return !retired_ && !lost_; }

  void bindHostFile(host::FileHandle handle, const host::FileFacts& facts, bool truncatePending);
  void bindKeyboard();
  void setFullName(Text fullName) { fullName_ = std::move(fullName); }
  const Text& fullName() const { return fullName_; }
  const std::optional<host::FileIdentity>& identity() const { return identity_; }
  InputSource& source() { return *source_; }

  // A disk file's byte goes straight into the block while the block has room; everything
  // else (a full block, a device, a freed channel) takes the general path.
  void writeChar(std::uint8_t byte) override {
    if (buffered_ && count_ < BlockSize) [[likely]] {
      advanceColumn(byte);
      block_[count_++] = byte;
      return;
    }
    writeCharSlow(byte);
  }
  void writeBytes(std::string_view bytes) override;
  int column() const override { return column_; }
  int width() const override { return 0; }
  void lineEnd() override;
  void writeLine(std::string_view bytes) override;

  // Writes out what waits, the pending truncation first; 0 or the failure's number. After a
  // short write the file is closed already (`lost()`).
  ErrorCode writeOut();
  bool lost() const { return lost_; }
  // Gives the handle back; 0 or the failure's number.
  ErrorCode closeHandle();
  void retire() {
    retired_ = true;
    buffered_ = false;
    if (feed_) feed_->detach();
  }

 private:
  bool characterDevice() const { return kind_ != Kind::DiskFile; }
  void writeCharSlow(std::uint8_t byte);
  void store(std::uint8_t byte);
  void advanceColumn(std::uint8_t byte) {
    if (byte == 13) {
      column_ = 0;
    } else if (byte >= 32) {
      ++column_;
    }
  }
  void storePiece(const std::uint8_t* bytes, std::size_t size);
  ErrorCode makeRoom();
  void loseFile();

  Devices& devices_;
  Kind kind_;
  ChannelMode mode_;
  Text fullName_;
  std::optional<host::FileHandle> handle_;
  std::optional<host::FileIdentity> identity_;
  std::unique_ptr<ChannelFeed> feed_;
  std::unique_ptr<InputSource> source_;
  // The block waiting to be written: BlockSize bytes for a disk file, 1 for a device; none for
  // a channel opened for reading.
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  bool truncatePending_ = false;
  std::uint8_t column_ = 0;
  bool lost_ = false;
  bool retired_ = false;
  // A usable disk file opened for writing: its bytes may be stored without further checks.
  bool buffered_ = false;
};

void Channel::bindHostFile(host::FileHandle handle, const host::FileFacts& facts,
                           bool truncatePending) {
  handle_ = handle;
  identity_ = facts.identity;
  const bool device = characterDevice();
  // A character device moves one byte at a time; there byte 26 is data, not the end.
  const std::size_t size = device ? 1 : BlockSize;
  if (mode_ == ChannelMode::Read) {
    auto reader = std::make_unique<FileReader>(devices_.files, handle, device);
    reader->setBeforeRead(
        [&devices = devices_] { checkInterruption(devices.console, devices.keyboard); });
    feed_ = std::make_unique<ChannelFeed>(std::move(reader));
    source_ = std::make_unique<InputSource>(*feed_, size, !device);
  } else {
    block_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    capacity_ = size;
    truncatePending_ = truncatePending && !device;
    buffered_ = kind_ == Kind::DiskFile;
  }
}

void Channel::bindKeyboard() {
  feed_ = std::make_unique<ChannelFeed>(std::make_unique<KeyboardReader>(devices_.keyboard));
  source_ = std::make_unique<InputSource>(*feed_, 1, false);
  source_->refuseEndTest();
}

constexpr std::uint64_t TopBits = 0x8080808080808080u;

// The bytes of `word` of 32 and more, marked by their top bits.
constexpr std::uint64_t bytesFrom32(std::uint64_t word) {
  const std::uint64_t high = word & 0xE0E0E0E0E0E0E0E0u;
  return (((high & LowBits) + LowBits) | high) & TopBits;
}

// The column after the eight bytes of `word` (first byte lowest): the printable bytes after
// its last 13, or all of them added when it has none.
constexpr unsigned columnAfter(unsigned column, std::uint64_t word) {
  std::uint64_t printable = bytesFrom32(word);
  if (const std::uint64_t cr = bytesEqualTo(word, 13); cr != 0) {
    // From the last 13 on; the 13 itself is no printable byte.
    const int last = (63 - std::countl_zero(cr)) / 8;
    printable &= ~std::uint64_t{0} << (8 * last);
    column = 0;
  }
  return column + static_cast<unsigned>(((printable >> 7) * EveryByte) >> 56);
}

// Stores a piece that fits the block's free room, counting the column as it goes: eight bytes
// at a time, without a library call for the short pieces that print statements hand over.
void Channel::storePiece(const std::uint8_t* bytes, std::size_t size) {
  std::uint8_t* out = block_.get() + count_;
  unsigned column = column_;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      std::memcpy(out + i, &word, sizeof word);
      column = columnAfter(column, word);
    }
  }
  for (; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    out[i] = byte;
    column = byte == 13 ? 0u : column + (byte >= 32 ? 1u : 0u);
  }
  column_ = static_cast<std::uint8_t>(column);
  count_ += size;
}

void Channel::writeCharSlow(std::uint8_t byte) {
  if (!usable()) raiseError(errors::BadFileNumber);
  if (kind_ == Kind::CharacterDevice && byte == 26) return;
  advanceColumn(byte);
  store(byte);
}

// A run for a disk file is copied into the block in pieces up to its free room; a full block
// is written out only when a further byte comes, as with single bytes. When that write fails,
// the byte that asked for it counts in the column (as a single byte would) and is not stored.
void Channel::writeBytes(std::string_view bytes) {
  if (!buffered_) {
    for (char c : bytes) writeCharSlow(static_cast<std::uint8_t>(c));
    return;
  }
  const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    if (count_ == BlockSize) {
      if (const ErrorCode failure = makeRoom(); failure != 0) {
        advanceColumn(*next);
        raiseError(failure);
      }
    }
    const std::size_t piece = std::min(left, BlockSize - count_);
    storePiece(next, piece);
    next += piece;
    left -= piece;
  }
}

void Channel::store(std::uint8_t byte) {
  switch (kind_) {
    case Kind::Screen:
      return devices_.console.putChar(byte);
    case Kind::ConsoleOutput:
      if (!devices_.console.outputStreamMode()) return devices_.console.putChar(byte);
      return devices_.standardOutput.write(std::string_view(reinterpret_cast<char*>(&byte), 1));
    default:
      break;
  }
  ErrorCode failure = count_ == capacity_ ? makeRoom() : 0;
  if (failure == 0) {
    block_[count_++] = byte;
    // A device takes each byte at once.
    if (capacity_ == 1) failure = writeOut();
  }
  if (failure != 0) raiseError(failure);
}

// The line end: 13 10 for files and devices, 13 alone on the screen and a serial port. On a
// screen console the console's own line end stands for 13 10.
void Channel::lineEnd() {
  if (buffered_ && count_ + 2 <= BlockSize) {
    block_[count_++] = 13;
    block_[count_++] = 10;
    column_ = 0;
    return;
  }
  if (!usable()) raiseError(errors::BadFileNumber);
  if (kind_ == Kind::ConsoleOutput && !devices_.console.outputStreamMode()) {
    column_ = 0;
    return devices_.console.lineEnd();
  }
  writeChar(13);
  if (kind_ != Kind::Screen && kind_ != Kind::SerialPort) writeChar(10);
}

// A line that fits the block with its line end is stored whole; its column needs no counting,
// as the line end sets it to 0. Anything else goes as its bytes and a line end.
void Channel::writeLine(std::string_view bytes) {
  const std::size_t size = bytes.size();
  if (buffered_ && count_ + size + 2 <= BlockSize) {
    std::uint8_t* out = block_.get() + count_;
    if (size >= 16 && size <= 32) {
      // A script line: two overlapping fixed-size moves instead of a library call.
      std::memcpy(out, bytes.data(), 16);
      std::memcpy(out + size - 16, bytes.data() + size - 16, 16);
    } else {
      std::memcpy(out, bytes.data(), size);
    }
    count_ += size;
    block_[count_++] = 13;
    block_[count_++] = 10;
    column_ = 0;
    return;
  }
  writeBytes(bytes);
  lineEnd();
}

ErrorCode Channel::writeOut() {
  if (!handle_ || lost_) return 0;
  if (truncatePending_) {
    if (const FileError error = devices_.files.truncate(*handle_); error != FileError::None) {
      return transferFailureCode(error, characterDevice());
    }
    truncatePending_ = false;
  }
  if (count_ == 0) return 0;
  std::size_t written = 0;
  const FileError error = devices_.files.write(*handle_, block_.get(), count_, written);
  if (error == FileError::None) {
    count_ = 0;
    return 0;
  }
  if (error == FileError::DiskFull) {
    loseFile();
    return characterDevice() ? errors::DeviceIoError : errors::DiskFull;
  }
  // Bytes that did reach the file are not written a second time.
  written = std::min(written, count_);
  std::memmove(block_.get(), block_.get() + written, count_ - written);
  count_ -= written;
  endIfInterrupted(error);
  return transferFailureCode(error, characterDevice());
}

// Writes out the full block; a channel without its file has no room to give.
ErrorCode Channel::makeRoom() {
  const ErrorCode failure = writeOut();
  if (failure == 0 && count_ == capacity_) return errors::BadFileNumber;
  return failure;
}

// What was stored stays in the file; the file is closed at once and the channel is lost.
void Channel::loseFile() {
  devices_.files.close(*handle_);
  handle_.reset();
  lost_ = true;
  buffered_ = false;
}

ErrorCode Channel::closeHandle() {
  if (kind_ == Kind::ConsoleOutput) devices_.standardOutput.flush();
  if (!handle_) return 0;
  const FileError error = devices_.files.close(*handle_);
  handle_.reset();
  buffered_ = false;
  return error == FileError::None ? 0 : transferFailureCode(error, characterDevice());
}

}  // namespace

struct ChannelTable::Impl {
  Devices devices;
  std::array<std::unique_ptr<Channel>, LastChannel + 1> channels;
  // Channels freed by a failure stay here until the next open, so that a sink or source still
  // held by an interrupted statement refuses further use instead of pointing at nothing.
  std::vector<std::unique_ptr<Channel>> retired;
  // A file read and closed again that no channel may write (keepIdentityOf).
  std::optional<host::FileIdentity> kept;
  NameRule nameRule = NameRule::ShortNames;

  // The open channel of a number; a channel that lost its file is freed on the way.
  Channel* find(std::int16_t channel) {
    if (!inRange(channel)) return nullptr;
    auto& slot = channels[static_cast<std::size_t>(channel)];
    if (slot && slot->lost()) retire(channel);
    return slot.get();
  }
  Channel& lookUp(std::int16_t channel) {
    Channel* found = find(channel);
    if (found == nullptr) raiseError(errors::BadFileNumber);
    return *found;
  }
  void retire(std::int16_t channel) {
    auto& slot = channels[static_cast<std::size_t>(channel)];
    slot->retire();
    retired.push_back(std::move(slot));
  }

  std::unique_ptr<Channel> openDisk(const Text& fullName, ChannelMode mode);
  std::unique_ptr<Channel> openDevice(DeviceWord word, ChannelMode mode);
  std::unique_ptr<Channel> adoptHostFile(Kind kind, ChannelMode mode, host::FileHandle handle,
                                         bool truncatePending);
  void refuseIdentityInUse(host::FileHandle handle);
  void refuseNameInUse(const Text& fullName);
  void closeOne(std::int16_t channel);
};

namespace {

// The directions the device words support.
void checkDirection(DeviceWord word, ChannelMode mode) {
  const bool reading = mode == ChannelMode::Read;
  switch (word) {
    case DeviceWord::Pipe:
      raiseError(errors::DeviceUnavailable);
    case DeviceWord::Keyboard:
      if (!reading) raiseError(errors::BadFileMode);
      return;
    case DeviceWord::Screen:
    case DeviceWord::Console:
    case DeviceWord::Lpt1:
    case DeviceWord::Lpt2:
    case DeviceWord::Lpt3:
      if (reading) raiseError(errors::BadFileMode);
      return;
    case DeviceWord::Com1:
    case DeviceWord::Com2:
      return;
  }
}

host::DevicePort portOf(DeviceWord word) {
  switch (word) {
    case DeviceWord::Com2:
      return host::DevicePort::Com2;
    case DeviceWord::Lpt1:
      return host::DevicePort::Lpt1;
    case DeviceWord::Lpt2:
      return host::DevicePort::Lpt2;
    case DeviceWord::Lpt3:
      return host::DevicePort::Lpt3;
    default:
      return host::DevicePort::Com1;
  }
}

}  // namespace

// One file is never opened for writing while any channel holds it, by whatever name.
void ChannelTable::Impl::refuseNameInUse(const Text& fullName) {
  for (const auto& channel : channels) {
    if (channel && channel->usable() && channel->fullName() == fullName)
      raiseError(errors::FileAlreadyOpen);
  }
}

void ChannelTable::Impl::refuseIdentityInUse(host::FileHandle handle) {
  const host::FileIdentity identity = devices.files.facts(handle).identity;
  bool inUse = kept == identity;
  for (const auto& channel : channels) {
    inUse = inUse || (channel && channel->usable() && channel->identity() == identity);
  }
  if (inUse) {
    devices.files.close(handle);
    raiseError(errors::FileAlreadyOpen);
  }
}

// The channel for an opened host file; the handle is closed again when that fails.
std::unique_ptr<Channel> ChannelTable::Impl::adoptHostFile(Kind kind, ChannelMode mode,
                                                           host::FileHandle handle,
                                                           bool truncatePending) {
  if (mode == ChannelMode::Write) refuseIdentityInUse(handle);
  const host::FileFacts facts = devices.files.facts(handle);
  if (kind == Kind::DiskFile && facts.characterDevice) kind = Kind::CharacterDevice;
  std::unique_ptr<Channel> channel;
  try {
    channel = std::make_unique<Channel>(devices, kind, mode);
    channel->bindHostFile(handle, facts, truncatePending);
  } catch (const std::bad_alloc&) {
    devices.files.close(handle);
    raiseError(errors::OutOfMemory);
  }
  if (facts.characterDevice && devices.files.setRawTransfer(handle) != FileError::None) {
    channel->closeHandle();
    raiseError(errors::DeviceIoError);
  }
  return channel;
}

std::unique_ptr<Channel> ChannelTable::Impl::openDisk(const Text& fullName, ChannelMode mode) {
  host::FileSystem& files = devices.files;
  const std::string_view name = fullName.bytes();
  host::FileHandle handle = -1;
  bool existed = true;
  if (mode == ChannelMode::Read) {
    if (const FileError error = files.openRead(name, handle); error != FileError::None) {
      raiseError(openFailureCode(error, false));
    }
  } else if (FileError error = files.openWrite(name, handle); error != FileError::None) {
    if (error != FileError::FileNotFound) raiseError(openFailureCode(error, true));
    // A missing file in an existing directory is created, closed and opened again.
    existed = false;
    if (error = files.create(name); error != FileError::None) {
      raiseError(createFailureCode(error));
    }
    if (error = files.openWrite(name, handle); error != FileError::None) {
      raiseError(error == FileError::FileNotFound ? errors::FileNotFound
                                                  : openFailureCode(error, true));
    }
  }
  auto channel = adoptHostFile(Kind::DiskFile, mode, handle, existed);
  channel->setFullName(fullName);
  return channel;
}

std::unique_ptr<Channel> ChannelTable::Impl::openDevice(DeviceWord word, ChannelMode mode) {
  switch (word) {
    case DeviceWord::Keyboard: {
      auto channel = std::make_unique<Channel>(devices, Kind::Keyboard, mode);
      channel->bindKeyboard();
      return channel;
    }
    case DeviceWord::Screen:
      return std::make_unique<Channel>(devices, Kind::Screen, mode);
    case DeviceWord::Console:
      return std::make_unique<Channel>(devices, Kind::ConsoleOutput, mode);
    default:
      break;
  }
  const bool serial = word == DeviceWord::Com1 || word == DeviceWord::Com2;
  host::FileHandle handle = -1;
  const FileError error =
      devices.files.openDevice(portOf(word), mode == ChannelMode::Write, handle);
  if (error != FileError::None) {
    const ErrorCode code = deviceLevelCode(error);
    raiseError(code != 0 ? code : errors::DeviceUnavailable);
  }
  return adoptHostFile(serial ? Kind::SerialPort : Kind::Printer, mode, handle, false);
}

// A written channel is flushed, a pending truncation included; the file is closed and the
// channel freed whether or not that succeeds, and the first failure is raised.
void ChannelTable::Impl::closeOne(std::int16_t number) {
  Channel& channel = *channels[static_cast<std::size_t>(number)];
  ErrorCode failure = 0;
  try {
    if (channel.mode() == ChannelMode::Write) failure = channel.writeOut();
  } catch (const EndSignal&) {
    // An interruption ended the wait for a FIFO or a device: the channel goes all the same.
    channel.closeHandle();
    retire(number);
    throw;
  }
  const ErrorCode closing = channel.closeHandle();
  if (failure == 0) failure = closing;
  retire(number);
  if (failure != 0) raiseError(failure);
}

ChannelTable::ChannelTable(host::FileSystem& files, Console& console, host::KeySource& keyboard,
                           host::ByteStream& standardOutput)
    : impl_(std::make_unique<Impl>(
          Impl{{files, console, keyboard, standardOutput}, {}, {}, std::nullopt})) {}

// Whatever is still open is written out as well as it can be; nothing can be reported here.
ChannelTable::~ChannelTable() {
  for (std::int16_t number = LastChannel; number >= FirstChannel; --number) {
    if (impl_->find(number) == nullptr) continue;
    try {
      impl_->closeOne(number);
    } catch (...) {
    }
  }
}

void ChannelTable::openChannel(const Text& name, std::int16_t channel, ChannelMode mode) {
  impl_->retired.clear();
  if (name.empty()) raiseError(errors::BadFileNumber);
  const std::optional<DeviceWord> word = deviceWordOf(name);
  Text fullName;
  if (!word) fullName = normalizeFileName(name, impl_->devices.files, impl_->nameRule);
  if (!inRange(channel)) raiseError(errors::BadFileNumber);
  if (impl_->find(channel) != nullptr) raiseError(errors::FileAlreadyOpen);
  if (word) checkDirection(*word, mode);
  if (!word && mode == ChannelMode::Write) impl_->refuseNameInUse(fullName);
  std::unique_ptr<Channel> opened =
      word ? impl_->openDevice(*word, mode) : impl_->openDisk(fullName, mode);
  impl_->channels[static_cast<std::size_t>(channel)] = std::move(opened);
}

void ChannelTable::setNameRule(NameRule rule) {
  impl_->nameRule = rule;
}

void ChannelTable::closeChannels(std::initializer_list<std::int16_t> channels) {
  for (auto it = std::rbegin(channels); it != std::rend(channels); ++it) {
    if (impl_->find(*it) != nullptr) impl_->closeOne(*it);
  }
}

void ChannelTable::closeAllChannels() {
  for (std::int16_t number = LastChannel; number >= FirstChannel; --number) {
    if (impl_->find(number) != nullptr) impl_->closeOne(number);
  }
}

void ChannelTable::keepIdentityOf(std::int16_t channel) {
  const Channel* found = impl_->find(channel);
  impl_->kept = found != nullptr ? found->identity() : std::nullopt;
}

void ChannelTable::releaseChannel(std::int16_t channel) {
  Channel* found = impl_->find(channel);
  if (found == nullptr) return;
  found->closeHandle();
  impl_->retire(channel);
}

OutputSink& ChannelTable::selectOutputChannel(std::int16_t channel) {
  Channel& found = impl_->lookUp(channel);
  if (found.mode() == ChannelMode::Read) raiseError(errors::BadFileMode);
  return found;
}

InputSource& ChannelTable::selectInputChannel(std::int16_t channel) {
  Channel& found = impl_->lookUp(channel);
  if (found.mode() == ChannelMode::Write) raiseError(errors::InputPastEnd);
  return found.source();
}

// The end test: 5 on the keyboard, the screen and the printers, 54 on the console output and on
// a channel opened for writing.
bool ChannelTable::atEnd(std::int16_t channel) {
  Channel& found = impl_->lookUp(channel);
  switch (found.kind()) {
    case Kind::Keyboard:
    case Kind::Screen:
    case Kind::Printer:
      raiseError(errors::IllegalFunctionCall);
    case Kind::ConsoleOutput:
      raiseError(errors::BadFileMode);
    default:
      break;
  }
  if (found.mode() == ChannelMode::Write) raiseError(errors::BadFileMode);
  return textio::atEnd(found.source());
}

bool ChannelTable::isOpen(std::int16_t channel) const {
  if (!inRange(channel)) return false;
  const auto& slot = impl_->channels[static_cast<std::size_t>(channel)];
  return slot && slot->usable();
}

}  // namespace textio
