// The modern reading through the built program under a limit of its address space set here: a
// drill file of many megabytes of zero bytes is read to its end, and /dev/zero is read without
// growing until a signal from outside ends the program.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The address sanitizer reserves far more address space than any limit could allow.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressLimitUsable = false;
#else
constexpr bool AddressLimitUsable = true;
#endif

// Far above what the program needs, far below the drill file read.
constexpr int AddressLimitKiB = 96 * 1024;
constexpr std::uintmax_t ZeroFileBytes = 256ull * 1024 * 1024;

// The program with `args` in `sh -c`, under the address limit where it can be set.
std::vector<std::string> limitedRun(const std::string& args) {
  std::string script = "exec '" TRAX_BINARY "' " + args;
  if (AddressLimitUsable) script = "ulimit -v " + std::to_string(AddressLimitKiB) + " && " + script;
  return {"/bin/sh", "-c", script};
}

// A line of /proc/<pid>/status, such as "VmRSS:     3600 kB", as its number; -1 without it.
long statusValue(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Lets the child run for `ms`, taking what it writes.
void letRun(ChildProcess& child, std::chrono::milliseconds ms) {
  child.waitForOutput("\x01 never written \x01", ms);
}

TEST(ReadingMemoryProcess, ManyMegabytesOfZeroBytesAreReadToTheirEnd) {
  TempDir dir;
  writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\n");
  { std::ofstream(dir.path() / "ZERO.DRL").put('\0'); }
  fs::resize_file(dir.path() / "ZERO.DRL", ZeroFileBytes);
  ChildProcess child(dir.path(), limitedRun("f-auto r-rack.drl d-zero.drl"), {"LC_ALL=C"});
  child.closeInput();
  const RunResult run = child.finish();
  // One line that is not read: what it held is not known, and the script needs a look.
  EXPECT_EQ(run.describe(), "exit 2") << run.out << run.err;
  EXPECT_NE(run.out.find("Lines longer than 1024 bytes are not read"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("0 holes, 0 slots, 1 line skipped"), std::string::npos) << run.out;
}

TEST(ReadingMemoryProcess, DevZeroIsReadWithoutGrowingUntilATermSignal) {
  TempDir dir;
  writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\n");
  fs::create_symlink("/dev/zero", dir.path() / "ZERO.DRL");
  ChildProcess child(dir.path(), limitedRun("f-auto r-rack.drl d-zero.drl"), {"LC_ALL=C"});
  child.closeInput();
  ASSERT_TRUE(child.waitForOutput("D-ZERO.DRL", RunLimit)) << child.output();
  letRun(child, std::chrono::milliseconds(300));
  const long first = statusValue(child.pid(), "VmRSS");
  letRun(child, std::chrono::milliseconds(1500));
  const long later = statusValue(child.pid(), "VmRSS");
  ASSERT_GT(first, 0) << "the program ended by itself:\n" << child.output();
  EXPECT_LT(later - first, 512) << first << " KiB, then " << later << " KiB";

  child.sendSignal(SIGTERM);
  const RunResult run = child.finish(std::chrono::seconds(5));
  EXPECT_EQ(run.describe(), "signal 15") << run.out;
  EXPECT_NE(run.out.find("*Unterbrochen*"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace e2e
