/*
 * Turns a filled Summary into the JSON text of the summary file. summaryJson builds one ordered
 * object and hands each file, each tool, the placement and the board's extent to a small builder
 * that returns its part. Keys come out in the order they are assigned, so moving an assignment
 * changes the output bytes. An absent setting, diameter or extent is written as null, not left
 * out, which keeps the set of keys the same.
 */
#include "app/summary_json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/cp437.h"

namespace app::summary {

using Json = nlohmann::ordered_json;

namespace {

// A length to four decimals of a millimetre, as the script writes them; -0 as 0.
Json length(double millimetres) {
  // 1.23456 becomes 12345.6, then 12346, then 1.2346. A tiny negative such as -0.00001 rounds to
  // -0, which compares equal to 0 and is returned as plain 0.0, so no stray sign makes two equal
  // results differ.
  const double rounded = std::round(millimetres * 10000.0) / 10000.0;
  return rounded == 0 ? 0.0 : rounded;
}

Json optionalLength(const std::optional<double>& millimetres) {
  return millimetres ? length(*millimetres) : Json(nullptr);
}

// An absolute name («/home/ann/PTH.DRL», «C:\BOARDS\PTH.DRL», «\\SERVER\PTH.DRL») as its
// last component alone, so that the summary holds no absolute path; any other as given.
std::string_view withoutAbsolutePath(std::string_view name) {
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (!drive && !name.starts_with('/') && !name.starts_with('\\')) return name;
  // A colon separates only after a drive letter: "C:PTH.DRL" gives "PTH.DRL", while "/tmp/A:B.DRL"
  // keeps "A:B.DRL".
  const std::size_t separator = name.find_last_of(drive ? "/\\:" : "/\\");
  return name.substr(separator + 1);
}

Json setting(const std::optional<Setting>& s) {
  if (!s) return nullptr;
  Json j;
  j["value"] = utf8Text(s->value);
  j["from"] = utf8Text(s->from);
  return j;
}

Json file(const File& f) {
  Json j;
  j["name"] = utf8Text(withoutAbsolutePath(f.name));
  j["reading"] = f.reading;
  j["format"] = utf8Text(f.format);
  j["units"] = setting(f.units);
  j["zeros"] = setting(f.zeros);
  j["digits"] = setting(f.digits);
  // Made an array from the start, since a default Json would be written as null when no line was
  // skipped.
  Json skipped = Json::array();
  for (const Skipped& s : f.skipped) {
    Json line;
    line["line"] = s.line;
    line["text"] = utf8Text(s.text);
    skipped.push_back(std::move(line));
  }
  j["skipped"] = std::move(skipped);
  return j;
}

Json tool(const Tool& t) {
  Json j;
  j["file"] = t.file;
  j["number"] = t.number;
  j["diameter"] = optionalLength(t.diameter);
  j["source"] = t.source;
  j["fileDiameter"] = optionalLength(t.fileDiameter);
  j["holes"] = t.holes;
  j["slots"] = t.slots;
  j["plating"] = t.plating;
  return j;
}

Json placement(const Summary& s) {
  const placement::Placement& p = s.placement;
  Json j;
  j["mirrorX"] = p.mirrorX;
  j["mirrorY"] = p.mirrorY;
  j["turn"] = p.turn;
  j["zero"] = p.zero;
  j["shift"] = {{"x", length(s.shift.x)}, {"y", length(s.shift.y)}};
  j["grid"] = s.grid;
  return j;
}

Json extent(const board::Bounds& b) {
  if (b.empty) return nullptr;
  Json j;
  j["minX"] = length(b.minX);
  j["minY"] = length(b.minY);
  j["maxX"] = length(b.maxX);
  j["maxY"] = length(b.maxY);
  // Taken from the unrounded edges, so it can differ in the last digit from the written ones:
  // edges 0.00004 and 1.00006 are written 0.0 and 1.0001, their width 1.0.
  j["width"] = length(b.maxX - b.minX);
  j["height"] = length(b.maxY - b.minY);
  return j;
}

}  // namespace

std::string utf8Text(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size());
  for (const char c : cp437) {
    // char may be signed; byte 0x81 would then be negative and pass for ASCII in the comparison
    // below.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0x7F) {
      text += '?';
    } else if (byte < 0x80) {
      text += c;
    } else {
      text += host::cp437::utf8Of(byte);
    }
  }
  return text;
}

std::string summaryJson(const Summary& s) {
  Json j;
  j["version"] = version;
  Json files = Json::array();
  // The order must stay as it is, because each tool's "file" is an index into this array.
  for (const File& f : s.files) files.push_back(file(f));
  j["files"] = std::move(files);
  Json tools = Json::array();
  for (const Tool& t : s.tools) tools.push_back(tool(t));
  j["tools"] = std::move(tools);
  j["counts"] = {
      {"holes", s.holes}, {"slots", s.slots}, {"arcs", s.arcs}, {"skippedLines", s.skippedLines}};
  j["extent"] = extent(s.extent);
  j["placement"] = placement(s);
  Json checks = Json::array();
  for (const std::string& c : s.checks) checks.push_back(utf8Text(c));
  j["checks"] = std::move(checks);
  j["script"] = utf8Text(withoutAbsolutePath(s.script));
  j["status"] = s.status;
  // Every string is UTF-8 by now; a fault that slipped through is replaced, never thrown.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace app::summary
