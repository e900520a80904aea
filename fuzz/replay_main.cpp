// Runs every saved input of a fuzz target once, so the corpus is an ordinary test under any
// compiler. Usage: replay_<target> DIR_OR_FILE...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void runOne(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file arrives with size 0, so the target must test the size before it reads any byte.
  // The result is ignored: a fault shows only as a crash, an abort or an escaping exception, which
  // ends the whole run.
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path root(argv[i]);
    if (std::filesystem::is_directory(root)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
          runOne(entry.path());
          ++count;
        }
      }
    } else if (std::filesystem::exists(root)) {
      runOne(root);
      ++count;
    }
  }
  std::printf("replayed %d saved inputs\n", count);
  // A directory without files thus fails the test instead of passing with nothing run.
  if (count == 0) {
    std::printf("no saved inputs found: nothing was checked\n");
    return 1;
  }
  return 0;
}
