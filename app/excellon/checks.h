// The checks of a reading at its end: whether what was read makes a board.
#pragma once

namespace app::excellon {

struct ReadingSummary;
class Writer;

// Looks at what was read before the count line; what it finds goes to the console.
void checkReading(const ReadingSummary& summary, Writer& writer);

}  // namespace app::excellon
