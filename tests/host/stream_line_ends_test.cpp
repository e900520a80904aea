#include "host/stream_line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The keys of a stream's bytes, as numbers; a byte after "~" begins a decoded character.
std::string keysOf(const std::string& bytes) {
  StreamLineEnds lineEnds;
  std::string keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == '~' && i + 1 < bytes.size()) {
      lineEnds.passCharacter(static_cast<std::uint8_t>(bytes[++i]));
      keys += "c ";
      continue;
    }
    keys += std::to_string(lineEnds.keyOf(byte).byte) + " ";
    if (const std::optional<Key> owed = lineEnds.owedKey()) {
      keys += std::to_string(owed->byte) + " ";
    }
  }
  EXPECT_EQ(lineEnds.owedKey(), std::nullopt);  // nothing owed twice
  return keys;
}

TEST(StreamLineEnds, ABareLineFeedEndsALineAsCarriageReturnAndLineFeedDo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nb\n", "97 13 10 98 13 10 "},
      {"a\r\nb", "97 13 10 98 "},  // CR LF stays as it is
      {"\n\n", "13 10 13 10 "},    // the owed LF is no CR for the next one
      {"a\rb", "97 13 98 "},       // a lone CR is a lone CR
      {"\r\r\n", "13 13 10 "},
      {"\r~\xc3\n", "13 c 13 10 "},  // a decoded character stands between CR and LF
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(keysOf(input), expected) << testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace host
