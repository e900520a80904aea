// Conditions that fault injection only imitates, made for real: a full tmpfs, a tmpfs without
// free inodes, a read-only bind mount, a file another user may not read, a loop of symbolic
// links. The mounts need root and a mount namespace of their own, so each condition runs in a
// child process that first leaves the parent's mounts (unshare, private propagation); nothing
// it mounts is seen outside. A condition that cannot be made is skipped with its reason, and
// every run prints what it checked.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/posix/posix_file_system.h"
#include "tests/support/channel_bytes.h"
#include "tests/support/channel_rig.h"
#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "tests/support/faulty_syscalls.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "textio/channels.h"
#include "textio/error.h"
#include "textio/input_source.h"

namespace {

namespace fs = std::filesystem;
using support::errorOf;
using support::pattern;
using support::readFile;
using textio::ChannelMode;
using textio::Text;

// Report::skip ends the child with this status and runInChild turns it into a GoogleTest skip. It
// must differ from 0 (all checks held), 1 (a check failed) and 2 (the report could not be
// written).
constexpr int SkipStatus = 77;
// Covers everything the child does, not each report line. The timeout message in runInChild spells
// out 20 s, so the two change together.
constexpr auto ChildDeadline = std::chrono::seconds(20);

// What a child reports, one line per finding, through a pipe to the parent.
class Report {
 public:
  explicit Report(int fd) : fd_(fd) {}
  // A failed check is remembered but does not stop the child, so later checks still report.
  // GoogleTest assertions would not serve here: after the fork they would record failures only in
  // the child's copy of the test program.
  void checked(bool ok, const std::string& what) {
    line((ok ? "checked: " : "FAILED: ") + what);
    failed_ = failed_ || !ok;
  }
  // The skip status replaces any failure noted earlier, so conditions skip only during their
  // setup, before the first check. _exit runs no destructors, which keeps the child's copy of the
  // TempDir from deleting the directory while the parent still owns it.
  [[noreturn]] void skip(const std::string& reason) {
    line("skipped: " + reason);
    _exit(SkipStatus);
  }
  bool failed() const { return failed_; }

 private:
  // Written straight to the pipe without a buffer, so lines already reported reach the parent even
  // if the child is killed later.
  void line(const std::string& text) {
    const std::string out = text + "\n";
    if (::write(fd_, out.data(), out.size()) < 0) _exit(2);
  }
  int fd_;
  bool failed_ = false;
};

// The channels on the real file system, recording their calls.
struct RecordedCalls {
  support::FaultySyscalls calls;
};
// Base classes are constructed in the order listed, so `calls` already exists when ChannelRig's
// constructor receives it, and it is destroyed after the rig. As a member of Channels it would be
// constructed too late.
struct Channels : RecordedCalls, support::ChannelRig<host::PosixFileSystem> {
  Channels() : ChannelRig({}, calls) {}
};

// Leaves the parent's mounts: what the child mounts from here on is its own.
void isolate(Report& report) {
  if (unshare(CLONE_NEWNS) != 0) report.skip(std::string("unshare -m: ") + std::strerror(errno));
  // Must follow unshare, or it would change the propagation of the parent's own mounts. A new
  // namespace keeps shared mounts shared, so without this step a tmpfs mounted here could still
  // appear outside.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    report.skip(std::string("private mount propagation: ") + std::strerror(errno));
  }
}

// Call isolate first. Nothing unmounts the tmpfs: it goes away with the child's namespace, which
// leaves the parent an ordinary directory to remove.
void mountTmpfs(Report& report, const fs::path& where, const char* options) {
  fs::create_directories(where);
  if (mount("tmpfs", where.c_str(), "tmpfs", 0, options) != 0) {
    report.skip(std::string("mount tmpfs ") + options + ": " + std::strerror(errno));
  }
}

