// The program's entry: the one-time preparation and the banner section with the options.
#pragma once

#include "app/session.h"
#include "textio/text.h"

namespace app {

// "TRAXOMAT:EXE Version 1.0.1" and the notice; also the first line of every script.
extern const textio::Text BannerText;

// Once per process: the banner, an all-zero tool table, the error recovery, a cleared screen.
void startUp(Session& session);

// The banner lines, the command tail echo, the trace switch and the names cut out of the tail;
// hands over to the conversion run and returns the exit status of its finish. Entered again
// when the recovery resumes at the banner.
int runFromBanner(Session& session);

}  // namespace app
