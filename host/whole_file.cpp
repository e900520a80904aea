#include "host/whole_file.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

namespace host {

namespace {

std::string hexadecimal(std::uint64_t value) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

}  // namespace

std::uint64_t WholeFileSystem::randomPart() {
  thread_local std::mt19937_64 generator(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator();
}

FileError WholeFileSystem::openRead(std::string_view fullName, FileHandle& handle) {
  dropCreated();
  return openFile(fullName, false, handle);
}

FileError WholeFileSystem::openWrite(std::string_view fullName, FileHandle& handle) {
  if (created_ && created_->fullName == fullName) return openCreated(handle);
  dropCreated();
  if (const FileError error = openFile(fullName, true, handle); error != FileError::None) {
    return error;
  }
  writeAside(fullName, handle);
  return FileError::None;
}

// The handle of the opened file becomes that of its temporary, with the file's identity. Where
// no temporary can be made the file is written in place.
void WholeFileSystem::writeAside(std::string_view fullName, FileHandle& handle) {
  WholeTarget target;
  if (!mayReplace(fullName, handle, target)) return;
  Aside aside;
  FileHandle temporary = -1;
  FileError error = FileError::None;
  if (makeAside(target, aside, temporary, error) != Try::Made) return;
  aside.identity = handleFacts(handle).identity;
  closeHandle(handle);  // the file was only opened: nothing of it can be lost
  asides_[temporary] = std::move(aside);
  handle = temporary;
}

// A missing file written whole is its temporary until the commit. The temporary answers as
// the file would; only a name too long for the temporary, or every name taken, makes the file
// in place. A file that another run made meanwhile is the one the next openWrite opens.
FileError WholeFileSystem::create(std::string_view fullName) {
  dropCreated();
  WholeTarget target;
  NewFile how = NewFile::InPlace;
  if (const FileError error = newTarget(fullName, target, how); error != FileError::None) {
    return error;
  }
  if (how == NewFile::There) return FileError::None;
  if (how == NewFile::Aside) {
    Aside made;
    FileHandle handle = -1;
    FileError error = FileError::None;
    switch (makeAside(target, made, handle, error)) {
      case Try::Made:
        if (const FileError closed = closeHandle(handle); closed != FileError::None) {
          removeTemporary(made.temporary);
          return closed;
        }
        created_ = Created{std::string(fullName), std::move(made)};
        return FileError::None;
      case Try::Failed:
        if (error != FileError::BadName) return error;
        break;
      case Try::NameTaken:
        break;
    }
  }
  return createFile(fullName);
}

// The temporary is opened again as the file would be, so that it answers as the file would.
FileError WholeFileSystem::openCreated(FileHandle& handle) {
  Created created = std::move(*created_);
  created_.reset();
  if (const FileError error = reopenTemporary(created.aside.temporary, handle);
      error != FileError::None) {
    removeTemporary(created.aside.temporary);
    return error;
  }
  asides_[handle] = std::move(created.aside);
  return FileError::None;
}

void WholeFileSystem::dropCreated() {
  if (!created_) return;
  removeTemporary(created_->aside.temporary);
  created_.reset();
}

WholeFileSystem::Try WholeFileSystem::makeAside(const WholeTarget& target, Aside& aside,
                                                FileHandle& handle, FileError& error) {
  const std::string id = std::to_string(processId());
  for (int attempt = 0; attempt < CountedTries + RandomTries; ++attempt) {
    const std::string tag = attempt < CountedTries ? id + "." + std::to_string(++counted_)
                                                   : id + "-" + hexadecimal(randomPart());
    switch (makeTemporary(target, tag, aside.temporary, handle, error)) {
      case Try::Made:
        aside.target = target;
        return Try::Made;
      case Try::Failed:
        return Try::Failed;
      case Try::NameTaken:
        break;
    }
  }
  return Try::NameTaken;
}

FileFacts WholeFileSystem::facts(FileHandle handle) {
  FileFacts facts = handleFacts(handle);
  const auto found = asides_.find(handle);
  if (found != asides_.end() && found->second.identity) facts.identity = *found->second.identity;
  return facts;
}

// A file written whole stays as it was before the open (or is not there): its temporary goes.
FileError WholeFileSystem::close(FileHandle handle) {
  std::optional<Aside> aside;
  if (const auto found = asides_.find(handle); found != asides_.end()) {
    aside = std::move(found->second);
    asides_.erase(found);
  }
  const FileError error = closeHandle(handle);
  if (aside) removeTemporary(aside->temporary);
  return error;
}

// The temporary takes the file's place only when every byte reached it.
FileError WholeFileSystem::commit(FileHandle handle) {
  const auto found = asides_.find(handle);
  if (found == asides_.end()) return close(handle);
  const Aside aside = std::move(found->second);
  asides_.erase(found);
  FileError error = closeHandle(handle);
  if (error == FileError::None) error = replaceTarget(aside.temporary, aside.target);
  if (error != FileError::None) removeTemporary(aside.temporary);
  return error;
}

}  // namespace host
