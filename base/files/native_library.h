// Loading shared libraries by full path, so that the library's own directory is searched for the
// libraries it needs, without changing how the rest of the process finds libraries.
//
//   base::NativeLibraryLoadError error;
//   base::NativeLibrary library = base::LoadNativeLibrary(u"/opt/app/libcodec.so", &error);
//   if (!library) LOG(ERROR) << error.ToString();
//   auto* start = reinterpret_cast<StartFunction>(base::GetNativeLibraryFunction(library,
//   "Start")); base::UnloadNativeLibrary(library);
//
// The preferred load is the restricted search: the needed libraries that lie in the library's
// own directory (and theirs, recursively) are loaded from there by full path first, then the
// library itself, so the system's default search finds only what is not beside it. It needs an
// absolute path. When it fails, the library is loaded once more the old way: with the library's
// directory made the current directory for the duration of the load (a relative path is then
// taken from there). Each load's way through these steps is counted in a histogram.
//
// Loading changes the process's current directory while the fallback runs: load from one thread,
// normally during start-up.

#ifndef BASE_FILES_NATIVE_LIBRARY_H_
#define BASE_FILES_NATIVE_LIBRARY_H_

#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

// A loaded library, null when none.
using NativeLibrary = void*;

struct NativeLibraryLoadError {
  // The system error of the failed load (an errno value: ENOENT for a missing file, EINVAL for a
  // path the restricted search cannot take, ENOEXEC for a file that is no loadable library).
  uint32_t code = 0;
  // The loader's own description of the failure, when it gave one.
  std::string message;

  std::string ToString() const;
};

// Load outcomes as counted in the histogram.
enum class NativeLibraryLoadOutcome : int32_t {
  kRestrictedSearch = 0,
  kRestrictedFailedFallbackLoaded = 1,
  kRestrictedFailedFallbackFailed = 2,
  kNoRestrictedFallbackLoaded = 3,
  kNoRestrictedFallbackFailed = 4,
};

// Gives the library, or null with the error stored in `error` when one is given. The error is
// left untouched when the restricted load succeeds.
NativeLibrary LoadNativeLibrary(WideStringSpan path, NativeLibraryLoadError* error);

void UnloadNativeLibrary(NativeLibrary library);

// The address of an exported function or object, null when the library has none by that name.
void* GetNativeLibraryFunction(NativeLibrary library, const char* name);

// The file name of a library of that name ("codec" gives "codec.so").
std::string GetNativeLibraryName(StringSpan name);

}  // namespace base

#endif  // BASE_FILES_NATIVE_LIBRARY_H_
