#include "textio/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/errors.h"
#include "tests/support/memory_file_system.h"

namespace {

using textio::DeviceWord;
using textio::Text;

// Current drive C:, current directory \PCB; A: has \DATA as its current directory.
struct NamesFixture : ::testing::Test {
  NamesFixture() { files.setCurrentDirectory('A', "DATA"); }
  support::MemoryFileSystem files;

  std::string normalized(const std::string& name) {
    return std::string(textio::normalizeFileName(Text(name), files).bytes());
  }
  int failure(const std::string& name) {
    return support::errorOf([&] { normalized(name); });
  }
};

struct NameCase {
  const char* given;
  const char* fullName;
};

TEST_F(NamesFixture, NamesBecomeTheirFullNames) {
  const NameCase cases[] = {
      {"board.drl", "C:\\PCB\\BOARD.DRL"},
      {"BOARD.DRL ", "C:\\PCB\\BOARD.DRL"},  // the blank is a 4th extension character
      {"..\\rack.drl", "C:\\RACK.DRL"},
      {"\\DATA\\.\\X.DRL", "C:\\DATA\\X.DRL"},
      {"a:rack", "A:\\DATA\\RACK"},
      {"CONTROLLERS", "C:\\PCB\\CONTROLL.ERS"},
      {"ABCDEFGHIJKLMN", "C:\\PCB\\ABCDEFGH.IJK"},
      {"BOARD.DRLX", "C:\\PCB\\BOARD.DRL"},
      {"c:/data/x.drl", "C:/DATA/X.DRL"},         // separators stay as typed
      {"\\*\\X.DRL", "C:\\*\\X.DRL"},             // a wildcard in a directory stays
      {"\\DATA\\\\X", "C:\\DATA\\X"},             // a doubled separator adds nothing
      {"MY BOARD.DRL", "C:\\PCB\\MY BOARD.DRL"},  // blanks are name characters
      {" x", "C:\\PCB\\ X"},
      {"b\x81r\x94.drl", "C:\\PCB\\B\x81R\x94.DRL"},  // only a-z change
      {"x\x7F", "C:\\PCB\\X\x7F"},
      {".", "C:\\PCB\\"},
      {"..", "C:\\"},
      {"x\\..", "C:\\PCB\\"},
      {"\\a\\b\\..\\..\\c", "C:\\C"},
      {"C:", "C:\\PCB\\"},
      {"b:\\x", "B:\\X"},  // an absolute name needs no current directory
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalized(c.given), c.fullName) << "given «" << c.given << "»";
  }
}

TEST_F(NamesFixture, RefusedNamesFailWith64) {
  const char* refused[] = {
      "CONTROLLER.DRL",  // the 9th character opened the extension: its dot is a second dot
      "*.DRL",          "DIR\\?.DRL", "BOARD.*", "A.B.C",    "...", "...\\X", ".X", "..X",
      "\\..",           "..\\..\\X",  "x\\.y",   "RACK.D*X",  // a dropped * counts
  };
  for (const char* name : refused) {
    EXPECT_EQ(failure(name), 64) << "given «" << name << "»";
  }
  for (char c : std::string("\"+,:;<=>[]|\x01\x1F")) {
    EXPECT_EQ(failure(std::string("AB") + c + "C"), 64) << "byte " << int(c);
  }
}

// The name may hold 129 characters, drive and directory included.
TEST_F(NamesFixture, TheFullNameHoldsAtMost129Characters) {
  std::string name = "\\";
  for (int i = 0; i < 13; ++i) name += "ABCDEFGH\\";
  name += "ABCDEF";  // «C:» and 124 characters
  EXPECT_EQ(normalized(name + ".XY").size(), 129u);
  EXPECT_EQ(failure(name + "\\XYZ"), 64);
  EXPECT_EQ(failure(name + "GHI"), 64);  // the inserted dot counts too
}

// The limit is about the name the user typed: a deep current directory never counts against
// it, and what «..» climbs out of it counts again from where it leads.
TEST_F(NamesFixture, TheCurrentDirectoryDoesNotCountAgainstTheLimit) {
  std::string deep;
  for (int i = 0; i < 20; ++i) {
    if (i > 0) deep += '\\';
    deep += "ABCDEFGH";  // 179 characters in all
  }
  files.setCurrentDirectory('C', deep);
  std::string typed;
  for (int i = 0; i < 13; ++i) typed += "ABCDEFGH\\";
  typed += "ABCDEF";  // with «C:\» 126 characters
  const struct {
    std::string given;
    std::size_t counted;  // 0: refused (64)
  } cases[] = {
      {"rack.drl", 11},
      {typed + ".XY", 129},
      {typed + "GHI", 0},
      {"..\\" + typed + ".XY", 129},
      {"..\\" + typed + "G.XY", 0},  // the directory left by «..» is counted again
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.given);
    if (row.counted == 0) {
      EXPECT_EQ(failure(row.given), 64);
      continue;
    }
    const std::string full = normalized(row.given);
    const std::size_t directory =
        row.given.starts_with("..") ? deep.rfind('\\') + 1 : deep.size() + 1;
    EXPECT_EQ(full.size() - directory, row.counted) << full;
  }
}

TEST_F(NamesFixture, ACurrentDirectoryThatCannotBeFoundFails) {
  EXPECT_EQ(failure("q:rack"), 68);  // no such drive
  files.fail(support::FsCall::CurrentDirectory, host::FileError::PathNotFound);
  EXPECT_EQ(failure("rack"), 68);
  files.fail(support::FsCall::CurrentDirectory, host::FileError::DriveNotReady);
  EXPECT_EQ(failure("rack"), 71);
  files.fail(support::FsCall::CurrentDirectory, host::FileError::DeviceFailure);
  EXPECT_EQ(failure("rack"), 57);
}

TEST_F(NamesFixture, TheRootAsCurrentDirectoryGivesOneSeparator) {
  files.setCurrentDirectory('C', "");
  EXPECT_EQ(normalized("rack.drl"), "C:\\RACK.DRL");
  EXPECT_EQ(failure("..\\rack.drl"), 64);
}

TEST(DeviceWords, OnlyAWordWithItsColonIsADevice) {
  const std::pair<const char*, std::optional<DeviceWord>> cases[] = {
      {"KYBD:", DeviceWord::Keyboard},
      {"kybd:", DeviceWord::Keyboard},
      {"SCRN:", DeviceWord::Screen},
      {"Cons:", DeviceWord::Console},
      {"COM1:9600,N,8,1", DeviceWord::Com1},
      {"COM2:", DeviceWord::Com2},
      {"LPT1:", DeviceWord::Lpt1},
      {"LPT3:x", DeviceWord::Lpt3},
      {"PIPE:", DeviceWord::Pipe},
      {"KYBD", std::nullopt},
      {"CON", std::nullopt},
      {"CON:", std::nullopt},
      {"LPT4:", std::nullopt},
      {"KYBDX", std::nullopt},
      {"C:KYBD:", std::nullopt},
  };
  for (const auto& [name, word] : cases) {
    EXPECT_EQ(textio::deviceWordOf(Text(name)), word) << name;
  }
}

}  // namespace
