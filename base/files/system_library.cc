/*
 * Loads system libraries by name and logs why a load failed. One process-wide name, set by tests,
 * is refused before the loader is asked.
 */
#include "base/files/system_library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "base/process/logging.h"

namespace base {

namespace {

// The one library a test process pretends is missing (null: none).
std::atomic<const char*> g_refused_library{nullptr};

}  // namespace

namespace internal {

void ReportMissingLibraryFunction(const char* name) {
  KILN_LOG(kLogError) << "a system library lacks the function " << name;
}

}  // namespace internal

void RefuseSystemLibraryForTesting(const char* file_name) {
  // Only the pointer is kept. The release store pairs with the acquire load in LoadSystemLibrary,
  // so a loading thread also sees the text behind it.
  g_refused_library.store(file_name, std::memory_order_release);
}

NativeLibrary LoadSystemLibrary(const char* file_name) {
  const char* refused = g_refused_library.load(std::memory_order_acquire);
  if (refused != nullptr && strcmp(refused, file_name) == 0) {
    KILN_LOG(kLogError) << "the system library " << file_name
                        << " cannot be loaded: refused for this test";
    return nullptr;
  }
  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    KILN_LOG(kLogError) << "the system library " << file_name << " cannot be loaded: "
                        << (reason != nullptr ? reason : "no reason given");
  }
  return library;
}

void ExitForMissingSystemLibrary(const char* role, const char* file_name) {
  fprintf(stderr, "kiln: %s (%s) cannot be loaded\n", role, file_name);
  fflush(stderr);
  // _exit runs no exit handlers and flushes no streams, hence the explicit flush before it.
  _exit(127);
}

}  // namespace base
