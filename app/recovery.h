// The recovery from failures: the report, and where the program goes on.
#pragma once

#include "app/session.h"

namespace app {

// Loads the message table and installs handleFailure as the program's one handler.
void setUpErrorRecovery(Session& session);

// Beeps, reports the failure with its number, message and file, and resumes at the file
// prompts or at the banner, or ends the program. Never returns.
[[noreturn]] void handleFailure(Session& session);

}  // namespace app
