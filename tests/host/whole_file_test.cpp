// The rule of files written whole on the primitives of the memory file system: the names of the
// temporaries, and a temporary that never blocks.
#include "host/whole_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace {

using host::FileError;
using host::FileHandle;

const std::string Script = "C:\\PCB\\BOARD.SCR";

// The random part of the later tries, always the same.
class FixedRandom : public support::MemoryFileSystem {
 protected:
  std::uint64_t randomPart() override { return 0x2a; }
};

std::string temporary(int n) {
  return "C:\\PCB\\.BOARD.SCR.7." + std::to_string(n) + ".tmp";
}
const std::string RandomName = "C:\\PCB\\.BOARD.SCR.7-000000000000002a.tmp";

FileError writeBytes(host::FileSystem& files, FileHandle handle, const std::string& bytes) {
  std::size_t written = 0;
  return files.write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                     written);
}

// Opens the script for writing as a channel does, creating it when it is missing.
FileHandle openScript(host::FileSystem& files) {
  FileHandle handle = -1;
  FileError error = files.openWrite(Script, handle);
  if (error == FileError::FileNotFound) {
    EXPECT_EQ(files.create(Script), FileError::None);
    error = files.openWrite(Script, handle);
  }
  EXPECT_EQ(error, FileError::None);
  return handle;
}

TEST(WholeFile, TheTemporaryIsNamedBesideItsFileWithTheProcessId) {
  FixedRandom files;
  files.writeWhole();
  files.setProcessId(7);
  files.addFile(Script, "old");
  const FileHandle handle = openScript(files);
  EXPECT_EQ(files.names(), (std::vector<std::string>{temporary(1), Script}));
  ASSERT_EQ(writeBytes(files, handle, "new"), FileError::None);
  EXPECT_EQ(files.contents(Script), "old");
  EXPECT_EQ(files.commit(handle), FileError::None);
  EXPECT_EQ(files.names(), std::vector<std::string>{Script});
  EXPECT_EQ(files.contents(Script), "new");
}

// Names taken are passed over and left as they are: the counted ones, then the random ones;
// with every try taken the file is written in place, never refused.
TEST(WholeFile, ANameTakenIsPassedOverNeverAFailure) {
  struct Case {
    const char* edge;
    int countedTaken;
    bool randomTaken;
    bool existed;
    bool whole;
  };
  const Case cases[] = {
      {"the first name taken", 1, false, true, true},
      {"the first name taken, a new file", 1, false, false, true},
      {"every counted name taken", host::WholeFileSystem::CountedTries, false, true, true},
      {"every counted name taken, a new file", host::WholeFileSystem::CountedTries, false, false,
       true},
      {"every name taken", host::WholeFileSystem::CountedTries, true, true, false},
  };
  for (const Case& c : cases) {
    FixedRandom files;
    files.writeWhole();
    files.setProcessId(7);
    std::vector<std::string> left;
    for (int n = 1; n <= c.countedTaken; ++n) left.push_back(temporary(n));
    if (c.randomTaken) left.push_back(RandomName);
    for (const std::string& name : left) files.addFile(name, "left");
    if (c.existed) files.addFile(Script, "old");

    const FileHandle handle = openScript(files);
    ASSERT_EQ(writeBytes(files, handle, "new"), FileError::None) << c.edge;
    EXPECT_EQ(files.exists(Script), c.existed || !c.whole) << c.edge;
    if (c.whole && c.existed) {
      EXPECT_EQ(files.contents(Script), "old") << c.edge;
    }
    EXPECT_EQ(files.temporaries(), c.whole ? 1 : 0) << c.edge;
    EXPECT_EQ(files.commit(handle), FileError::None) << c.edge;
    EXPECT_EQ(files.contents(Script), "new") << c.edge;
    for (const std::string& name : left) EXPECT_EQ(files.contents(name), "left") << c.edge;
    EXPECT_EQ(files.names().size(), left.size() + 1) << c.edge;
    EXPECT_EQ(files.temporaries(), 0) << c.edge;
    EXPECT_EQ(files.openHandles(), 0) << c.edge;
  }

  FixedRandom files;
  files.writeWhole();
  files.setProcessId(7);
  for (int n = 1; n <= host::WholeFileSystem::CountedTries; ++n) files.addFile(temporary(n), "");
  files.addFile(RandomName, "");
  EXPECT_EQ(files.create(Script), FileError::None);
  EXPECT_TRUE(files.exists(Script)) << "a new file with every name taken is made in place";
  EXPECT_EQ(files.temporaries(), 0);
}

// The file written whole answers as the file: the handle keeps the replaced file's identity,
// and a failed open of a made temporary removes it.
TEST(WholeFile, TheHandleKeepsTheIdentityOfTheFileItReplaces) {
  support::MemoryFileSystem files;
  files.writeWhole();
  files.addFile(Script, "old");
  FileHandle reading = -1;
  ASSERT_EQ(files.openRead(Script, reading), FileError::None);
  const host::FileIdentity identity = files.facts(reading).identity;
  files.close(reading);
  const FileHandle handle = openScript(files);
  EXPECT_EQ(files.facts(handle).identity, identity);
  EXPECT_EQ(files.close(handle), FileError::None);
  EXPECT_EQ(files.contents(Script), "old");

  files.fail(support::FsCall::OpenWrite, FileError::SharingViolation, 1);
  ASSERT_EQ(files.create("C:\\PCB\\NEW.SCR"), FileError::None);
  FileHandle failed = -1;
  EXPECT_EQ(files.openWrite("C:\\PCB\\NEW.SCR", failed), FileError::SharingViolation);
  EXPECT_EQ(files.temporaries(), 0);
  EXPECT_FALSE(files.exists("C:\\PCB\\NEW.SCR"));
}

}  // namespace
