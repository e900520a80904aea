// The built program with pipes for standard input and output: the console is a byte stream, the
// answers come from standard input. Each test runs in a fresh directory holding a copy of
// examples/.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/process_runner.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The stream carries plain text: CR LF line ends only, no escape sequence, nothing on stderr.
void expectPlainStream(const RunResult& run) {
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "escape sequence in the stream";
  for (size_t i = 0; i < run.out.size(); ++i) {
    if (run.out[i] == '\r') {
      EXPECT_TRUE(i + 1 < run.out.size() && run.out[i + 1] == '\n') << "CR without LF at " << i;
    } else if (run.out[i] == '\n') {
      EXPECT_TRUE(i > 0 && run.out[i - 1] == '\r') << "LF without CR at " << i;
    }
  }
  EXPECT_EQ(run.err, "");
}

std::vector<fs::path> scriptsIn(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".SCR") found.push_back(entry.path().filename());
  return found;
}

struct ExampleCase {
  const char* drillOption;
  const char* transcript;  // golden console output
  const char* script;      // the script's name, also its golden file
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
  *os << c.drillOption;
}

class ConversionFromOptions : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ConversionFromOptions, WritesTheScriptAndTheTranscriptByteForByte) {
  const ExampleCase& c = GetParam();
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomat(dir.path(), {"r-rack.drl", c.drillOption});
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.out, golden(c.transcript));
  EXPECT_EQ(readFile(dir / c.script), golden(c.script));
  expectPlainStream(run);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ConversionFromOptions,
    ::testing::Values(ExampleCase{"d-board.drl", "BOARD.TXT", "BOARD.SCR"},
                      ExampleCase{"d-sm1000.drl", "SM1000.TXT", "SM100DRL.SCR"},
                      ExampleCase{"d-sm3000.drl", "SM3000.TXT", "SM300DRL.SCR"}));

// Both names answered on standard input, with LF or with CR LF after each answer. A typed name
// keeps its case on the console and in the script's header; the new file gets the upper-case
// name.
TEST(ConversionFromPipedAnswers, AnswersBothPromptsWithEitherLineEnd) {
  for (const char* answers : {"rack.drl\nboard.drl\n", "rack.drl\r\nboard.drl\r\n"}) {
    SCOPED_TRACE(answers);
    TempDir dir;
    dir.copyExamples();
    RunResult run = runTraxomat(dir.path(), {}, answers);
    ASSERT_EQ(run.describe(), "exit 0") << run.out;
    EXPECT_EQ(run.out, golden("PIPED.TXT"));
    EXPECT_EQ(readFile(dir / "BOARD.SCR"),
              replaceOnce(golden("BOARD.SCR"), "from BOARD.DRL", "from board.drl"));
    EXPECT_EQ(scriptsIn(dir.path()), std::vector<fs::path>{"BOARD.SCR"});
    expectPlainStream(run);
  }
}

// Files written on a POSIX host end their lines with LF alone; they convert like the CR LF
// originals.
TEST(ConversionFromOptions, FilesWithBareLfLineEndsConvertLikeTheirCrLfTwins) {
  TempDir dir;
  for (const char* name : {"RACK.DRL", "BOARD.DRL"})
    writeFile(dir / name, toLf(readFile(fs::path(TRAX_SOURCE_DIR) / "examples" / name)));
  RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-board.drl"});
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.out, golden("BOARD.TXT"));
  EXPECT_EQ(readFile(dir / "BOARD.SCR"), golden("BOARD.SCR"));
}

