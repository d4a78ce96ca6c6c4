// The time the executable was built.
//
//   base::WallTime built = base::GetBuildTime();   // null when the build text does not parse
//
// Read from the compiler's build date and time ("Mmm dd yyyy hh:mm:ss"), taken as UTC. Any
// thread.

#ifndef BASE_PROCESS_BUILD_TIME_H_
#define BASE_PROCESS_BUILD_TIME_H_

#include "base/time/time_values.h"

namespace base {

WallTime GetBuildTime();

// The parse behind it: the build-date text form, in UTC; the null time when it does not parse.
WallTime ParseBuildTimeText(const char* text);

}  // namespace base

#endif  // BASE_PROCESS_BUILD_TIME_H_
