#include "runtime_base/ui/sleep_blocker.h"

#include "base/text/utf_conversion.h"
#include "win/power_requests.h"

namespace runtime_base {

Blocker::Blocker(int32_t kind, int32_t reason, const std::string& description)
    : kind_(kind == kBlockDisplaySleep ? kBlockDisplaySleep : kBlockSystemSleep),
      reason_(reason),
      request_(win::PowerCreateRequest(base::ConvertUtf8ToWide(description))) {
  // Keeping the screen on keeps the system awake too.
  win::PowerSetRequest(request_, win::kPowerRequestSystemRequired);
  if (kind_ == kBlockDisplaySleep)
    win::PowerSetRequest(request_, win::kPowerRequestDisplayRequired);
}

Blocker::~Blocker() { win::PowerCloseRequest(request_); }

}  // namespace runtime_base
