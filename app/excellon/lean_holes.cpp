// The lean decimal path of the modern reading: plain hole lines, «X12.35Y6.78» or an axis
// alone, read where they lie in the source's buffer and their hole lines laid out from the
// digits straight into the script's block, a whole run of them at a time.
#include "app/excellon/lean_holes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/excellon/coordinates.h"

namespace app::excellon {

namespace {

// A hole line goes into the block in one move of this size (the line and the bytes behind it,
// which the next line overwrites), its fields then into their places.
constexpr std::size_t LineMove = 32;

// The line ends of a run are found 64 bytes at a time, ahead of the lines, so that reading a
// line never waits for the one before it.
constexpr std::ptrdiff_t LineEndChunk = 64;
// Bytes readable behind the last line end a run reads up to: a chunk of line ends.
constexpr std::ptrdiff_t ReadAhead = LineEndChunk;

// The last line end in `text` that ReadAhead bytes follow (the LF of a CR LF may be one of
// them); null where there is none.
const char* lastLineEnd(const char* start, const char* end) {
  if (end - start <= ReadAhead) return nullptr;
  for (const char* p = end - ReadAhead; p > start;) {
    --p;
    if (*p == '\r' || *p == '\n') return p;
  }
  return nullptr;
}

// Bit k: byte k of the chunk at `p` is a CR or a LF.
std::uint64_t lineEndBits(const char* p) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i returns = _mm_set1_epi8('\r');
  const __m128i lineFeeds = _mm_set1_epi8('\n');
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i ends =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, lineFeeds));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ends))) << (16 * i);
  }
#else
  for (int i = 0; i < LineEndChunk; ++i) {
    if (p[i] == '\r' || p[i] == '\n') bits |= std::uint64_t{1} << i;
  }
#endif
  return bits;
}

// A coordinate's field from its digits.
[[gnu::noinline]] bool fieldByDigits(const char*& p, const DigitPlaces& places,
                                     textio::detail::NineBytes& field) {
  DigitNumber number;
  return scanDigitNumber(p, places, number) &&
         textio::nineBytesFromDigits(number.negative, number.scaled, field);
}

// A hole the survey looks at, with the numbers holeNumbers gives: the value plus an offset of
// zero (-0 becomes +0), worked out where a line of the run changed them.
[[gnu::noinline]] void sample(HoleSurvey& survey, std::uint64_t count,
                              const textio::detail::NineBytes& x,
                              const textio::detail::NineBytes& y, bool xStale, bool yStale,
                              float* written) {
  if (xStale) written[0] = static_cast<float>(numberOfField(x).value() + 0.0);
  if (yStale) written[1] = static_cast<float>(numberOfField(y).value() + 0.0);
  survey.hole(written, count);
}

#if defined(__SSE2__)
// Bit i: byte i of the 32 at `p` is no digit; bit 31 always, so that a search for the next one
// ends within them.
std::uint32_t nonDigitBits(const char* p) {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const auto digits = [&](const char* at) {
    const __m128i values =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, nine), values)));
  };
  return ~(digits(p) | (digits(p + 16) << 16)) | 0x80000000u;
}

// The coordinate at offset `at` of the line at `line`, as decimalField takes it, by the line's
// bits of bytes that are no digit: the offset behind it, or -1 for any other.
inline int fieldAt(const char* line, std::uint32_t nonDigits, int at,
                   textio::detail::NineBytes& field) {
  const char first = line[at];
  bool negative = first == '-';
  const int s = at + (negative || first == '+' ? 1 : 0);
  if (s > 26) return -1;  // the number and what follows it lie within the 32 bytes
  const int dot = std::countr_zero(nonDigits >> s) + s;
  const int count = dot - s;
  if (static_cast<unsigned>(count - 1) > 3 || line[dot] != '.' || (count > 1 && line[s] == '0')) {
    return -1;
  }
  const int after = std::countr_zero(nonDigits >> (dot + 1)) + dot + 1;
  const int places = after - dot - 1;
  if (places > 4) return -1;
  std::uint32_t digits;
  std::memcpy(&digits, line + s, sizeof digits);
  const int blanks = 4 - count;
  std::uint32_t integers = static_cast<std::uint32_t>(std::uint64_t{digits} << (8 * blanks)) |
                           static_cast<std::uint32_t>(0x20202020ull >> (8 * count));
  if (count == 4 && __builtin_bswap32(integers) >= 0x31303234u) return -1;  // 1024 and more
  std::uint32_t decimals;
  std::memcpy(&decimals, line + dot + 1, sizeof decimals);
  const auto kept = static_cast<std::uint32_t>((std::uint64_t{1} << (8 * places)) - 1);
  const std::uint32_t fraction = (decimals & kept) | (0x30303030u & ~kept);
  if (negative && count == 1 && line[s] == '0' && fraction == 0x30303030u) negative = false;
  if (negative) {
    if (count == 4) return -1;
    const int sign = 8 * (blanks - 1);
    integers = (integers & ~(0xFFu << sign)) | (std::uint32_t{'-'} << sign);
  }
  field = {integers, fraction};
  return after;
}
#endif

