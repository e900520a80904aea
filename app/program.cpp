/*
 * Builds the console, printer, channels and trap, ties them into one Session and runs the main
 * routine under the trap. The session stands outside the protected call and is captured by
 * reference, so the names, options and notices a failed section left are still there when
 * runSection is entered again with a resume point. Once the run has ended, its status decides
 * which notice goes to the caller.
 */
#include "app/program.h"

#include "app/convert.h"
#include "app/session.h"
#include "app/startup.h"
#include "host/byte_stream.h"
#include "host/keys.h"
#include "textio/channels.h"
#include "textio/print.h"
#include "textio/trap.h"

namespace app {

namespace {

// The main routine's sections: the start, then whichever point the recovery resumes at. Every
// entry is a safe point for an interruption from outside. Returns the exit status of the
// finished conversion.
int runSection(Session& session, std::optional<textio::ResumePoint> point) {
  textio::checkInterruption(session.console, session.keys);
  if (!point) {
    startUp(session);
    return runFromBanner(session);
  }
  // Both resumptions pass over startUp, so its preparation is done once; a point other than Banner
  // goes on at the name prompts.
  if (*point == textio::ResumePoint::Banner) return runFromBanner(session);
  return askNamesAndConvert(session);
}

}  // namespace

ProgramEnd runProgramToEnd(std::string_view commandLine, const textio::ConsoleSetup& setup,
                           host::KeySource& keys, host::FileSystem& files,
                           host::ByteStream& standardOutput,
                           const std::function<void(const textio::Console&)>& atEnd) {
  textio::Console console(setup);
  textio::Printer printer(console);
  textio::ChannelTable channels(files, console, keys, standardOutput);
  textio::ErrorTrap trap;
  Session session{console, printer, channels, keys, trap, commandLine};
  const textio::ProgramServices services =
      textio::servicesFor(console, printer, channels, keys, setup.clock);
  const int status = textio::runProtected(
      trap, services,
      [&session](std::optional<textio::ResumePoint> point) { return runSection(session, point); });
  // The console dies on return, so `atEnd` must not keep the reference.
  if (atEnd) atEnd(console);
  if (status == textio::ExitNeedsLook) return {status, session.runState.endNotice};
  if (status == textio::ExitFinished) return {status, {}};
  // With status 1 and both hints set, the notice is nameHint, a line end, then failureNotice; with
  // 130 it is nameHint alone.
  std::string notice = session.runState.nameHint;
  // A translation that failed: its hint follows the failure.
  if (status == textio::ExitFailed && !session.runState.failureNotice.empty()) {
    if (!notice.empty()) notice += '\n';
    notice += session.runState.failureNotice;
  }
  return {status, notice};
}

int runProgram(std::string_view commandLine, const textio::ConsoleSetup& setup,
               host::KeySource& keys, host::FileSystem& files, host::ByteStream& standardOutput,
               const std::function<void(const textio::Console&)>& atEnd) {
  return runProgramToEnd(commandLine, setup, keys, files, standardOutput, atEnd).exitStatus;
}

}  // namespace app
