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

}  // namespace
}  // namespace textio