bool isFourByFour(const textio::MaskField& field) {
  return field.integerPositions == 4 && field.point && field.decimals == 4;
}

}  // namespace

// Whether the lean path may take the next lines: drilling, the body started, absolute
// coordinates in the grid's unit, no offset, a hole line of two fields of four integer
// positions and four decimals with a fixed layout, no trace, and nothing placed or kept for a
// picture or a summary.
bool CoordinateMachine::leanDecimalLines() {
  if (std::endian::native != std::endian::little || routing_ || toolLost_ || !started_ ||
      incremental_ || offset_.x != 0 || offset_.y != 0 || !writer_.holesInPlace() ||
      capture_ != nullptr) {
    return false;
  }
  const textio::MaskedLine& mask = writer_.holeLine();
  return mask.fieldCount() == 2 && isFourByFour(mask.field(0)) && isFourByFour(mask.field(1)) &&
         mask.layout().size() + 2 <= LineMove && format().units == grid_;
}

// The run of plain hole lines that starts at the next line, each read once: both coordinates
// or one of them as digits within the field limit, the line end in the buffer. An axis a line
// leaves out keeps its field from the line before, or from the position where the run starts.
// The lines are counted, polled for an interruption and surveyed as the general way does it,
// once per run. Returns the lines taken; 0 where the next line is none of them or the script's
// block has no room left (the general way then reads that line and writes the block out).
std::size_t CoordinateMachine::leanHoles(LineReader& lines) {
  const std::string_view waiting = lines.waiting();
  const char* const start = waiting.data();
  const char* const stop = lastLineEnd(start, start + waiting.size());
  if (stop == nullptr || (*start != 'X' && *start != 'Y') || !leanDecimalLines()) return 0;
  const DigitPlaces places(format());
  const textio::MaskedLine& mask = writer_.holeLine();
  const std::string_view layout = mask.layout();
  const std::size_t length = layout.size() + 2;
  const std::size_t at[2] = {mask.fieldOffset(0), mask.fieldOffset(1)};

  // The literals of the line in their places, its line end behind them.
  char line[LineMove] = {};
  std::memcpy(line, layout.data(), layout.size());
  std::memcpy(line + layout.size(), "\r\n", 2);
  line[at[0] + 4] = line[at[1] + 4] = '.';
  // The fields of the position the run starts from, where they fit.
  float written[2];
  holeNumbers(position_, written);
  textio::detail::NineBytes fields[2] = {};
  bool shown[2];
  for (int axis = 0; axis < 2; ++axis) {
    char field[textio::MaxFieldText];
    shown[axis] = textio::formatFourPlaces(mask.field(axis), written[axis], field) != 0;
    std::memcpy(&fields[axis].integers, field, 4);
    std::memcpy(&fields[axis].fraction, field + 5, 4);
  }
  // Each axis: its field, whether it shows (the one a line leaves out must), whether a line of
  // the run gave it, and whether written[] lags behind it.
  textio::detail::NineBytes x = fields[0];
  textio::detail::NineBytes y = fields[1];
  const bool xShown = shown[0];
  const bool yShown = shown[1];
  bool xGiven = false;
  bool yGiven = false;
  bool xStale = false;
  bool yStale = false;

  textio::OutputSink& script = writer_.script();
  const std::span<char> room = script.lineRoom();
  char* out = room.data();
  char* const outEnd = out + room.size();
  std::uint64_t holes = writer_.counts().holes;
  const std::uint64_t holesBefore = holes;
  const std::size_t xAt = at[0];
  const std::size_t yAt = at[1];

  // The line ends ahead: `ends` holds those of the chunk at `chunk` not yet passed.
  const char* chunk = start;
  std::uint64_t ends = lineEndBits(chunk);
  const char* p = start;
  std::uint64_t pointed = 0;
  // The count's state in registers: the lines written into the block may alias the reader.
  bool confirmed = numbersConfirmed_;
  std::uint32_t since = numbersSince_;
  const Zeros zeros = format().zeros;
  while (static_cast<std::size_t>(outEnd - out) >= LineMove) {
    while (ends == 0) {
      chunk += LineEndChunk;
      if (chunk > stop) break;
      ends = lineEndBits(chunk);
    }
    if (ends == 0) break;
    const char* const ending = chunk + std::countr_zero(ends);
    if (ending > stop) break;
    // «X…Y…», «Y…X…», «X…», «Y…»; a number that needs more than its field ends the run (the
    // general way skips its line), as does an axis left out that does not show.
    const char lead = *p;
    if (lead != 'X' && lead != 'Y') break;
    const char other = lead == 'X' ? 'Y' : 'X';
    textio::detail::NineBytes first;
    textio::detail::NineBytes second;
    bool both = false;
    const char* q = nullptr;
    const char* firstEnd = nullptr;  // behind the first number
    // Whether each number has a point: all that the digits' bits take have one.
    bool firstPointed = true;
    bool secondPointed = true;
#if defined(__SSE2__)
    // The common numbers found by the line's digits at once.
    const std::uint32_t nonDigits = nonDigitBits(p);
    int at = fieldAt(p, nonDigits, 1, first);
    if (at > 0) firstEnd = p + at;
    if (at > 0 && p[at] == other) {
      both = true;
      at = fieldAt(p, nonDigits, at + 1, second);
    }
    if (at > 0) q = p + at;
#endif
    if (q == nullptr) {
      // A number the digits' bits do not take: eight bytes at a time, or by its digits.
      q = p + 1;
      firstPointed = decimalField(q, first);
      if (!firstPointed && !fieldByDigits(q, places, first)) break;
      firstEnd = q;
      both = *q == other;
      if (both) {
        secondPointed = decimalField(++q, second);
        if (!secondPointed && !fieldByDigits(q, places, second)) break;
      }
    }
    if (q != ending || (!both && !(lead == 'X' ? yShown : xShown))) break;
    // The whole file's tally: the count of the numbers with a point at the run's end; the widths
    // and telling zeros of those without, until they confirm the reading's zero form (looked at
    // every so many lines).
    pointed += (firstPointed ? 1u : 0u) + (both && secondPointed ? 1u : 0u);
    if (!confirmed) {
      if (!firstPointed) numbers_.noteDigits(p + 1, firstEnd);
      if (both && !secondPointed) numbers_.noteDigits(firstEnd + 1, q);
      if (++since == numbersLookEvery) {
        since = 0;
        confirmed = numbers_.confirms(zeros);
      }
    }
    if (lead == 'X') {
      x = first;
      xGiven = xStale = true;
      if (both) {
        y = second;
        yGiven = yStale = true;
      }
    } else {
      y = first;
      yGiven = yStale = true;
      if (both) {
        x = second;
        xGiven = xStale = true;
      }
    }
    // Past the line end, CR LF as one; its LF may lead the next chunk.
    ends &= ends - 1;
    if (ending[0] == '\r' && ending[1] == '\n') {
      if (ends == 0 && ending + 1 == chunk + LineEndChunk) {
        chunk += LineEndChunk;
        ends = chunk > stop ? 0 : lineEndBits(chunk) & ~std::uint64_t{1};
      } else {
        ends &= ends - 1;
      }
      p = ending + 2;
    } else {
      p = ending + 1;
    }
    // The literals from the line, which stays as it is; the fields into their places.
    std::memcpy(out, line, LineMove);
    std::memcpy(out + xAt, &x.integers, 4);
    std::memcpy(out + xAt + 5, &x.fraction, 4);
    std::memcpy(out + yAt, &y.integers, 4);
    std::memcpy(out + yAt + 5, &y.fraction, 4);
    out += length;
    ++holes;
    if (HoleSurvey::samples(holes)) {
      sample(writer_.holeSurvey(), holes, x, y, xStale, yStale, written);
      xStale = yStale = false;
    }
  }
  numbersConfirmed_ = confirmed;
  numbersSince_ = since;
  if (p == start) return 0;
  numbers_.notePointed(pointed);
  script.placed(static_cast<std::size_t>(out - room.data()));
  const std::size_t taken = holes - holesBefore;
  writer_.holesPlaced(taken);
  lines.skipLines(static_cast<std::size_t>(p - start), taken);
  lineNumber_ = lines.number();
  if (xGiven) position_.x = numberOfField(x).value();
  if (yGiven) position_.y = numberOfField(y).value();
  if (keys_.interruptPending()) textio::interruptProgram();
  return taken;
}

}  // namespace app::excellon
