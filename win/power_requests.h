// Power requests of the headless desktop: objects through which a program asks the system to
// stay awake or to keep the screen on. The desktop keeps every open request with the kinds set
// on it, so a record or a test can see what is held; nothing sleeps here, so holding a request
// changes nothing else.
//
//   uint64_t request = win::PowerCreateRequest(u"Playing a film");
//   win::PowerSetRequest(request, win::kPowerRequestDisplayRequired);
//   ...
//   win::PowerClearRequest(request, win::kPowerRequestDisplayRequired);
//   win::PowerCloseRequest(request);
//   for (const win::PowerRequestRecord& held : win::GetPowerRequests()) ...
//
// Request numbers count from 1 and are never reused while the process runs. Setting a kind that
// is already set, or clearing one that is not, leaves the request as it is. Any thread; one lock
// guards the table.

#ifndef WIN_POWER_REQUESTS_H_
#define WIN_POWER_REQUESTS_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace win {

enum PowerRequestType : int32_t {
  kPowerRequestDisplayRequired = 0,
  kPowerRequestSystemRequired = 1,
  kPowerRequestAwayModeRequired = 2,
  kPowerRequestExecutionRequired = 3,
};
inline constexpr int32_t kPowerRequestTypeCount = 4;

// The name a record gives the kind: "display", "system", "away-mode", "execution".
const char* PowerRequestTypeName(PowerRequestType type);

// A new request without kinds, with the reason the user would be shown.
uint64_t PowerCreateRequest(const std::u16string& reason);
// False for a request that is not open or a kind outside the table.
bool PowerSetRequest(uint64_t request, PowerRequestType type);
bool PowerClearRequest(uint64_t request, PowerRequestType type);
// Closes the request (its kinds go with it). False when it was not open.
bool PowerCloseRequest(uint64_t request);

struct PowerRequestRecord {
  uint64_t request = 0;
  std::u16string reason;
  // The kinds set, in the table's order.
  std::vector<PowerRequestType> types;
};
// The open requests in the order they were made.
std::vector<PowerRequestRecord> GetPowerRequests();

}  // namespace win

#endif  // WIN_POWER_REQUESTS_H_
