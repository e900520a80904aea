/*
 * Checks how a raw command line becomes the tail that is searched for markers, and how a marker is
 * then found in it, by tables of input and expected result.
 */
#include "textio/command_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

TEST(CommandTail, BlanksCaseAndEnd) {
  struct Case {
    std::string line;
    std::string tail;
  };
  // Leading blanks go and trailing ones stay; only a to z change case, and a carriage return or
  // NUL cuts off the rest.
  const Case cases[] = {
      {"  r-rack.drl d-Board.drl ", "R-RACK.DRL D-BOARD.DRL "},
      {"   d-board.drl  ", "D-BOARD.DRL  "},
      {"\td-x", "\tD-X"},  // a tab is not a blank
      {"", ""},
      {"    ", ""},
      {"a\rb", "A"},
      {std::string("a\0b", 3), "A"},
      {"\x81"
       "ber m\x84\xE1ig",
       "\x81"
       "BER M\x84\xE1IG"},  // code page 437 bytes stay
      {"`az{@AZ[", "`AZ{@AZ["},
      {"t-# r-a.drl", "T-# R-A.DRL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commandTail(c.line), Text(c.tail)) << c.line;
  }
}

TEST(CommandTail, MarkerAtTheStartOfAWord) {
  struct Case {
    const char* tail;
    const char* marker;
    int position;
  };
  // Positions count from 1, so 0 means not found: the «T-#» inside «D-PART-#1.DRL» is mid-word.
  const Case cases[] = {
      {"R-RACK.DRL", "R-", 1},
      {"D-MOTOR-PTH.DRL R-RACK.DRL", "R-", 17},  // «MOTOR-PTH» holds no «R-»
      {"R-OLD-RACK.TXT D-B.DRL", "D-", 16},
      {"D-PART-#1.DRL", "T-#", 0},
      {"F-AUTO T-#", "T-#", 8},
      {"X  R-A", "R-", 4},
      {"", "R-", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(searchWordStart(Text(c.tail), c.marker), c.position) << c.tail << " " << c.marker;
  }
}

}  // namespace
}  // namespace textio