// The script lands beside the drill file, whichever separator the drill name uses; the
// directory is found whatever its case.
TEST(ConversionFromOptions, ScriptIsWrittenIntoTheDrillFilesDirectory) {
  for (const char* separator : {"/", "\\"}) {
    SCOPED_TRACE(separator);
    TempDir dir;
    dir.copyExamples();
    fs::create_directory(dir / "sub");
    fs::rename(dir / "SM1000.DRL", dir / "sub" / "SM1000.DRL");
    std::string drill = std::string("SUB") + separator + "SM1000.DRL";
    RunResult run =
        runTraxomat(dir.path(), {"r-rack.drl", "d-sub" + std::string(separator) + "sm1000.drl"});
    ASSERT_EQ(run.describe(), "exit 0") << run.out;
    std::string script = std::string("SUB") + separator + "SM100DRL.SCR";
    EXPECT_TRUE(run.out.ends_with(closingLines(script))) << run.out;
    EXPECT_EQ(readFile(dir / "sub" / "SM100DRL.SCR"),
              replaceOnce(golden("SM100DRL.SCR"), "from SM1000.DRL", "from " + drill));
    EXPECT_EQ(scriptsIn(dir.path()), std::vector<fs::path>{});
  }
}

// A missing rack file named by an option: the report, then both names are asked for; the end
// of standard input at that prompt ends the program.
TEST(FailureEnd, MissingRackOptionThenEndOfInput) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomat(dir.path(), {"r-missing.drl", "d-board.drl"});
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_EQ(run.out, startLines("R-MISSING.DRL D-BOARD.DRL") +
                         crlf({"", " 53 File not found MISSING.DRL", " ", RackHint}) + RackPrompt +
                         crlf({"", " 62 Input past end ", "Progamm End"}));
  EXPECT_EQ(scriptsIn(dir.path()), std::vector<fs::path>{});
  expectPlainStream(run);
}

// An X line without Y (also when a comma cuts the line short) ends the program; the script is
// not written: an older one stays byte for byte, and no temporary is left.
TEST(FailureEnd, XLineWithoutYEndsTheProgramAndKeepsTheOldScript) {
  for (const bool old : {false, true}) {
    for (const char* badLine : {"X2000", "X1,Y2"}) {
      SCOPED_TRACE(badLine);
      TempDir dir;
      dir.copyExamples();
      writeFile(dir / "NOY.DRL",
                crlf({"%", "T01", "X001000Y001000", badLine, "X003000Y003000", "M30"}));
      if (old) writeFile(dir / "NOY.SCR", OldScript);
      RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-noy.drl"});
      EXPECT_EQ(run.describe(), "exit 1");
      EXPECT_EQ(run.out, startLines("R-RACK.DRL D-NOY.DRL") +
                             crlf({"EXCELLON Format", "", " 5 Illegal function call *** NOY.SCR",
                                   "Progamm End"}));
      EXPECT_EQ(fs::exists(dir / "NOY.SCR"), old);
      if (old) {
        EXPECT_EQ(readFile(dir / "NOY.SCR"), OldScript);
      }
      EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
      expectPlainStream(run);
    }
  }
}

// "R-" as the last option without a blank after it.
TEST(FailureEnd, RackOptionWithoutTrailingBlankIsAnInvalidParameter) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomat(dir.path(), {"r-rack.drl"});
  EXPECT_EQ(run.describe(), "exit 1");
  EXPECT_EQ(run.out, startLines("R-RACK.DRL") + crlf({"Ung\x81ltige Parameter"}));
  expectPlainStream(run);
}