// Runs `condition` in a child with a fresh directory (removed afterwards), reads its report
// until it ends or the deadline passes, then collects its status. The directory is made in /tmp,
// which every user may search, so that a child that becomes another user still reaches it.
void runInChild(const char* rootNeededFor,
                const std::function<void(Report&, const fs::path&)>& condition) {
  // GTEST_SKIP returns from this function only, not from the calling test, so a test should have
  // nothing after its call of runInChild.
  if (geteuid() != 0) {
    GTEST_SKIP() << "skipped: needs root for " << rootNeededFor << " (running as uid " << geteuid()
                 << ")";
  }
  const support::TempDir directory("traxreal.", "/tmp");
  const fs::path& root = directory.path();
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Empties the stdio buffers before the fork, so the child does not inherit pending output that
  // could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  // The child leaves through _exit; returning from here would run the rest of the test program a
  // second time.
  if (child == 0) {
    ::close(pipeFds[0]);
    Report report(pipeFds[1]);
    try {
      // The condition is free to change mounts, working directory and user, because these belong
      // to the child process alone.
      condition(report, root);
    } catch (const std::exception& error) {
      report.checked(false, std::string("exception: ") + error.what());
    } catch (const textio::RuntimeError& error) {
      report.checked(false, "unexpected failure " + std::to_string(error.code()));
    }
    _exit(report.failed() ? 1 : 0);
  }
  ::close(pipeFds[1]);
  // The parent has just closed its own writing end. While that stayed open, read would never
  // report the end of the pipe and each run would last until the deadline.
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + ChildDeadline;
  bool timedOut = false;
  for (;;) {
    // Recomputed on each pass, so a child that keeps reporting cannot extend its time: after 15 s
    // of reports, poll waits at most 5000 ms more.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) == 0) {
      timedOut = true;
      break;
    }
    char buffer[512];
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    // When the child ends, poll wakes on the hang-up and read returns 0. A read error also ends
    // the loop, and the exit status then decides the result.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  // Comes before waitpid, which would otherwise wait without limit for a child that hangs.
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("%s", output.c_str());
  // Tested before the exit status, since a child killed at the deadline would otherwise be
  // reported only as ended by a signal.
  ASSERT_FALSE(timedOut) << "the condition did not finish within 20 s:\n" << output;
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == SkipStatus) GTEST_SKIP() << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // Catches a condition that returns without checking anything, which would otherwise pass with
  // status 0.
  EXPECT_NE(output.find("checked: "), std::string::npos) << "nothing was checked";
}

// Written in place (a script with a second name) the bytes before the full disk stay; a script
// written whole keeps its old contents, and no temporary is left.
TEST(RealConditions, AFullTmpfsGives61AndKeepsWhatWasWritten) {
  runInChild("a mount namespace", [](Report& report, const fs::path& root) {
    isolate(report);
    mountTmpfs(report, root / "full", "size=64k");
    fs::current_path(root / "full");
    for (const bool inPlace : {true, false}) {
      const std::string how = inPlace ? " (in place)" : " (whole)";
      std::ofstream("SCRIPT.SCR") << "old";
      if (inPlace) fs::create_hard_link("SCRIPT.SCR", "LINK.SCR");
      Channels channels;
      report.checked(channels.open("script.scr", 2, ChannelMode::Write) == 0,
                     "a script opens on a 64 KiB tmpfs" + how);
      // Two blocks: the first is written out when the second begins.
      const std::string bytes = pattern(2 * textio::FileBlockSize);
      const int failure = errorOf([&] {
        textio::OutputSink& sink = channels.table.selectOutputChannel(2);
        for (char c : bytes) sink.writeChar(static_cast<std::uint8_t>(c));
      });
      report.checked(failure == 61, "writing two blocks into it gives 61 (got " +
                                        std::to_string(failure) + ")" + how);
      report.checked(!channels.table.isOpen(2), "after 61 the channel is not open" + how);
      const std::string kept = readFile("SCRIPT.SCR");
      if (inPlace) {
        report.checked(
            !kept.empty() && bytes.compare(0, kept.size(), kept) == 0,
            "the " + std::to_string(kept.size()) + " bytes written before stay, in order");
      } else {
        report.checked(kept == "old", "the old script stays as it was");
      }
      report.checked(errorOf([&] { channels.table.closeChannels({2}); }) == 0,
                     "a later close of the channel does nothing" + how);
      fs::remove("LINK.SCR");
      fs::remove("SCRIPT.SCR");
      report.checked(fs::is_empty("."), "no temporary is left" + how);
    }
  });
}

