#include "app/excellon/reading.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/checks.h"
#include "app/excellon/coordinates.h"
#include "app/excellon/tool_table.h"
#include "app/excellon/writer.h"

namespace app {

namespace excellon {

namespace {

// «%%1000» and «%%3000» open the station's own formats (blanks after the first "%" allowed).
bool isStationHeader(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '%') return false;
  const std::string_view rest = trimmed(line.substr(1));
  return rest == "%1000" || rest == "%3000";
}

}  // namespace

Opening peekOpening(LineReader& lines) {
  Opening opening;
  lines.passByteOrderMark();
  opening.have = lines.next(opening.first);
  while (opening.have && !lines.overlong() && trimmed(opening.first).empty()) {
    opening.have = lines.next(opening.first);
  }
  opening.stationHeader = opening.have && !lines.overlong() && isStationHeader(opening.first);
  return opening;
}

}  // namespace excellon

namespace {

// The file's own name, after its directory.
std::string ownName(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? name : name.substr(separator + 1));
}

}  // namespace

struct ModernReading::Impl {
  Impl(ScriptWriter& script, const ReadingContext& context, const ToolTable& rack,
       const ExcellonFormat& format)
      : writer(script, context), keys(context.keys), rack(rack), format(format) {}

  excellon::Writer writer;
  host::KeySource& keys;
  const ToolTable& rack;
  const ExcellonFormat format;
  struct File {
    std::string name;
    std::string given;  // as the user gave it
    std::uint64_t skipped = 0;
    std::unique_ptr<excellon::CoordinateMachine> reading;
  };
  std::vector<File> files;
  std::optional<Units> grid;  // the script's, once the first body started
  excellon::Capture* capture = nullptr;
};

void ModernReading::keep(excellon::Capture& capture) {
  impl_->capture = &capture;
  impl_->writer.keep(capture);
}

excellon::Capture* ModernReading::capture() const {
  return impl_->capture;
}

void ModernReading::stationFile(std::string_view drillName) {
  ++files_;
  if (impl_->capture != nullptr) {
    impl_->capture->files.push_back({std::string(drillName), "station", {}, {}, {}, {}, {}});
    impl_->capture->startFile(ownName(drillName));
  }
}

void ModernReading::fromLine(const textio::Text& drillName) {
  impl_->writer.fromLine(drillName);
}

ModernReading::ModernReading(ScriptWriter& script, const ReadingContext& context,
                             const ToolTable& rack, const ExcellonFormat& format)
    : impl_(std::make_unique<Impl>(script, context, rack, format)) {}

ModernReading::~ModernReading() = default;

void ModernReading::read(excellon::LineReader& lines, const excellon::Opening& opening,
                         std::string_view drillName) {
  ++files_;
  lines.stopRecording();
  excellon::Writer& writer = impl_->writer;
  auto reader = std::make_unique<excellon::CoordinateMachine>(writer, impl_->keys, impl_->format,
                                                              impl_->rack);
  reader->drillFileName(drillName);
  if (impl_->grid) reader->keepGrid(*impl_->grid);
  if (impl_->capture != nullptr) {
    impl_->capture->files.push_back({std::string(drillName), "modern", {}, {}, {}, {}, {}});
    impl_->capture->startFile(ownName(drillName));
    reader->keep(*impl_->capture);
  }
  const std::uint64_t skippedBefore = writer.counts().skippedLines;
  std::string_view first = opening.have ? opening.first : std::string_view();
  if (opening.stationHeader) {
    // Too far in to be read again by the translation: the file is not read as a station's.
    writer.consoleLine("Station header after " + std::to_string(excellon::maxRecordedLength) +
                       " bytes: not read");
    writer.skipped(lines.number(), excellon::trimmed(first));
    first = {};
  }
  // Some writers put the UTF-8 byte order mark in front of the first line.
  if (first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
  reader->read(lines, first);
  if (!impl_->grid && reader->started()) impl_->grid = reader->grid();
  impl_->files.push_back({ownName(drillName), std::string(drillName),
                          writer.counts().skippedLines - skippedBefore, std::move(reader)});
}

void ModernReading::stationHoles(std::uint64_t holes) {
  impl_->writer.countStationHoles(holes);
}

ReadingCounts ModernReading::finish() {
  excellon::Writer& writer = impl_->writer;
  if (files_ == 1 && impl_->files.size() == 1) {
    impl_->files.front().reading->finish();
    return writer.counts();
  }
  std::vector<excellon::FileTools> tables;
  for (const Impl::File& file : impl_->files) tables.push_back({file.name, file.reading->tools()});
  // O-ZERO: the lines held go out shifted, and the placement is said, before the table.
  if (impl_->capture != nullptr) writer.release();
  excellon::showToolTables(tables, writer);
  // The checks of the whole board first: the survey holds every file's hits, so that a plated
  // and a non-plated hole at one place overlap. Then each file's reading (its format, its
  // tools) under its name.
  writer.checksAbout({});
  excellon::checkBoard(writer.counts().holes, writer);
  excellon::rackAcrossFiles(tables, writer);
  for (const Impl::File& file : impl_->files) {
    writer.checksAbout(file.given);
    excellon::quantityLine(file.reading->tools(), writer);
    excellon::checkFile(file.reading->summary(), writer, false);
  }
  if (impl_->capture != nullptr) writer.afterChecks();
  writer.countLine(files_);
  ReadingCounts counts = writer.counts();
  for (const Impl::File& file : impl_->files) {
    counts.skippedIn.emplace_back(file.given, file.skipped);
  }
  return counts;
}

ReadingCounts readExcellon(excellon::LineReader& lines, const excellon::Opening& opening,
                           ScriptWriter& script, const ReadingContext& context,
                           const ToolTable& rack, const ExcellonFormat& format,
                           std::string_view drillName) {
  ModernReading reading(script, context, rack, format);
  reading.read(lines, opening, drillName);
  return reading.finish();
}

}  // namespace app