// Trace mode: the positions line, every rack entry, the header, the tool changes and a pause
// after every hole, answered here by empty lines.
TEST(TraceMode, ShowsPositionsAndPausesAfterEveryHole) {
  TempDir dir;
  writeFile(dir / "A.DRL", crlf({"T01 0.80"}));
  writeFile(dir / "B.DRL", crlf({"%", "T01", "X001000Y002000", "X001500Y002000T01", "M30"}));
  RunResult run = runTraxomat(dir.path(), {"t-#", "r-a.drl", "d-b.drl"}, "\n\n");
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  std::string zone(11, ' ');
  EXPECT_EQ(run.out, startLines("T-# R-A.DRL D-B.DRL") +
                         crlf({" 5 " + zone + " 4 " + zone + " 13 ", "T=01 = .8 ", "><rest",
                               "EXCELLON Format", "EXCELLON", "Drill T 1= 0.0315", "? ",
                               "Tool =  1", "CHANGE DRIL   0.0315;", "? "}) +
                         closingLines("B.SCR"));
  EXPECT_EQ(readFile(dir / "B.SCR"),
            crlf({ScriptHeader, "Text 'from B.DRL", "Text 'EXCELLON format", "", "Grid inch;",
                  "Change Dril  0.0315;", "Hole (   1.0000    2.0000);", "CHANGE DRIL   0.0315;",
                  "Hole (   1.5000    2.0000);", ";", "SET UNDO_LOG ON;", "WINDOW FIT;"}));
  expectPlainStream(run);
}

