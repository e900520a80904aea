// The modern reading of Excellon drill files (the "F-" option): units, zero forms and digit
// counts as the file states them or the option names them, modal and incremental coordinates,
// offsets, repeats, slots and routed paths. It writes the same kinds of script lines as the
// station's translation, plus a milling wire for every slot.
#pragma once

#include <memory>
#include <string_view>

#include "app/excellon/capture.h"
#include "app/excellon/lines.h"
#include "app/excellon/summary.h"
#include "app/run_state.h"
#include "app/script.h"

namespace app {

namespace excellon {

// The start of a drill file, taken through the recording reader: its first line with content
// (past a byte order mark and blank lines), and whether it is a station header («%%1000»,
// «%%3000», blanks after the first "%" allowed) that the recording holds whole, so that the
// station's translation can read the file again from its first byte.
struct Opening {
  std::string_view first;
  bool have = false;
  bool stationHeader = false;
};
Opening peekOpening(LineReader& lines);

}  // namespace excellon

// The modern reading of several drill files into one script: each file read in turn by a
// reading of its own, the script's grid that of the first file to start its body (later files
// converted into it), and at the end one table of tools, the checks over all files together,
// and one count line.
class ModernReading {
 public:
  ModernReading(ScriptWriter& script, const ReadingContext& context, const ToolTable& rack,
                const ExcellonFormat& format);
  ~ModernReading();
  ModernReading(const ModernReading&) = delete;
  ModernReading& operator=(const ModernReading&) = delete;

  // One file, from `opening` on; `drillName` as given may say the plating of its tools.
  void read(excellon::LineReader& lines, const excellon::Opening& opening,
            std::string_view drillName);
  // A file read by the station's translation: counted among the files, nothing else.
  void stationFile(std::string_view drillName = {});
  // The placement to apply to every file, and what the picture and the summary need, kept in
  // `capture`; before the first file.
  void keep(excellon::Capture& capture);
  excellon::Capture* capture() const;
  // «Text 'from …» of a later file, in its place among the lines O-ZERO holds.
  void fromLine(const textio::Text& drillName);
  // The table of tools, the checks and the count line: for one file as a single reading has
  // them, for several with a file column and « in 2 files».
  ReadingCounts finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::size_t files_ = 0;
};

// Reads the drill file behind `lines` up to «M30» or its end, from `opening` on, with `format`
// over what the file states; `drillName` as given may say the plating of its tools. Console
// lines: the format, lines not understood (once each), skipped lines with their number and, at
// the end, the count of holes and slots. A station header too far in to be read again is said
// and skipped. Failures of the reads and writes leave as RuntimeError, as in the translation;
// trace mode shows every hole and waits for a keyboard line.
ReadingCounts readExcellon(excellon::LineReader& lines, const excellon::Opening& opening,
                           ScriptWriter& script, const ReadingContext& context,
                           const ToolTable& rack, const ExcellonFormat& format,
                           std::string_view drillName);

}  // namespace app
