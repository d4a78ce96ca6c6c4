#include "base/files/system_library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include "base/process/logging.h"

namespace base {

namespace internal {

void ReportMissingLibraryFunction(const char* name) {
  KILN_LOG(kLogError) << "a system library lacks the function " << name;
}

}  // namespace internal

NativeLibrary LoadSystemLibrary(const char* file_name) {
  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    KILN_LOG(kLogError) << "the system library " << file_name << " cannot be loaded: "
                        << (reason != nullptr ? reason : "no reason given");
  }
  return library;
}

void ExitForMissingSystemLibrary(const char* role, const char* file_name) {
  fprintf(stderr, "kiln: %s (%s) cannot be loaded\n", role, file_name);
  fflush(stderr);
  _exit(127);
}

}  // namespace base
