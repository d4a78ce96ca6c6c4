// Expanding environment references (%NAME%) in UTF-16 text, as our Windows layer does it.
//
//   char16_t expanded[1024];
//   win::DWORD needed = win::ExpandEnvironmentStringsW(u"%HOME%/data", expanded, 1024);
//   if (needed == 0 || needed > 1024) { /* failed or did not fit */ }
//
// A reference to a variable that is not set, and a lone '%', stay as written. Variable names and
// values are UTF-8 in the process environment. Any thread may call (the environment must not
// change meanwhile).

#ifndef WIN_ENVIRONMENT_STRINGS_H_
#define WIN_ENVIRONMENT_STRINGS_H_

#include "win/last_error.h"

namespace win {

// Gives the length of the expanded text in units including its NUL; the text is stored only when
// that fits in `size` units. 0 (last error invalid parameter) for a null source.
DWORD ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, DWORD size);

}  // namespace win

#endif  // WIN_ENVIRONMENT_STRINGS_H_