TEST(RealConditions, ATmpfsWithoutFreeInodesGives67) {
  runInChild("a mount namespace", [](Report& report, const fs::path& root) {
    isolate(report);
    // The root directory takes one inode and EXISTING.SCR the second, so filler0 takes the third
    // and creating filler1 fails. The loop stops at the first failure and does not rely on that
    // count.
    mountTmpfs(report, root / "inodes", "nr_inodes=3");
    fs::current_path(root / "inodes");
    std::ofstream("EXISTING.SCR") << "old";
    for (int i = 0; i < 10; ++i) {
      const int fd = ::open(("filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
      if (fd < 0) break;
      ::close(fd);
    }
    Channels channels;
    const int failure = channels.open("new.scr", 2, ChannelMode::Write);
    // The system reports the same ENOSPC here as for a full disk, so the code must tell a failed
    // creation (67) from a failed write (61).
    report.checked(failure == 67, "creating a file without a free inode gives 67 (got " +
                                      std::to_string(failure) + ")");
    report.checked(!fs::exists("NEW.SCR"), "nothing is left of the new file");
    // No inode is left for a temporary either, so opening an existing script must not depend on
    // creating one.
    report.checked(channels.open("existing.scr", 2, ChannelMode::Write) == 0,
                   "an existing file still opens for writing");
    channels.table.closeAllChannels();
  });
}

TEST(RealConditions, AReadOnlyBindMountGives70) {
  runInChild("a mount namespace", [](Report& report, const fs::path& root) {
    isolate(report);
    mountTmpfs(report, root / "rw", "size=64k");
    std::ofstream(root / "rw" / "BOARD.SCR") << "old script";
    fs::create_directory(root / "ro");
    // Two calls are needed because Linux ignores the read-only flag while making a bind mount;
    // only the remount applies it. The mount is used instead of permission bits because the child
    // stays root, whom those bits would not stop.
    if (mount((root / "rw").c_str(), (root / "ro").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, (root / "ro").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      report.skip(std::string("read-only bind mount: ") + std::strerror(errno));
    }
    fs::current_path(root / "ro");
    Channels channels;
    int failure = channels.open("board.scr", 2, ChannelMode::Write);
    report.checked(failure == 70,
                   "writing an existing file there gives 70 (got " + std::to_string(failure) + ")");
    failure = channels.open("new.scr", 2, ChannelMode::Write);
    report.checked(failure == 70,
                   "creating a file there gives 70 (got " + std::to_string(failure) + ")");
    // Counts the calls of both failed opens together; trying again and again after the refusal
    // would exceed the limit.
    report.checked(channels.calls.total() < 40,
                   "without retrying: " + std::to_string(channels.calls.total()) + " calls");
    report.checked(readFile("BOARD.SCR") == "old script", "the file keeps its contents");
    report.checked(channels.open("board.scr", 1, ChannelMode::Read) == 0,
                   "the file still opens for reading");
    channels.table.closeAllChannels();
  });
}

TEST(RealConditions, AFileAnotherUserMayNotReadGives75) {
  runInChild("becoming another user", [](Report& report, const fs::path& root) {
    // Other users may pass through the directory but not list or change it, so the failures below
    // come from the file and the inner folder, not from reaching them.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::ofstream(root / "SECRET.DRL") << "T01 0.8";
    fs::permissions(root / "SECRET.DRL", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(root / "closed");
    fs::permissions(root / "closed", fs::perms::owner_all);
    fs::current_path(root);
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      report.skip(std::string("becoming user 65534: ") + std::strerror(errno));
    }
    Channels channels;
    int failure = channels.open("secret.drl", 1, ChannelMode::Read);
    report.checked(failure == 75,
                   "reading a file of another user gives 75 (got " + std::to_string(failure) + ")");
    failure = channels.open("secret.drl", 1, ChannelMode::Write);
    report.checked(failure == 75, "writing it gives 75 (got " + std::to_string(failure) + ")");
    // No x.drl exists in the folder, but the refused search comes before that can be known, so the
    // result is 75 and not a missing file.
    failure = channels.open("closed\\x.drl", 1, ChannelMode::Read);
    report.checked(failure == 75, "a directory that may not be searched gives 75 (got " +
                                      std::to_string(failure) + ")");
  });
}

// A script in a folder the user may not write has no room for a temporary beside it, and one
// of another user in a sticky folder (/tmp) may not be replaced: both are written in place, as
// before.
TEST(RealConditions, AScriptThatCannotBeReplacedIsWrittenInPlace) {
  runInChild("becoming another user", [](Report& report, const fs::path& root) {
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(root / "closed");
    // Unlike the folder in the previous test, this one is readable by others, because the check at
    // the end lists its entries as the new user.
    fs::permissions(root / "closed", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    std::ofstream(root / "closed" / "BOARD.SCR") << "old";
    fs::create_directory(root / "sticky");
    fs::permissions(root / "sticky", fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(root / "sticky" / "BOARD.SCR") << "old";
    // Everyone may write the file itself, while the sticky bit lets only an owner rename over it.
    // It stays root's, and only the script in "closed" is handed to the new user below.
    fs::permissions(root / "sticky" / "BOARD.SCR", static_cast<fs::perms>(0666));
    if (chown((root / "closed" / "BOARD.SCR").c_str(), 65534, 65534) != 0) {
      report.skip(std::string("chown: ") + std::strerror(errno));
    }
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      report.skip(std::string("becoming user 65534: ") + std::strerror(errno));
    }
    for (const char* folder : {"closed", "sticky"}) {
      fs::current_path(root / folder);
      const std::string where = std::string(" (") + folder + ")";
      Channels channels;
      report.checked(channels.open("board.scr", 2, ChannelMode::Write) == 0,
                     "the script opens for writing" + where);
      // The close is inside the measured part, so an error that appears only when the script is
      // finished counts too.
      const int failure = errorOf([&] {
        textio::OutputSink& sink = channels.table.selectOutputChannel(2);
        for (char c : std::string_view("new")) sink.writeChar(static_cast<std::uint8_t>(c));
        channels.table.closeChannels({2});
      });
      report.checked(failure == 0,
                     "it is written and closed (got " + std::to_string(failure) + ")" + where);
      report.checked(readFile("BOARD.SCR") == "new", "the script holds what was written" + where);
      report.checked(std::distance(fs::directory_iterator("."), fs::directory_iterator()) == 1,
                     "nothing else is in the folder" + where);
    }
  });
}

// Needs neither root nor a namespace.
TEST(RealConditions, ALoopOfSymbolicLinksGives64) {
  const support::TempDir root("traxloop.");
  // Each link names the other relative to its own folder, so following either never reaches a file
  // and the system gives up with ELOOP.
  fs::create_symlink("b", root / "a");
  fs::create_symlink("a", root / "b");
  {
    // This test runs in the test program itself, so the change of directory is tied to a scope
    // that ends before the temporary directory is removed.
    const support::WorkingDirectory inside(root.path());
    Channels channels;
    EXPECT_EQ(channels.open("a", 1, ChannelMode::Read), 64);
    // Only a lower-case "a" exists, so the other spelling must lead to the same loop instead of
    // creating a new file "A".
    EXPECT_EQ(channels.open("A", 1, ChannelMode::Write), 64);
    // Here the loop stands in the middle of the path, as a folder, rather than at its end.
    EXPECT_EQ(channels.open("a\\x.drl", 1, ChannelMode::Read), 64);
  }
  std::printf("checked: a loop of symbolic links gives 64 for reading, writing and a path\n");
}

}  // namespace
