// Rack against file: a rack maps a file's sizes to the drills a machine holds (0.40 mm to a
// 0.45 mm bit); a rack whose diameters stand further from the file's own is probably another
// board's, and the reading needs a look.
#pragma once

#include <optional>
#include <string>

namespace app::excellon {

class Tools;
class Writer;

// A rack's diameter maps a file's to the nearest drill held where it is within this ratio of it
// (either way) or within this many millimetres. Drill sets step by 0.05 mm up to 1 mm, by 0.1 mm
// up to 3 mm and by 0.2 to 0.5 mm beyond: the nearest drill of any set lies well within a
// quarter of the size (0.20 -> 0.25 at the edge), and below 0.4 mm the steps of 0.05 to 0.1 mm
// exceed a quarter, hence the absolute margin. 0.40 -> 0.45, 3.0 -> 3.2, 0.15 -> 0.2 are
// mappings; 0.4 -> 0.8, 1.0 -> 3.2 are not.
constexpr double rackMappingRatio = 1.25;
constexpr double rackMappingMillimetres = 0.1;

// Whether a rack's diameter is more than a mapping away from the file's own, both in mm, and no
// unit or scale factor apart (a factor is the unit check's).
bool beyondMapping(double rack, double file);

// One console line for the first tool whose rack and file diameters are beyond a mapping,
// «Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this board?», with the number
// of such tools where there are more; the reading then needs a look.
void rackAgainstFileCheck(const Tools& tools, Writer& writer);

}  // namespace app::excellon