// Ctrl+C typed into an answer, and SIGINT from outside while a prompt waits (the stand-in for
// Ctrl+Break), both end the program as an interruption: by SIGINT, so that a calling shell sees
// it.
TEST(Interruption, CtrlCInTheAnswerEndsBySigint) {
  TempDir dir;
  dir.copyExamples();
  RunResult run = runTraxomat(dir.path(), {}, "rack\x03");
  EXPECT_EQ(run.describe(), "signal 2");
  size_t prompt = run.out.find(RackPrompt);
  ASSERT_NE(prompt, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("*Unterbrochen*", prompt), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Progamm End"), std::string::npos) << run.out;
  EXPECT_EQ(scriptsIn(dir.path()), std::vector<fs::path>{});
  expectPlainStream(run);
}

TEST(Interruption, SigintWhileAPromptWaitsEndsBySigint) {
  TempDir dir;
  dir.copyExamples();
  ChildProcess child(dir.path(), {TRAX_BINARY}, {"LC_ALL=C"});
  ASSERT_TRUE(child.waitForOutput(RackPrompt)) << child.output();
  child.sendSignal(SIGINT);
  RunResult run = child.finish();
  EXPECT_EQ(run.describe(), "signal 2");
  EXPECT_NE(run.out.find("*Unterbrochen*"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The script never replaces the rack it was converted with, by whatever name the rack was
// given: 55, both names asked for again, and the rack keeps its contents.
TEST(RackIdentity, AScriptThatWouldReplaceTheRackGives55) {
  struct Case {
    const char* edge;
    const char* rackOption;
    bool link;  // R.DRL is a symbolic link to BOARD.SCR
  };
  const Case cases[] = {
      {"the rack named like the script", "r-board.scr", false},
      {"a link to the script's name as the rack", "r-r.drl", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.copyExamples();
    const std::string rack = readFile(dir / "RACK.DRL");
    fs::rename(dir / "RACK.DRL", dir / "BOARD.SCR");
    if (c.link) fs::create_symlink("BOARD.SCR", dir / "R.DRL");
    RunResult run = runTraxomat(dir.path(), {c.rackOption, "d-board.drl"});
    EXPECT_EQ(run.describe(), "exit 1") << c.edge;
    EXPECT_NE(run.out.find(" 55 File already open BOARD.SCR\r\n \r\n" + RackHint),
              std::string::npos)
        << c.edge << "\n"
        << run.out;
    EXPECT_EQ(readFile(dir / "BOARD.SCR"), rack) << c.edge;
    expectPlainStream(run);
  }
}

// A drill file that is a FIFO is read as cat reads it: without a writer the program waits (it
// is no empty file), and it converts what a writer sends once one comes; the wait ends at once
// on an interruption.
TEST(FifoDrill, WaitsForAWriterAndConvertsWhatItSends) {
  TempDir dir;
  dir.copyExamples();
  const std::string drill = readFile(dir / "BOARD.DRL");
  fs::remove(dir / "BOARD.DRL");
  ASSERT_EQ(::mkfifo((dir / "BOARD.DRL").c_str(), 0600), 0);
  ChildProcess child(dir.path(), {TRAX_BINARY, "r-rack.drl", "d-board.drl"});
  ASSERT_TRUE(child.waitForOutput("R-RACK.DRL D-BOARD.DRL\r\n")) << child.output();
  EXPECT_FALSE(child.waitForOutput(LoadLine, 500ms)) << "the FIFO read as an empty file";
  {
    std::ofstream writer(dir / "BOARD.DRL", std::ios::binary);
    writer << drill;
  }
  RunResult run = child.finish();
  ASSERT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.out, golden("BOARD.TXT"));
  EXPECT_EQ(readFile(dir / "BOARD.SCR"), golden("BOARD.SCR"));
}

TEST(FifoDrill, WithoutAWriterTheWaitEndsOnASignal) {
  TempDir dir;
  dir.copyExamples();
  ASSERT_EQ(::mkfifo((dir / "NOBODY.DRL").c_str(), 0600), 0);
  ChildProcess child(dir.path(), {TRAX_BINARY, "r-rack.drl", "d-nobody.drl"});
  ASSERT_TRUE(child.waitForOutput("R-RACK.DRL D-NOBODY.DRL\r\n")) << child.output();
  EXPECT_FALSE(child.waitForOutput(LoadLine, 300ms)) << "the FIFO read as an empty file";
  child.sendSignal(SIGTERM);
  RunResult run = child.finish(5s);
  EXPECT_EQ(run.describe(), "signal 15") << run.out;
  EXPECT_TRUE(run.out.ends_with("R-RACK.DRL D-NOBODY.DRL\r\n*Unterbrochen*\r\n")) << run.out;
  expectPlainStream(run);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The program started by a shell with its standard streams redirected as `redirections` say
// (a closed stream, /dev/full) and, before it, `limits` (ulimit).
RunResult runRedirected(const fs::path& dir, const std::string& redirections,
                        const std::string& limits = "") {
  const std::string command = limits + "exec \"$0\" r-rack.drl d-board.drl " + redirections;
  ChildProcess child(dir, {"/bin/sh", "-c", command, TRAX_BINARY}, {"LC_ALL=C"});
  child.closeInput();
  return child.finish(RunLimit);
}

// A closed standard stream is as good as /dev/null: the program neither hangs nor writes its
// console into the script. A standard output that takes no bytes is a failure (status 1) with
// one line on standard error, after the script was written.
TEST(StandardStreams, ClosedOrFailingStreamsEndTheRunWithTheScriptWritten) {
  struct Case {
    const char* redirections;
    const char* status;
    bool errorLine;  // the line about the console on standard error
  };
  const Case cases[] = {
      {"<&-", "exit 0", false},       {">&-", "exit 0", false},
      {"2>&-", "exit 0", false},      {"<&- >&- 2>&-", "exit 0", false},
      {">/dev/full", "exit 1", true}, {">/dev/full 2>&-", "exit 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirections);
    TempDir dir;
    dir.copyExamples();
    const RunResult run = runRedirected(dir.path(), c.redirections);
    EXPECT_EQ(run.describe(), c.status) << run.out << run.err;
    EXPECT_EQ(readFile(dir / "BOARD.SCR"), golden("BOARD.SCR"));
    EXPECT_EQ(run.err.find("standard output") != std::string::npos, c.errorLine) << run.err;
    EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// With standard input closed the prompt finds the end of its input at once.
TEST(StandardStreams, AClosedStandardInputEndsThePrompt) {
  TempDir dir;
  dir.copyExamples();
  ChildProcess child(dir.path(), {"/bin/sh", "-c", "exec \"$0\" <&-", TRAX_BINARY}, {"LC_ALL=C"});
  const RunResult run = child.finish(RunLimit);
  EXPECT_EQ(run.describe(), "exit 1") << run.out;
  EXPECT_NE(run.out.find(RackPrompt + crlf({"", " 62 Input past end ", "Progamm End"})),
            std::string::npos)
      << run.out;
}

// A file size limit (ulimit -f) is a full disk: 61, the console shown in full, the old script
// kept and no temporary left.
TEST(StandardStreams, AFileSizeLimitIsAFullDisk) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir / "BOARD.SCR", OldScript);
  const RunResult run = runRedirected(dir.path(), "", "ulimit -f 1; ");
  EXPECT_EQ(run.describe(), "exit 1") << run.out;
  EXPECT_NE(run.out.find(" 61 "), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with("Progamm End\r\n")) << run.out;
  EXPECT_EQ(readFile(dir / "BOARD.SCR"), OldScript);
  EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
}

// A signal from outside while the script is being written (the drill file is a FIFO nobody
// writes yet): the program dies of the signal, the old script stays, no temporary is left.
TEST(Interruption, ASignalDuringTheConversionKeepsTheOldScript) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.copyExamples();
    ASSERT_EQ(::mkfifo((dir / "NOBODY.DRL").c_str(), 0600), 0);
    writeFile(dir / "NOBODY.SCR", OldScript);
    ChildProcess child(dir.path(), {TRAX_BINARY, "r-rack.drl", "d-nobody.drl"}, {"LC_ALL=C"});
    ASSERT_TRUE(child.waitForOutput("R-RACK.DRL D-NOBODY.DRL\r\n")) << child.output();
    EXPECT_FALSE(child.waitForOutput(LoadLine, 300ms));
    EXPECT_EQ(hiddenFilesIn(dir.path()).size(), 1u) << "the script is not written aside";
    child.sendSignal(signal);
    const RunResult run = child.finish(5s);
    EXPECT_EQ(run.describe(), "signal " + std::to_string(signal)) << run.out;
    EXPECT_EQ(readFile(dir / "NOBODY.SCR"), OldScript);
    EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// A crash while the script is written (the test hook crashes at the first wait for a key, here
// trace mode's pause after the first hole): the process dies of the signal, and the crash path
// removes the temporary, so that the old script stays and nothing is left beside it.
TEST(Crash, ACrashWhileTheScriptIsWrittenKeepsTheOldScript) {
  for (const auto& [name, signal] : {std::pair{"SEGV", SIGSEGV}, std::pair{"ABRT", SIGABRT}}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.copyExamples();
    writeFile(dir / "BOARD.SCR", OldScript);
    ChildProcess child(dir.path(), {TRAX_CRASH_BINARY, "t-#", "r-rack.drl", "d-board.drl"},
                       {"LC_ALL=C", std::string("TRAX_TEST_CRASH=") + name});
    child.closeInput();
    const RunResult run = child.finish(RunLimit);
    EXPECT_EQ(run.describe(), "signal " + std::to_string(signal)) << run.out;
    EXPECT_NE(run.out.find("EXCELLON Format"), std::string::npos) << run.out;
    EXPECT_EQ(readFile(dir / "BOARD.SCR"), OldScript);
    EXPECT_EQ(hiddenFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// The program itself has no crash hook: the same run ends at the end of its input, as any run
// whose answers run out.
TEST(Crash, TheProgramItselfIgnoresTheTestHook) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir / "BOARD.SCR", OldScript);
  ChildProcess child(dir.path(), {TRAX_BINARY, "t-#", "r-rack.drl", "d-board.drl"},
                     {"LC_ALL=C", "TRAX_TEST_CRASH=SEGV"});
  child.closeInput();
  const RunResult run = child.finish(RunLimit);
  EXPECT_EQ(run.describe(), "exit 1") << run.out;
  EXPECT_NE(run.out.find(" 62 Input past end"), std::string::npos) << run.out;
  EXPECT_EQ(readFile(dir / "BOARD.SCR"), OldScript);
}

}  // namespace
}  // namespace e2e
