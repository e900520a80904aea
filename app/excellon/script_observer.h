// The script as it goes out, passed on unchanged; while a station-form file is translated its
// lines are seen for the picture and the summary: its format line, its grid, its tool changes
// and its holes. A station's tool change names only its diameter, so its tools are numbered in
// the order their diameters first appear.
#pragma once

#include <string>

#include "app/excellon/capture.h"
#include "textio/output_sink.h"

namespace app::excellon {

class ScriptObserver : public textio::OutputSink {
 public:
  ScriptObserver(textio::OutputSink& script, Capture& capture)
      : script_(script), capture_(capture) {}

  void writeChar(std::uint8_t byte) override {
    script_.writeChar(byte);
    line_.push_back(static_cast<char>(byte));
  }
  void writeBytes(std::string_view bytes) override {
    script_.writeBytes(bytes);
    line_.append(bytes);
  }
  int column() const override { return script_.column(); }
  int width() const override { return script_.width(); }
  void lineEnd() override {
    script_.lineEnd();
    seen(line_);
    line_.clear();
  }
  void writeLine(std::string_view bytes) override {
    script_.writeLine(bytes);
    line_.append(bytes);
    seen(line_);
    line_.clear();
  }

 private:
  void seen(std::string_view line);

  textio::OutputSink& script_;
  Capture& capture_;
  std::string line_;
  double millimetres_ = MillimetresPerInch;
  std::size_t tool_ = 0;         // the current tool among the summary's
  std::uint32_t modelTool_ = 0;  // and among the picture's
  bool haveTool_ = false;
  int tools_ = 0;
};

}  // namespace app::excellon
