// What the native library loader shares with its tests.

#ifndef BASE_FILES_INTERNAL_NATIVE_LIBRARY_INTERNAL_H_
#define BASE_FILES_INTERNAL_NATIVE_LIBRARY_INTERNAL_H_

#include <stdint.h>

namespace base::internal {

// Whether the restricted search may be used. It is this library's own, so it is always there on
// Linux; tests clear it to walk the paths of a system that lacks it.
extern bool g_restricted_search_available;

// The histogram that counts load outcomes (linear, 1 to 5 in 6 buckets).
extern const char kLoadOutcomeHistogramName[];

// Counts one load outcome (NativeLibraryLoadOutcome) in the load-outcome histogram.
void RecordNativeLibraryLoadOutcome(int32_t outcome);

}  // namespace base::internal

#endif  // BASE_FILES_INTERNAL_NATIVE_LIBRARY_INTERNAL_H_
