/*
 * Leaves both streams alone when either is usable; otherwise it attaches or makes a console before
 * reopening them, since the output device needs one.
 */
#include "app/startup/console_attachment.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <ios>

#include "win/console/console.h"

namespace app {

namespace {

constexpr size_t kConsoleStreamBuffer = 65536;

// True when the C stream has a descriptor that names an open file.
bool HasUsableDescriptor(FILE* stream) {
  int descriptor = fileno(stream);
  return descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1;
}

void ReopenOntoConsole(FILE* stream, int descriptor) {
  if (freopen(win::kConsoleOutputDevice, "w", stream) == nullptr) return;
  setvbuf(stream, nullptr, _IOLBF, kConsoleStreamBuffer);
  // The reopened stream may land on another number: with descriptor 0 closed too, stdout can get
  // 0. The copy lets code that writes straight to descriptor 1 reach the console as well.
  if (fileno(stream) != descriptor) dup2(fileno(stream), descriptor);
}

}  // namespace

void AttachParentConsole(bool create) {
  if (HasUsableDescriptor(stdout) || HasUsableDescriptor(stderr)) return;
  uint32_t error = 0;
  if (!win::AttachConsole(win::kAttachParentProcess, &error)) {
    if (error == win::kErrorAccessDenied || error == win::kErrorGenFailure) return;
    if (!create || !win::AllocConsole(&error)) return;
  }
  ReopenOntoConsole(stdout, STDOUT_FILENO);
  ReopenOntoConsole(stderr, STDERR_FILENO);
  std::ios::sync_with_stdio(true);
}

}  // namespace app
