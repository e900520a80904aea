/*
 * Briefly adopts the user's locale to learn its codeset name.
 */
#include "host/posix/locale_codeset.h"

#include <langinfo.h>

#include <clocale>
#include <string>

namespace host {

Codeset localeCodeset() {
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = ::nl_langinfo(CODESET);
  // Comes after the copy into `codeset`, since setlocale may invalidate nl_langinfo's string.
  std::setlocale(LC_CTYPE, "C");
  return codesetNamed(codeset.c_str());
}

}  // namespace host
