// CookieChangeRelay: carries the cookie changes of a session from the network thread to the
// cookie observers of the main thread (the session's cookie change notifier).
//
//   auto relay = base::MakeRefCounted<app::CookieChangeRelay>();
//   relay->AddObserver(&watcher);                                   // main thread
//   relay->CookieChanged(cookie, false, kCookieChangeInserted);     // network thread
//   // watcher.OnCookieChanged(cookie, false, kCookieChangeInserted) follows on the main thread
//
// Shared ownership: the session keeps it, and every posted change holds a reference, so a change
// posted while the session is torn down still reaches the observers that remain. Observers are
// told in the order they were added; one removed during a notification (itself or another) is
// skipped from then on, and observers added during a notification hear only later ones.
// Observers are not owned and must remove themselves before they go. The observer list belongs
// to the main thread (host thread 0).

#ifndef APP_SERVICES_PARTITIONS_COOKIE_CHANGE_RELAY_H_
#define APP_SERVICES_PARTITIONS_COOKIE_CHANGE_RELAY_H_

#include <stdint.h>

#include "app/host/listener_list.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/cookie_record.h"

namespace app {

class CookieChangeObserver {
 public:
  virtual void OnCookieChanged(const runtime_base::CookieRecord& cookie, bool removed,
                               int32_t cause) = 0;

 protected:
  virtual ~CookieChangeObserver() = default;
};

class CookieChangeRelay : public base::RefCountedObject {
 public:
  CookieChangeRelay();

  // Main thread.
  void AddObserver(CookieChangeObserver* observer) { observers_.Add(observer); }
  void RemoveObserver(CookieChangeObserver* observer) { observers_.Remove(observer); }

  // Network thread: posts the change to the main thread; dropped when it is not running.
  void CookieChanged(const runtime_base::CookieRecord& cookie, bool removed, int32_t cause);
  // Main thread: tells every observer.
  void DeliverCookieChange(const runtime_base::CookieRecord& cookie, bool removed, int32_t cause);

 private:
  ~CookieChangeRelay() override;

  ListenerList<CookieChangeObserver> observers_{
      ListenerList<CookieChangeObserver>::Policy::kExistingOnly};
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_COOKIE_CHANGE_RELAY_H_
