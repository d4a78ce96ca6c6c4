// Splits a command-line text into arguments by the rules of the Windows shell's splitter, so
// that command lines built for Windows children read back the same here.
//
//   CommandLineToArgv(u"prog.exe \"a b\" c\\\\\\\"d")   // {u"prog.exe", u"a b", u"c\\\"d"}
//
// Rules: arguments are separated by runs of spaces and tabs. The first argument (the program)
// ends at the first space or tab, or, when it begins with a double quote, at the next double
// quote; backslashes in it are plain characters. In the other arguments, 2n backslashes before a
// double quote give n backslashes and the quote opens or closes a quoted run; 2n + 1 backslashes
// before one give n backslashes and a literal quote; backslashes before anything else stay as
// they are; inside a quoted run two double quotes give one literal quote. A quoted run may be
// empty, which makes an empty argument. An empty text gives no arguments. Pure function.

#ifndef WIN_KERNEL_COMMAND_LINE_TO_ARGV_H_
#define WIN_KERNEL_COMMAND_LINE_TO_ARGV_H_

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace win {

std::vector<std::u16string> CommandLineToArgv(base::WideStringSpan command_line);

}  // namespace win

#endif  // WIN_KERNEL_COMMAND_LINE_TO_ARGV_H_
