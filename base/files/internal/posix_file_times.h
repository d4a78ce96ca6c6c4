// Conversions between the system's file times and status records and ours.

#ifndef BASE_FILES_INTERNAL_POSIX_FILE_TIMES_H_
#define BASE_FILES_INTERNAL_POSIX_FILE_TIMES_H_

#include <time.h>

#include "base/files/file.h"
#include "base/time/time_values.h"

namespace base::internal {

// The time as a futimens(2) entry; the null and the maximum time give UTIME_OMIT (left as is).
struct timespec FileTimestampOf(WallTime time);

// A system time stamp as a WallTime (microseconds since 1601).
WallTime WallTimeOfTimestamp(const struct timespec& stamp);

// Fills `status` from the open descriptor, or from the path (following links) when the descriptor
// is negative. False, with the record untouched, when the query fails.
bool QueryDescriptorStatus(int descriptor, FileStatus* status);
bool QueryPathStatusFollowingLinks(const char* path, FileStatus* status);

}  // namespace base::internal

#endif  // BASE_FILES_INTERNAL_POSIX_FILE_TIMES_H_
