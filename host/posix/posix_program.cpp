/*
 * Gives the file system the codeset and argument spellings found by the terminal host, and writes
 * error lines straight to standard error.
 */
#include "host/posix/posix_program.h"

#include <unistd.h>

#include "host/locale_text.h"
#include "host/posix/fd_wait.h"
#include "host/posix/standard_streams.h"

namespace host {

PosixProgram::PosixProgram(int argc, const char* const* argv) : host_(argc, argv) {
  files_.useHostText(host_.codeset(), host_.argumentSpellings());
}

void PosixProgram::writeError(std::string_view line) {
  writeAll(STDERR_FILENO, shownText(std::string(line) + "\n", host_.codeset()));
}

// Without the host:: qualifier the call would find this member and recurse endlessly.
bool PosixProgram::interruptionRecorded() const {
  return host::interruptionRecorded();
}

}  // namespace host
