// NetworkConditions: one set of emulated network conditions, as scripts and the inspection
// protocol give them, moved between threads as one owned record.
//
//   auto conditions = std::make_unique<app::NetworkConditions>();
//   conditions->download_throughput = 100000;   // bytes per second
//
// When offline is set the other fields are not used. Whoever makes a record clamps negative and
// NaN numbers to 0 (the throttling never divides by a negative rate).

#ifndef APP_SERVICES_PARTITIONS_NETWORK_CONDITIONS_H_
#define APP_SERVICES_PARTITIONS_NETWORK_CONDITIONS_H_

#include <stdint.h>

namespace app {

struct NetworkConditions {
  uint8_t offline = 0;
  // Added round-trip time in milliseconds, and the transfer rates in bytes per second.
  double latency = 0.0;
  double download_throughput = 0.0;
  double upload_throughput = 0.0;
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_NETWORK_CONDITIONS_H_
