#include "app/excellon/checks.h"

#include "app/excellon/summary.h"
#include "app/excellon/writer.h"

namespace app::excellon {

void checkReading(const ReadingSummary&, Writer&) {}

}  // namespace app::excellon
