// Load flags, request priorities and load timing: what a UrlRequest carries besides its method,
// headers and body, and the times it reports once the response has started.
//
//   request.AddLoadFlags(runtime_base::kLoadDoNotSendCookies);
//   request.SetPriority(runtime_base::kPriorityHighest);
//   runtime_base::LoadTimingRecord timing;
//   if (request.GetLoadTimingRecord(&timing)) Record(timing.receive_headers_end -
//   timing.send_start);
//
// Flags are a 32-bit set; bits the stack does not know are kept for the callers that read them.
// Priorities run from kPriorityThrottled (0) to kPriorityHighest (5). Timing fields left null
// were not reached (a job without a send phase sets none of them). Plain values, any thread.

#ifndef RUNTIME_BASE_LOADER_LOAD_TIMING_H_
#define RUNTIME_BASE_LOADER_LOAD_TIMING_H_

#include <stdint.h>

#include "base/time/time_values.h"

namespace runtime_base {

// Load flags.
inline constexpr int32_t kLoadNormal = 0;
// No cookie is sent with the request and none of its response is stored.
inline constexpr int32_t kLoadDoNotSendCookies = 0x200;
// The request is not held back by limits on connections per host.
inline constexpr int32_t kLoadIgnoreLimits = 0x4000;

// Request priorities, lowest first.
enum RequestPriority : int32_t {
  kPriorityThrottled = 0,
  kPriorityIdle = 1,
  kPriorityLowest = 2,
  kPriorityLow = 3,
  kPriorityMedium = 4,
  kPriorityHighest = 5,
};

// The priority a request has until it is given another.
inline constexpr RequestPriority kDefaultPriority = kPriorityLowest;

struct LoadTimingRecord {
  // When the request (its first URL) was started.
  base::MonotonicTime request_start;
  // When the request began and finished going out (after the connection, before the response).
  base::MonotonicTime send_start;
  base::MonotonicTime send_end;
  // When the response headers were complete.
  base::MonotonicTime receive_headers_end;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_LOAD_TIMING_H_
