// Arbitrary bytes through the field reads, the leading number and the text item rule. The first
// byte chooses the buffer size, whether byte 26 ends the data, and which reads follow each
// other; the rest is the data. A raised failure number is fine; anything else aborts.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "textio/error.h"
#include "textio/fields.h"
#include "textio/input_source.h"
#include "textio/number_text.h"
#include "textio/text.h"

namespace {

using textio::InputSource;

void check(bool holds) {
  if (!holds) std::abort();
}

bool isFieldFailure(textio::ErrorCode code) {
  return code == textio::errors::InputPastEnd || code == textio::errors::IllegalFunctionCall ||
         code == textio::errors::Overflow || code == textio::errors::TypeMismatch;
}

void readOnce(InputSource& source, int kind) {
  switch (kind) {
    case 0:
      check(textio::readChar(source).length() == 1);
      break;
    case 1:
      check(textio::readTextField(source).length() <= 32766);
      break;
    case 2:
      textio::readInt16Field(source);
      break;
    default:
      check(std::isfinite(textio::readSingleField(source)));
      break;
  }
}

// Reads until the end; every read takes at least one byte or fails, so the loop is bounded.
void readAll(std::string_view bytes, std::uint8_t control) {
  static constexpr std::size_t BufferSizes[] = {512, 1, 3, 7};
  textio::MemorySource memory(bytes);
  InputSource source(memory, BufferSizes[control & 3], (control & 4) == 0);
  const int firstKind = (control >> 3) & 3;
  const bool rotate = (control & 0x20) != 0;
  std::size_t reads = 0;
  while (!textio::atEnd(source)) {
    check(++reads <= bytes.size() + 1);
    const int kind = rotate ? static_cast<int>((firstKind + reads) % 4) : firstKind;
    try {
      readOnce(source, kind);
    } catch (const textio::RuntimeError& failure) {
      check(isFieldFailure(failure.code()));
      if (failure.code() == textio::errors::InputPastEnd) check(textio::atEnd(source));
    }
  }
}

// Plain decimals of at most 18 significant digits must come out as the nearest binary64.
void compareWithPlainConversion(std::string_view text, double value) {
  if (text.empty() || text.size() > 255) return;
  int points = 0;
  int significant = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return;
    } else if (significant > 0 || c != '0') {
      ++significant;
    }
  }
  if (points > 1 || significant > 18 || text == ".") return;
  double expected = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return;
  check(value == expected);
}

void convert(std::string_view bytes) {
  if (bytes.size() > 32767) bytes = bytes.substr(0, 32767);
  const textio::Text text(bytes);
  try {
    const double value = textio::leadingNumber(text);
    check(std::isfinite(value) && !(value == 0 && std::signbit(value)));
    compareWithPlainConversion(bytes, value);
  } catch (const textio::RuntimeError& failure) {
    check(failure.code() == textio::errors::Overflow ||
          failure.code() == textio::errors::TypeMismatch);
  }
  const textio::TextItem item = textio::parseTextItem(text);
  check(item.item.length() <= text.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  readAll(bytes, data[0]);
  convert(bytes);
  return 0;
}
