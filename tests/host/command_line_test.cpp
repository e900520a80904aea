/*
 * Checks that joinArguments skips the program name and keeps empty arguments, hence two blanks in
 * a row, and trailing blanks.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(CommandLine, IsTheArgumentsJoinedWithSingleBlanks) {
  const char* none[] = {"traxomat"};
  const char* some[] = {"traxomat", "r-rack.drl", "", "d-board.drl "};
  EXPECT_EQ(joinArguments(1, none), "");
  EXPECT_EQ(joinArguments(4, some), "r-rack.drl  d-board.drl ");
}

}  // namespace
}  // namespace host
