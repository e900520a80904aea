// Disk names under the long-name rule: host names are taken whole, everything else is refused
// or resolved as under the 8.3 rule.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/support/errors.h"
#include "tests/support/memory_file_system.h"
#include "textio/file_names.h"

namespace {

using namespace std::string_literals;
using textio::NameRule;
using textio::Text;

TEST(LongNames, TakenWholeUnderTheLongRule) {
  support::MemoryFileSystem files;  // current directory \PCB on C:
  struct Row {
    const char* given;
    const char* shortRule;  // empty: refused (64)
    const char* longRule;
  };
  const Row rows[] = {
      {"board-pth.drl", "", "C:\\PCB\\BOARD-PTH.DRL"},
      {"CONTROLLERS", "C:\\PCB\\CONTROLL.ERS", "C:\\PCB\\CONTROLLERS"},
      {"board.drill", "C:\\PCB\\BOARD.DRI", "C:\\PCB\\BOARD.DRILL"},
      {"main.top.drl", "", "C:\\PCB\\MAIN.TOP.DRL"},
      {"gerber-output\\board.drl", "C:\\PCB\\GERBER-O.UTP\\BOARD.DRL",
       "C:\\PCB\\GERBER-OUTPUT\\BOARD.DRL"},
      {"..\\x\\..\\board.drl", "C:\\BOARD.DRL", "C:\\BOARD.DRL"},
  };
  for (const Row& row : rows) {
    const auto normalize = [&](NameRule rule) {
      return std::string(textio::normalizeFileName(Text(row.given), files, rule).bytes());
    };
    if (*row.shortRule == '\0') {
      EXPECT_EQ(support::errorOf([&] { normalize(NameRule::ShortNames); }), 64) << row.given;
    } else {
      EXPECT_EQ(normalize(NameRule::ShortNames), row.shortRule) << row.given;
    }
    EXPECT_EQ(normalize(NameRule::LongNames), row.longRule) << row.given;
  }
}

TEST(LongNames, RefusedCharactersAndWildcardsStayRefused) {
  support::MemoryFileSystem files;
  for (const char* given : {"a*b.drl", "a?.drl", "a+b.drl", "a;b.drl", "..\\..\\..\\x"}) {
    EXPECT_EQ(support::errorOf(
                  [&] { textio::normalizeFileName(Text(given), files, NameRule::LongNames); }),
              64)
        << given;
  }
}

// A host name has no limit of its own (the host's limits answer for it), nor does the current
// directory count, however deep it is.
TEST(LongNames, HostNamesHaveNoLengthLimitOfTheirOwn) {
  support::MemoryFileSystem files;
  const std::string deep(160, 'D');
  const std::string longest(200, 'A');
  for (const std::string& directory : {std::string("PCB"), deep}) {
    files.setCurrentDirectory('C', directory);
    for (const std::string& given : {longest, "rack.drl"s, "..\\"s + longest}) {
      const std::string parent = given.starts_with("..") ? "" : directory + "\\";
      std::string expected = "C:\\" + parent + given.substr(given.starts_with("..") ? 3 : 0);
      for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(textio::normalizeFileName(Text(given), files, NameRule::LongNames).bytes(),
                expected)
          << given;
    }
  }
}

}  // namespace
