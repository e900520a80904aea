// The script's vocabulary, written in one place for every reading: the first lines, the format
// lines and the grid, the tool changes with their trace echo, the holes, the milling wires with
// their layer line, and the closing lines. Every script line is one print statement into the
// script's sink; the commonest lines (holes, wires) go out as one run each, the same bytes as
// the print statement of their mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "textio/console.h"
#include "textio/output_sink.h"
#include "textio/print.h"
#include "textio/text.h"

namespace app {

// What a reading works with besides its drill file, its script and its rack: the console and its
// print statements, the keyboard, and whether trace mode shows every step and waits on it.
struct ReadingContext {
  textio::Console& console;
  textio::Printer& printer;
  host::KeySource& keys;
  bool trace = false;

  void consoleLine(const textio::Text& text) const {
    printer.printText(text, textio::ItemSeparator::LineEnd);
  }
  // In trace mode, a keyboard line (Enter) before the next step.
  void traceWait() const;
};

// Whether two points (x, y each) are written alike in a script line's coordinate fields.
bool sameWrittenPoint(const float* a, const float* b);
// An arc's sweep in degrees as a curved wire writes it, «+90.0000», «-180.0000»: always with its
// sign; empty where it rounds to no turn at all.
std::string sweepText(double degrees);
// «Wire  1.0000 ROUND (  10.0000   10.0000) +90.0000 (  20.0000   20.0000);» of width, x, y,
// x, y and the sweep's text: the straight wire's fields, the cap named (the user may have
// changed its preset).
std::string curvedWireLine(const float* values, std::string_view sweep);

class ScriptWriter {
 public:
  // `lean` false writes every line through the print statements (the reference the runs must
  // match byte for byte).
  ScriptWriter(textio::OutputSink& sink, textio::Printer& printer, bool lean = true)
      : sink_(sink), printer_(printer), leanHoles_(lean && holeLine_.usable()), lean_(lean) {}

  // «Text 'This Script file is converted with TRAXOMAT:EXE …».
  void firstLine(const textio::Text& banner);
  // «Text 'from BOARD.DRL».
  void fromLine(const textio::Text& drillName);
  // «Text 'EXCELLON format», an empty line and the grid line («Grid inch;», «Grid mm;»); with
  // `always` false the grid line only where the script's grid is another (a later drill file
  // of several, converted into the grid already set, writes none).
  void formatLines(const textio::Text& formatName, const textio::Text& gridLine,
                   bool always = true);
  // One more «Text '…» line, written once right after the next format line.
  void noteAfterFormat(const textio::Text& text) { note_ = text; }
  // «Change Dril  0.0315;»; in trace mode «Drill T 1= 0.0315» on the console first.
  void toolChange(std::int16_t n, float diameter, bool trace);
  // The station's tool change on a coordinate line: «CHANGE DRIL    0.0315;»; in trace mode
  // «Tool =  1» and the same line on the console first.
  void holeToolChange(std::int16_t n, float diameter, bool trace);
  // «Hole (  12.3450   23.4560);»: laid out straight into the sink's block where it has room.
  void hole(const float* written) {
    if (leanHoles_) {
      const std::span<char> room = sink_.lineRoom();
      if (room.size() >= textio::MaskedLine::PlaceRoom) {
        if (const std::size_t length = holeLine_.place(room.data(), written); length != 0) {
          sink_.placed(length);
          return;
        }
      }
      holeLine_.write(sink_, written);
    } else {
      holeByMask(written);
    }
  }
  // The same hole with its fields laid out already (each what its binary32 shows): placed from
  // them where it can.
  void holeOfFields(const float* written, const textio::detail::NineBytes* fields) {
    if (leanHoles_) {
      const std::span<char> room = sink_.lineRoom();
      if (room.size() >= textio::MaskedLine::PlaceRoom) {
        if (const std::size_t length = holeLine_.placeFields(room.data(), fields); length != 0) {
          sink_.placed(length);
          return;
        }
      }
    }
    hole(written);
  }
  // Whether holes go out as one run each: then a reader may take its plain lines in place too.
  bool leanHoles() const { return leanHoles_; }
  // Whether a reader may lay runs of hole lines out in place, from the hole line's layout
  // (holeLine()), into the sink's block; not without lean holes, nor after withoutHoleRuns().
  bool holeRuns() const { return leanHoles_ && holeRuns_ && !holeLine_.layout().empty(); }
  void withoutHoleRuns() { holeRuns_ = false; }
  const textio::MaskedLine& holeLine() const { return holeLine_; }
  // The hole line on the console (trace mode).
  void echoHole(const float* written);
  // A milling wire of width, from x, y to x, y: «Wire  0.8000 (…) (…);», after «Layer 46;»
  // and «SET WIRE_BEND 2;» before the first wire of the script.
  void wire(const float* values);
  // The wire line on the console (trace mode).
  void echoWire(const float* values);
  // A milling wire along an arc, of width, from x, y to x, y, turning through the sweep's text
  // (see sweepText): «Wire  0.8000 ROUND (…) +90.0000 (…);», on the same layer.
  void curvedWire(const float* values, std::string_view sweep);
  void echoCurvedWire(const float* values, std::string_view sweep);
  // «;», «SET UNDO_LOG ON;», «WINDOW FIT;».
  void closingLines();
  // One script line of its own.
  void line(const textio::Text& text);

  textio::OutputSink& sink() { return sink_; }

 private:
  void holeByMask(const float* written);
  void printWire(const float* values);
  void millingLayer();

  textio::OutputSink& sink_;
  textio::Printer& printer_;
  bool layerWritten_ = false;
  textio::Text gridLine_;  // the last grid line written
  textio::Text note_;      // the line after the next format line; empty for none

  // The masks of the script's numbers, defined once.
  const textio::Text toolChangeMask_{"Change Dril ##.####;"};
  const textio::Text holeToolChangeMask_{"CHANGE DRIL ###.####;"};
  const textio::Text holeMask_{"Hole (####.#### ####.####);"};
  const textio::Text wireMask_{"Wire ##.#### (####.#### ####.####) (####.#### ####.####);"};
  // The hole and wire masks split once: their lines go out as one run each.
  const textio::MaskedLine holeLine_{holeMask_};
  const textio::MaskedLine wireLine_{wireMask_};
  const bool leanHoles_;
  const bool lean_;
  bool holeRuns_ = true;
};

}  // namespace app
