// The process's own argument vector as the operating system keeps it, in wide text: what the
// program entry splits its command line into.
//
//   std::vector<std::u16string> arguments;
//   if (!win::GetProcessArguments(&arguments)) return -1;
//
// On Linux the kernel keeps the arguments the process was started with (the program first) as
// NUL-separated bytes; each is read as UTF-8 and converted to UTF-16, invalid sequences becoming
// U+FFFD. Any thread.

#ifndef WIN_PROCESS_PROCESS_ARGUMENTS_H_
#define WIN_PROCESS_PROCESS_ARGUMENTS_H_

#include <string>
#include <vector>

namespace win {

// Replaces `out` by the arguments; false (and `out` empty) when the system's record cannot be
// read.
bool GetProcessArguments(std::vector<std::u16string>* out);

}  // namespace win

#endif  // WIN_PROCESS_PROCESS_ARGUMENTS_H_
