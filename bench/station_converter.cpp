// A minimal converter of the drilling station's own Excellon form, the yardstick that
// bench/compare.sh measures the station's translation against: a header «%», coordinates as
// whole thousandths of an inch («X012345Y023456», a «T02» behind them changes the tool first),
// tools selected by «T01» with the rack's diameters in millimetres, «M30» at the end. It reads
// and writes in large blocks, scans each line once and lays every number out from its digits,
// and writes the same script bytes as traxomat for such a file (lines before the header and
// those it does not know it passes over, as the translation writes them: a tool before the
// header has the width 0, a comma ends a field). Anything else is beyond it.
//
// Usage: station_converter RACK DRILL SCRIPT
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

// "  12.3450": thousandths of an inch in the field of four integer positions and four
// decimals, from the digits. False for a number beyond this converter.
bool readField(const char*& p, char* field) {
  long value = 0;
  int count = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++count) value = value * 10 + (*p - '0');
  if (count == 0 || count > 7) return false;
  const long whole = value / 1000;
  const long thousandths = value % 1000;
  std::memcpy(field, "    .0000", 9);
  int at = 3;
  long rest = whole;
  do {
    field[at--] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && at >= 0);
  field[5] = static_cast<char>('0' + thousandths / 100);
  field[6] = static_cast<char>('0' + thousandths / 10 % 10);
  field[7] = static_cast<char>('0' + thousandths % 10);
  return true;
}

class Converter {
 public:
  Converter(const std::vector<float>& rack, Output& out) : rack_(rack), out_(out) {}

  // The line at `p`: where the reading of it stopped, or nullptr at M30.
  const char* line(const char* p) {
    switch (*p) {
      case 'X':
        return hole(p + 1);
      case 'T':
        change("Change Dril %7.4f;\r\n", std::atoi(p + 1));
        return p;
      case 'M':
        return std::strncmp(p, "M30", 3) == 0 ? nullptr : p;
      case '%':
        if (p[1] == '\r' || p[1] == '\n') {
          out_.text("Text 'EXCELLON format\r\n\r\nGrid inch;\r\n");
          factor_ = 0.03937008f;
        }
        return p;
      default: {
        // A comma ends a field: what follows it on the line is read as a line of its own.
        const char* comma = p;
        while (*comma != ',' && *comma != '\r' && *comma != '\n') ++comma;
        return *comma == ',' ? line(comma + 1) : p;
      }
    }
  }

 private:
  void change(const char* mask, int tool) {
    const float diameter = tool >= 0 && tool < static_cast<int>(rack_.size()) ? rack_[tool] : 0;
    char* out = out_.room();
    out += std::snprintf(out, 64, mask, static_cast<double>(diameter * factor_));
    out_.advance(out);
  }

  const char* hole(const char* p) {
    if (!readField(p, line_ + 6) || *p++ != 'Y' || !readField(p, line_ + 16)) {
      std::fprintf(stderr, "station_converter: a line beyond this converter\n");
      std::exit(1);
    }
    if (*p == 'T') change("CHANGE DRIL %8.4f;\r\n", std::atoi(p + 1));
    char* out = out_.room();
    std::memcpy(out, line_, 29);
    out_.advance(out + 29);
    return p;
  }

  const std::vector<float>& rack_;
  Output& out_;
  float factor_ = 0;
  char line_[30] = "Hole (   0.0000    0.0000);\r\n";
};

// «T01 0.80» lines: the diameter in millimetres by tool number.
std::vector<float> readRack(std::FILE* file) {
  std::vector<float> tools(10000, 0.0f);
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] != 'T') continue;
    char* end = nullptr;
    const long n = std::strtol(line + 1, &end, 10);
    if (n >= 0 && n < 10000 && *end != '\0') {
      tools[static_cast<std::size_t>(n)] = std::strtof(end + 1, nullptr);
    }
  }
  return tools;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: station_converter RACK DRILL SCRIPT\n");
    return 2;
  }
  std::FILE* rackFile = std::fopen(argv[1], "rb");
  std::FILE* drill = std::fopen(argv[2], "rb");
  std::FILE* script = std::fopen(argv[3], "wb");
  if (rackFile == nullptr || drill == nullptr || script == nullptr) {
    std::fprintf(stderr, "station_converter: cannot open the files\n");
    return 1;
  }
  const std::vector<float> rack = readRack(rackFile);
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
