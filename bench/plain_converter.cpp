// A plain line-by-line drill converter, the yardstick that bench/compare.sh measures traxomat
// against: std::getline for input, snprintf for every number, one std::ofstream for output.
// It writes the same script lines as traxomat for well-formed files (a header line, tool
// selections, X...Y... holes with an optional T on the line, M30/M50), without the console echo
// and without the field and rounding rules of the real converter.
//
// Usage: plain_converter RACK DRILL SCRIPT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Diameters in millimetres by tool number, from lines of the form "T<digits><sep><number>".
std::vector<float> readRack(std::istream& in) {
  std::vector<float> tools(2001, 0.0f);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != 'T') continue;
    char* end = nullptr;
    long n = std::strtol(line.c_str() + 1, &end, 10);
    if (n < 0 || n > 2000 || *end == '\0') continue;
    tools[n] = std::strtof(end + 1, nullptr);
  }
  return tools;
}

struct Scale {
  float diameter = 0.0f;
  float coordinate = 0.0f;
};

class Converter {
 public:
  Converter(const std::vector<float>& tools, std::ostream& out) : tools_(tools), out_(out) {}

  // Returns false when the line ends the drill data (M30 or M50).
  bool line(std::string& text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) return true;
    const char* rest = text.c_str() + 1;
    switch (text[0]) {
      case 'M': {
        long m = std::strtol(rest, nullptr, 10);
        return m != 30 && m != 50;
      }
      case 'T':
        emit("Change Dril %7.4f;\r\n", diameter(std::strtol(rest, nullptr, 10)));
        break;
      case '%':
        header(rest);
        break;
      case 'X':
        hole(rest);
        break;
      default:
        break;
    }
    return true;
  }

 private:
  float diameter(long tool) const {
    if (tool < 0 || tool > 2000) return 0.0f;
    return tools_[tool] * scale_.diameter;
  }

  void header(const std::string& rest) {
    const char* name = nullptr;
    const char* grid = nullptr;
    if (rest == "%1000") {
      name = "SM1000", grid = "mm", scale_ = {1.0f, 0.01f};
    } else if (rest == "%3000") {
      name = "SM3000", grid = "mm", scale_ = {1.0f, 1.0f};
    } else if (rest.empty()) {
      name = "EXCELLON", grid = "inch", scale_ = {0.03937008f, 0.001f};
    } else {
      return;
    }
    int n =
        std::snprintf(buffer_, sizeof buffer_, "Text '%s format\r\n\r\nGrid %s;\r\n", name, grid);
    out_.write(buffer_, n);
  }

  void hole(const char* rest) {
    char* end = nullptr;
    float x = std::strtof(rest, &end);
    const char* y = std::strchr(rest, 'Y');
    if (y == nullptr) return;
    if (const char* t = std::strchr(y, 'T'); t != nullptr)
      emit("CHANGE DRIL %8.4f;\r\n", diameter(std::strtol(t + 1, nullptr, 10)));
    float yValue = std::strtof(y + 1, nullptr);
    int n = std::snprintf(buffer_, sizeof buffer_, "Hole (%9.4f %9.4f);\r\n",
                          static_cast<double>(x * scale_.coordinate),
                          static_cast<double>(yValue * scale_.coordinate));
    out_.write(buffer_, n);
  }

  void emit(const char* format, float value) {
    int n = std::snprintf(buffer_, sizeof buffer_, format, static_cast<double>(value));
    out_.write(buffer_, n);
  }

  const std::vector<float>& tools_;
  std::ostream& out_;
  Scale scale_;
  char buffer_[128];
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: plain_converter RACK DRILL SCRIPT\n";
    return 2;
  }
  std::ifstream rackFile(argv[1], std::ios::binary);
  std::ifstream drillFile(argv[2], std::ios::binary);
  std::ofstream script(argv[3], std::ios::binary | std::ios::trunc);
  if (!rackFile || !drillFile || !script) {
    std::cerr << "plain_converter: cannot open the files\n";
    return 1;
  }
  std::vector<float> tools = readRack(rackFile);
  script << "Text 'converted with plain_converter\r\nText 'from " << argv[2] << "\r\n";
  Converter converter(tools, script);
  std::string line;
  while (std::getline(drillFile, line) && converter.line(line)) {
  }
  script << ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
  script.close();
  return script ? 0 : 1;
}
