#include "base/check/check.h"

#include <string.h>
#include <unistd.h>

namespace base {

namespace {

// Writes with plain system calls only: a failed check may come from a signal handler or from a
// state where the allocator itself is broken.
void WriteAll(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

void WriteNumber(int value) {
  char digits[16];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && at > 1);
  if (value < 0) digits[--at] = '-';
  WriteAll(digits + at);
}

}  // namespace

void CheckFailed(const char* file, int line, const char* condition, const char* message) {
  WriteAll(file);
  WriteAll(":");
  WriteNumber(line);
  WriteAll(": Check failed: ");
  WriteAll(condition);
  if (message != nullptr && message[0] != '\0') {
    WriteAll(". ");
    WriteAll(message);
  }
  WriteAll("\n");
  __builtin_trap();
}

}  // namespace base
