// The program as the first process of a PID namespace (a container): every such run has the same
// process id, so the temporaries of two runs, and those that a killed run left, share their
// names. Where this machine lets the test make a namespace (unshare as root), none of that may
// stop a script or make it be written in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The program in a PID namespace of its own, where it is process 1.
std::vector<std::string> inNamespace(std::vector<std::string> args) {
  std::vector<std::string> argv{"unshare", "--pid", "--fork", TRAX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

bool namespacesAllowed() {
  const RunResult probe = runCommand({"unshare", "--pid", "--fork", "true"});
  return probe.exitCode == 0;
}

std::vector<std::string> temporariesIn(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

// A run killed while it wrote left its temporaries under process id 1; two later runs, each
// process 1 of its namespace, convert the same board at once: each script is whole, and the
// leftovers stay as they were.
TEST(PidNamespace, RunsWithOneProcessIdNeverBlockEachOther) {
  if (!namespacesAllowed()) GTEST_SKIP() << "no PID namespace may be made here";
  TempDir dir;
  dir.copyExamples();
  std::vector<std::string> left;
  for (int n = 1; n <= 20; ++n) {
    left.push_back(".BOARD.SCR.1." + std::to_string(n) + ".tmp");
    writeFile(dir / left.back(), "left by a killed run");
  }
  fs::remove(dir / "BOARD.SCR");
  for (const bool existed : {false, true}) {
    ChildProcess first(dir.path(), inNamespace({"r-rack.drl", "d-board.drl"}), {"LC_ALL=C"});
    ChildProcess second(dir.path(), inNamespace({"r-rack.drl", "d-board.drl"}), {"LC_ALL=C"});
    first.closeInput();
    second.closeInput();
    const RunResult one = first.finish();
    const RunResult two = second.finish();
    EXPECT_EQ(one.describe(), "exit 0") << existed << one.out;
    EXPECT_EQ(two.describe(), "exit 0") << existed << two.out;
    EXPECT_EQ(one.out, golden("BOARD.TXT"));
    EXPECT_EQ(readFile(dir / "BOARD.SCR"), golden("BOARD.SCR")) << existed;
    EXPECT_EQ(temporariesIn(dir.path()).size(), left.size()) << "a temporary was left";
    for (const std::string& name : left) {
      EXPECT_EQ(readFile(dir / name), "left by a killed run") << name;
    }
  }
}

}  // namespace
}  // namespace e2e
