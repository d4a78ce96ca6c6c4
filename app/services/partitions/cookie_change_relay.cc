/*
 * Passes each cookie change to the main thread as a posted task and notifies the observers there,
 * so notifying never touches the list on the reporting thread.
 */
#include "app/services/partitions/cookie_change_relay.h"

#include "base/callback/bind.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

CookieChangeRelay::CookieChangeRelay() = default;

CookieChangeRelay::~CookieChangeRelay() = default;

// A RefPtr must already own the relay, or dropping the task's reference would destroy it.
void CookieChangeRelay::CookieChanged(const runtime_base::CookieRecord& cookie, bool removed,
                                      int32_t cause) {
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&CookieChangeRelay::DeliverCookieChange, base::RefPtr<CookieChangeRelay>(this),
                     cookie, removed, cause));
}

void CookieChangeRelay::DeliverCookieChange(const runtime_base::CookieRecord& cookie, bool removed,
                                            int32_t cause) {
  observers_.Notify(&CookieChangeObserver::OnCookieChanged, cookie, removed, cause);
}

}  // namespace app
