/*
 * Reads the kernel's record of the command line whole, then cuts it at the NULs and converts each
 * piece.
 */
#include "win/process/process_arguments.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "base/text/utf_conversion.h"

namespace win {

bool GetProcessArguments(std::vector<std::u16string>* out) {
  out->clear();
  int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    // Repeated until end of file, since the arguments may exceed one buffer.
    ssize_t got = read(file, buffer, sizeof(buffer));
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(file);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(file);
  // Every argument, the last included, ends with a NUL.
  size_t start = 0;
  // Empty arguments are kept: the bytes of "a", NUL, NUL, "b", NUL give "a", "" and "b".
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    out->push_back(base::ConvertUtf8ToWide(std::string_view(bytes).substr(start, end - start)));
    start = end + 1;
  }
  return !out->empty();
}

}  // namespace win
