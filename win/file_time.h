// FILETIME: a count of 100-nanosecond units since 1601-01-01 00:00:00 UTC in two 32-bit halves,
// as the calls of our Windows layer report times. A plain value.

#ifndef WIN_FILE_TIME_H_
#define WIN_FILE_TIME_H_

#include <cstdint>

#include "win/last_error.h"

namespace win {

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Seconds and nanoseconds since the Unix epoch as a FILETIME.
FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace win

#endif  // WIN_FILE_TIME_H_
