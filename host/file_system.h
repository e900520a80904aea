// The one interface through which the text services reach files: drive letters, names written
// with "\", handles, block reads and writes, character devices. Failures come back as classes,
// never as host error numbers; the channels turn a class into the error number the user sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class FileError : std::uint8_t {
  None,
  PathNotFound,      // a directory of the path does not exist
  FileNotFound,      // the file does not exist, its directory does
  AccessDenied,      // a directory, a file that may not be opened or written
  SharingViolation,  // another process holds the file or a lock on it
  WriteProtected,    // the medium or mount refuses writing
  TooManyOpenFiles,
  DirectoryFull,      // creating a file finds no room for it
  DiskFull,           // a write stored fewer bytes than asked
  BadName,            // a name the host cannot resolve (too long, a loop of links)
  UnitNotRecognised,  // no such drive or device
  DriveNotReady,      // no medium in the drive
  MediumNotRecognised,
  DeviceNotReady,  // a character device that cannot take or give data now
  OutOfPaper,
  DeviceFailure,  // any other failure of the device itself
  Other,          // any other answer
  Interrupted,    // a wait for a FIFO or a device ended on an interruption: no failure of
                  // the file, the program is to end as interrupted
  Resized,        // a read's wait was cut short by a resize of the terminal: nothing was read,
                  // the screen may follow the new size before the read is asked again
};

using FileHandle = int;

// The host's identity of an open file: two handles with the same identity are the same file,
// whatever names led to them.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What an open handle is, as learnt when it was opened.
struct FileFacts {
  FileIdentity identity;
  bool characterDevice = false;
};

// The device nodes behind the serial and printer device words.
enum class DevicePort : std::uint8_t { Com1, Com2, Lpt1, Lpt2, Lpt3 };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The drive a name without a drive letter refers to ('C').
  virtual char currentDrive() = 0;
  // The current directory of `drive` without leading and trailing "\" ("" for the root).
  // UnitNotRecognised for a drive that does not exist.
  virtual FileError currentDirectory(char drive, std::string& directory) = 0;

  // `fullName` is a normalized name: drive, ":", "\" and the components. Opening never creates,
  // truncates or waits for a device; a directory opened for reading is AccessDenied.
  virtual FileError openRead(std::string_view fullName, FileHandle& handle) = 0;
  // An existing file, for writing, its contents untouched. FileNotFound when the file is missing
  // but its directory exists.
  //
  // A file is written whole where the host can: the handle writes a temporary beside the file,
  // which commit() puts in its place and close() removes, so that the file is either the one
  // finished or the one before. Where no temporary can be made (a directory that takes no new
  // file, a file with several names) the file itself is written; a device is always written
  // directly. A symbolic link stays: its target is written.
  virtual FileError openWrite(std::string_view fullName, FileHandle& handle) = 0;
  // Creates the missing file with ordinary attributes, empty, and closes it again; the next
  // openWrite of the name finds it. A file written whole is not there before its commit().
  virtual FileError create(std::string_view fullName) = 0;
  // The device node of a device word; UnitNotRecognised when it cannot be opened.
  virtual FileError openDevice(DevicePort port, bool forWriting, FileHandle& handle) = 0;

  virtual FileFacts facts(FileHandle handle) = 0;
  // Switches a character device to raw transfer until it is closed (nothing for a device that is
  // no terminal).
  virtual FileError setRawTransfer(FileHandle handle) = 0;

  // Up to `size` bytes in one host read; `count` 0 means the end. A FIFO or a device that has
  // nothing yet is waited for (a FIFO first for its writer); the wait ends on an interruption
  // with Interrupted, and on a resize of the terminal with Resized.
  virtual FileError read(FileHandle handle, std::uint8_t* buffer, std::size_t size,
                         std::size_t& count) = 0;
  // All `size` bytes, retrying short writes; DiskFull when the host stops taking bytes.
  // `written` tells how many bytes were stored, also on failure. A FIFO or a device that takes
  // nothing now is waited for, until an interruption (Interrupted).
  virtual FileError write(FileHandle handle, const std::uint8_t* buffer, std::size_t size,
                          std::size_t& written) = 0;
  // Cuts the file to zero length (nothing for a file that has no length, such as a device).
  virtual FileError truncate(FileHandle handle) = 0;
  // The handle is gone afterwards, also when a failure is reported. A file written whole stays
  // as it was before the open (or is not there): its temporary is removed.
  virtual FileError close(FileHandle handle) = 0;
  // Closes a handle whose file is finished: a temporary takes the place of its file. Otherwise
  // as close(). When it fails, the temporary is removed and the file stays as it was.
  virtual FileError commit(FileHandle handle) = 0;
};

}  // namespace host
