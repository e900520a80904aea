// The words of the tail with F-: what is kept of them, in order, for whatever reads them later.
#include "app/tail_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Copies the bytes into strings, so that a list of values can be compared with literals and
// printed when it differs.
std::vector<std::string> texts(const std::vector<textio::Text>& values) {
  std::vector<std::string> found;
  for (const textio::Text& value : values) found.emplace_back(value.bytes());
  return found;
}

TEST(TailWordsRead, EveryWordWithItsValueInOrder) {
  const std::optional<app::TailWords> words =
      app::readTailWords(textio::Text("  F-AUTO R-  D-B-PTH.DRL T-# D-B-NPTH.DRL S-BOARD "));
  ASSERT_TRUE(words);
  std::vector<std::string> markers;
  // D- occurs twice and must stay twice, in its place among the others.
  for (const app::TailWord& word : words->words) markers.emplace_back(word.marker);
  EXPECT_EQ(markers, (std::vector<std::string>{"F-", "R-", "D-", "T-#", "D-", "S-"}));
  EXPECT_EQ(texts(words->values("D-")), (std::vector<std::string>{"B-PTH.DRL", "B-NPTH.DRL"}));
  // A word given without a value is found and holds an empty value; a word not given at all, such
  // as P- below, yields nullptr.
  ASSERT_NE(words->first("R-"), nullptr);
  EXPECT_TRUE(words->first("R-")->value.empty());
  EXPECT_EQ(words->first("F-")->value.bytes(), "AUTO");
  EXPECT_EQ(words->first("P-"), nullptr);
}

TEST(TailWordsRead, AnEmptyTailHasNoWords) {
  const std::optional<app::TailWords> words = app::readTailWords(textio::Text("   "));
  // A blank tail is still a successful read: the optional holds a value, and its list is empty.
  ASSERT_TRUE(words);
  EXPECT_TRUE(words->words.empty());
}

}  // namespace
