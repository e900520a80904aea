// A minimal converter of today's commonest drill file, the yardstick that bench/compare.sh
// measures the modern reading (F-AUTO) against: a metric file with decimal points
// («X12.35Y6.78», an axis left out keeps its value), tools selected by «T01», the rack's
// diameters. It reads and writes in large blocks, scans each line once and lays every number
// out from the digits it was read with, and writes the same script bytes as traxomat for such a
// file. Anything else (inch, slots, repeats, incremental values, signs, more than four decimals)
// is beyond it.
//
// Usage: modern_converter RACK DRILL SCRIPT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Block = 256 * 1024;

class Output {
 public:
  explicit Output(std::FILE* file) : file_(file), buffer_(Block + 256) {}
  // Room for a line of up to 256 bytes.
  char* room() {
    if (used_ >= Block) flush();
    return buffer_.data() + used_;
  }
  void advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void text(const std::string& bytes) {
    flush();
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
  }
  void flush() {
    if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, file_);
    used_ = 0;
  }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// The field of a coordinate as the script shows it, "  12.3500", from the number's digits: the
// integer digits right-aligned in four positions, the decimals padded with zeros. False for a
// number beyond this converter.
bool readField(const char*& p, char* field) {
  const char* const integers = p;
  while (*p >= '0' && *p <= '9') ++p;
  const std::size_t whole = static_cast<std::size_t>(p - integers);
  const char* decimals = p;
  std::size_t places = 0;
  if (*p == '.') {
    decimals = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    places = static_cast<std::size_t>(p - decimals);
  }
  if (whole > 4 || places > 4 || whole + places == 0) return false;
  std::memcpy(field, "    .0000", 9);
  if (whole == 0) field[3] = '0';
  std::memcpy(field + 4 - whole, integers, whole);
  std::memcpy(field + 5, decimals, places);
  return true;
}

class Converter {
 public:
  Converter(const std::vector<double>& rack, Output& out) : rack_(rack), out_(out) {}

  // The line at `p`: where the reading of it stopped, or nullptr at M30.
  const char* line(const char* p) {
    switch (*p) {
      case 'X':
      case 'Y':
        return header_ ? p : hole(p);
      case 'T':
        if (!header_) select(std::atoi(p + 1));
        return p;
      case 'M':
        if (std::strncmp(p, "M48", 3) == 0) header_ = true;
        return std::strncmp(p, "M30", 3) == 0 ? nullptr : p;
      case '%':
        header_ = false;
        return p;
      default:
        return p;
    }
  }

 private:
  void select(int tool) {
    if (!started_) out_.text("Text 'EXCELLON format\r\n\r\nGrid mm;\r\n");
    started_ = true;
    const double diameter = tool >= 0 && tool < static_cast<int>(rack_.size()) ? rack_[tool] : 0;
    char* out = out_.room();
    out += std::snprintf(out, 64, "Change Dril %7.4f;\r\n",
                         static_cast<double>(static_cast<float>(diameter)));
    out_.advance(out);
  }

  // An axis left out keeps its field.
  const char* hole(const char* p) {
    while (*p == 'X' || *p == 'Y') {
      const char axis = *p++;
      if (!readField(p, axis == 'X' ? line_ + 6 : line_ + 16)) {
        std::fprintf(stderr, "modern_converter: a number beyond this converter\n");
        std::exit(1);
      }
    }
    char* out = out_.room();
    std::memcpy(out, line_, 29);
    out_.advance(out + 29);
    return p;
  }

  const std::vector<double>& rack_;
  Output& out_;
  bool header_ = false;
  bool started_ = false;
  char line_[30] = "Hole (   0.0000    0.0000);\r\n";
};

// «T01 0.80» lines: the diameter in millimetres by tool number.
std::vector<double> readRack(std::FILE* file) {
  std::vector<double> tools(10000, 0.0);
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] != 'T') continue;
    char* end = nullptr;
    const long n = std::strtol(line + 1, &end, 10);
    if (n >= 0 && n < 10000 && *end != '\0')
      tools[static_cast<std::size_t>(n)] = std::atof(end + 1);
  }
  return tools;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: modern_converter RACK DRILL SCRIPT\n");
    return 2;
  }
  std::FILE* rackFile = std::fopen(argv[1], "rb");
  std::FILE* drill = std::fopen(argv[2], "rb");
  std::FILE* script = std::fopen(argv[3], "wb");
  if (rackFile == nullptr || drill == nullptr || script == nullptr) {
    std::fprintf(stderr, "modern_converter: cannot open the files\n");
    return 1;
  }
  const std::vector<double> rack = readRack(rackFile);
  std::fclose(rackFile);
  std::setvbuf(drill, nullptr, _IONBF, 0);
  std::setvbuf(script, nullptr, _IONBF, 0);
  Output out(script);
  out.text(std::string("Text 'This Script file is converted with TRAXOMAT:EXE Version 1.0.1 (c) "
                       "TRAXOMAT developers\r\nText 'from ") +
           argv[2] + "\r\n");
  Converter converter(rack, out);
  // The blocks read, behind what is left of the one before. A line is read only where a whole
  // one lies before the end (none of such a file is longer than 1024 bytes), and a LF stands
  // behind the last byte, so that every scan stops.
  std::vector<char> input(Block + 2048);
  std::size_t kept = 0;
  bool more = true;
  const char* p = input.data();
  while (more && p != nullptr) {
    const std::size_t got = std::fread(input.data() + kept, 1, Block, drill);
    more = got == Block;
    const char* const end = input.data() + kept + got;
    input[kept + got] = '\n';
    const char* const limit = more ? end - 1024 : end;
    p = input.data();
    while (p < limit) {
      p = converter.line(p);
      if (p == nullptr) break;
      while (*p != '\n') ++p;
      ++p;
    }
    if (p == nullptr) break;
    kept = static_cast<std::size_t>(end - p);
    std::memmove(input.data(), p, kept);
  }
  out.text(";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
  std::fclose(drill);
  return std::fclose(script) == 0 ? 0 : 1;
}
