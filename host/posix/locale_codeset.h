// The encoding of the user's locale on a POSIX host.
#pragma once

#include "host/locale_text.h"

namespace host {

// The codeset of the user's locale (setlocale(LC_CTYPE, "") and nl_langinfo). The process goes
// on in the "C" locale, so that no library call treats its code page 437 bytes as characters
// of the user's codeset.
Codeset localeCodeset();

}  // namespace host
