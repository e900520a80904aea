#include "textio/channels.h"

#include <array>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "textio/channel_devices.h"
#include "textio/channel_writer.h"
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

bool inRange(std::int16_t channel) {
  return channel >= FirstChannel && channel <= LastChannel;
}

// The blocks of a channel's source; once the channel is freed it gives no more, so that a
// source still held by an interrupted read never touches a handle that is gone.
class ChannelFeed : public ByteSource {
 public:
  explicit ChannelFeed(std::unique_ptr<ByteSource> reader) : reader_(std::move(reader)) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    return reader_ ? reader_->read(buffer, size) : 0;
  }
  void keepBareLineFeeds() override {
    if (reader_) reader_->keepBareLineFeeds();
  }
  void detach() { reader_.reset(); }

 private:
  std::unique_ptr<ByteSource> reader_;
};

// One open channel: its direction, its name and file identity, its source when it reads; its
// write side and host file are the ChannelWriter it is.
class Channel final : public ChannelWriter {
 public:
  Channel(Devices& devices, ChannelKind kind, ChannelMode mode)
      : ChannelWriter(devices, kind), mode_(mode) {}

  ChannelMode mode() const { return mode_; }

  void bindHostFile(host::FileHandle handle, const host::FileFacts& facts, bool truncatePending);
  void bindKeyboard();
  void setFullName(Text fullName) { fullName_ = std::move(fullName); }
  const Text& fullName() const { return fullName_; }
  const std::optional<host::FileIdentity>& identity() const { return identity_; }
  InputSource& source() { return *source_; }

  void retire() {
    free();
    if (feed_) feed_->detach();
  }

 private:
  ChannelMode mode_;
  Text fullName_;
  std::optional<host::FileIdentity> identity_;
  std::unique_ptr<ChannelFeed> feed_;
  std::unique_ptr<InputSource> source_;
};

void Channel::bindHostFile(host::FileHandle handle, const host::FileFacts& facts,
                           bool truncatePending) {
  bindFile(handle);
  identity_ = facts.identity;
  if (mode_ == ChannelMode::Write) return startWriting(truncatePending);
  // A character device is read as it comes, one byte at a time; there byte 26 is data.
  const bool device = characterDevice();
  auto reader = std::make_unique<FileReader>(devices().files, handle, device);
  reader->setBeforeRead(
      [&devices = devices()] { checkInterruption(devices.console, devices.keyboard); });
  feed_ = std::make_unique<ChannelFeed>(std::move(reader));
  source_ = std::make_unique<InputSource>(*feed_, device ? 1 : FileBlockSize, !device);
}

void Channel::bindKeyboard() {
  feed_ = std::make_unique<ChannelFeed>(std::make_unique<KeyboardReader>(devices().keyboard));
  source_ = std::make_unique<InputSource>(*feed_, 1, false);
  source_->refuseEndTest();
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
  std::unique_ptr<Channel> adoptHostFile(ChannelKind kind, ChannelMode mode,
                                         host::FileHandle handle, bool truncatePending);
  void refuseIdentityInUse(host::FileHandle handle);
  void refuseNameInUse(const Text& fullName);
  void closeOne(std::int16_t channel, Closing closing);
};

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
std::unique_ptr<Channel> ChannelTable::Impl::adoptHostFile(ChannelKind kind, ChannelMode mode,
                                                           host::FileHandle handle,
                                                           bool truncatePending) {
  if (mode == ChannelMode::Write) refuseIdentityInUse(handle);
  const host::FileFacts facts = devices.files.facts(handle);
  if (kind == ChannelKind::DiskFile && facts.characterDevice) kind = ChannelKind::CharacterDevice;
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
  auto channel = adoptHostFile(ChannelKind::DiskFile, mode, handle, existed);
  channel->setFullName(fullName);
  return channel;
}

std::unique_ptr<Channel> ChannelTable::Impl::openDevice(DeviceWord word, ChannelMode mode) {
  const ChannelKind kind = kindOf(word);
  switch (kind) {
    case ChannelKind::Keyboard: {
      auto channel = std::make_unique<Channel>(devices, kind, mode);
      channel->bindKeyboard();
      return channel;
    }
    case ChannelKind::Screen:
    case ChannelKind::ConsoleOutput:
      return std::make_unique<Channel>(devices, kind, mode);
    default:
      return adoptHostFile(kind, mode, openPort(devices, word, mode), false);
  }
}

// A written channel is flushed, a pending truncation included; the file is closed and the
// channel freed whether or not that succeeds, and the first failure is raised.
void ChannelTable::Impl::closeOne(std::int16_t number, Closing closing) {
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
  const bool keep =
      failure == 0 && closing == Closing::Keep && channel.mode() == ChannelMode::Write;
  const ErrorCode closed = keep ? channel.commitHandle() : channel.closeHandle();
  if (failure == 0) failure = closed;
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
      impl_->closeOne(number, Closing::Abandon);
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

void ChannelTable::closeChannels(std::initializer_list<std::int16_t> channels, Closing closing) {
  for (auto it = std::rbegin(channels); it != std::rend(channels); ++it) {
    if (impl_->find(*it) != nullptr) impl_->closeOne(*it, closing);
  }
}

void ChannelTable::closeAllChannels(Closing closing) {
  for (std::int16_t number = LastChannel; number >= FirstChannel; --number) {
    if (impl_->find(number) != nullptr) impl_->closeOne(number, closing);
  }
}

bool ChannelTable::holdSameFile(std::int16_t channel, std::int16_t other) {
  const Channel* one = impl_->find(channel);
  const Channel* two = impl_->find(other);
  return one != nullptr && two != nullptr && one->identity() && one->identity() == two->identity();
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

// The end test: the devices without one refuse it, as does a channel opened for writing.
bool ChannelTable::atEnd(std::int16_t channel) {
  Channel& found = impl_->lookUp(channel);
  if (const ErrorCode failure = endTestFailure(found.kind()); failure != 0) raiseError(failure);
  if (found.mode() == ChannelMode::Write) raiseError(errors::BadFileMode);
  return textio::atEnd(found.source());
}

bool ChannelTable::isOpen(std::int16_t channel) const {
  if (!inRange(channel)) return false;
  const auto& slot = impl_->channels[static_cast<std::size_t>(channel)];
  return slot && slot->usable();
}

}  // namespace textio
