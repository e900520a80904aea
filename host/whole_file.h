// A file written whole, once for every host: a script is either the one finished or the one
// before. The rule lives here; a host gives only the primitives beneath it.
//
// Opening an existing file for writing opens the file itself first, so that it answers as it
// would (a read-only file, a directory, a file another program holds). Where the host says it
// may be replaced, a temporary is made beside it and the handle writes the temporary instead;
// the handle keeps the file's identity (the file in use is still the one it replaces). Creating
// a missing file makes its temporary, which the next openWrite of the name opens again as the
// file would be opened. commit() puts a temporary in its file's place; close() removes it.
//
// In place instead: where the host says the file may not be replaced (a device, a file with
// several names, ...), where the temporary cannot be made beside an existing file, and, for a
// new file, where the temporary's name is too long for the host (else the temporary's answer is
// the file's). A temporary never blocks: a name that is taken (another run's, or one a killed
// run left, which stays where it is) is passed over for the next one, then for one with a random
// part; only when every try is taken is the file written in place.
//
// A temporary is ".<NAME>.<id>.<n>.tmp" beside its file: <id> the process's, <n> counted from 1
// by each file system; the later tries ".<NAME>.<id>-<random>.tmp".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace host {

// Where a file written whole goes, in the host's own terms.
struct WholeTarget {
  // The host's path of the file that the temporary replaces or makes (a symbolic link's
  // target): its directory takes the temporary.
  std::string path;
  // What the file has once it is in place, in the host's terms: on POSIX the mode, owner and
  // group of the file replaced (none for a new file); on Windows its attributes (the ordinary
  // ones for a new file).
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  bool replaces = false;  // an existing file is replaced
};

class WholeFileSystem : public FileSystem {
 public:
  // The tries of a temporary's name: counted ones with the process's id, then random ones.
  static constexpr int CountedTries = 16;
  static constexpr int RandomTries = 48;

  FileError openRead(std::string_view fullName, FileHandle& handle) final;
  FileError openWrite(std::string_view fullName, FileHandle& handle) final;
  FileError create(std::string_view fullName) final;
  FileFacts facts(FileHandle handle) final;
  FileError close(FileHandle handle) final;
  FileError commit(FileHandle handle) final;

 protected:
  // Where a missing file is made: aside (its temporary), in place, or nowhere, because a file
  // of that name is there by now (another run made it since it was looked up: the next
  // openWrite opens it).
  enum class NewFile : std::uint8_t { Aside, InPlace, There };
  // What became of one try of a temporary's name.
  enum class Try : std::uint8_t { Made, NameTaken, Failed };

  // A host's destructor calls it before it closes what is open: a temporary that create() made
  // and no openWrite took is removed.
  void dropCreated();

  // The primitives of a host.
  //
  // Opens the existing file `fullName` as it is (never creating, truncating or waiting).
  virtual FileError openFile(std::string_view fullName, bool forWriting, FileHandle& handle) = 0;
  // Makes the missing file `fullName` itself, empty, and closes it again.
  virtual FileError createFile(std::string_view fullName) = 0;
  virtual FileFacts handleFacts(FileHandle handle) = 0;
  // The handle is gone afterwards, also when a failure is reported.
  virtual FileError closeHandle(FileHandle handle) = 0;
  // Whether the file open on `handle` (opened from `fullName` for writing) may be replaced by
  // a new file, and what the replacement must keep; false: it is written in place.
  virtual bool mayReplace(std::string_view fullName, FileHandle handle, WholeTarget& target) = 0;
  // Where the missing file `fullName` goes (a dangling symbolic link's target), and how it is
  // made. A failure when the name can be no new file.
  virtual FileError newTarget(std::string_view fullName, WholeTarget& target, NewFile& how) = 0;
  // A new file beside the target named "." + its name + "." + `tag` + ".tmp", open for writing
  // on `handle`, with what the target keeps; `temporary` its host path. NameTaken when a file of
  // that name is there; Failed with `error` the host's answer (as a create of the file would
  // give it) when none can be made.
  virtual Try makeTemporary(const WholeTarget& target, std::string_view tag, std::string& temporary,
                            FileHandle& handle, FileError& error) = 0;
  // Opens a temporary again, as an existing file is opened for writing.
  virtual FileError reopenTemporary(const std::string& temporary, FileHandle& handle) = 0;
  // Puts the closed temporary in its target's place.
  virtual FileError replaceTarget(const std::string& temporary, const WholeTarget& target) = 0;
  // Removes a temporary; the host's error state stays as it was.
  virtual void removeTemporary(const std::string& temporary) = 0;
  // The <id> of the temporaries' names.
  virtual std::uint64_t processId() = 0;
  // The random part of the later tries.
  virtual std::uint64_t randomPart();

 private:
  struct Aside {
    std::string temporary;
    WholeTarget target;
    std::optional<FileIdentity> identity;  // the replaced file's, which the handle keeps
  };
  struct Created {
    std::string fullName;
    Aside aside;
  };

  // The first name of the tries that is free; Failed when none is or the host answers
  // otherwise.
  Try makeAside(const WholeTarget& target, Aside& aside, FileHandle& handle, FileError& error);
  void writeAside(std::string_view fullName, FileHandle& handle);
  FileError openCreated(FileHandle& handle);

  std::map<FileHandle, Aside> asides_;
  std::optional<Created> created_;
  unsigned counted_ = 0;  // the <n> of the temporaries' names
};

}  // namespace host
