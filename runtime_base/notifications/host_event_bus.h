// HostEventBus: the process's broadcast of typed notifications. A notification has a kind
// (a small integer naming what happened), a source (the counted object it happened to) and
// details (an integer whose meaning the kind gives); observers register for one kind, from one
// source or from all sources, and hear every matching notification.
//
//   runtime_base::HostEventSubscription registration;
//   registration.Add(&tracker, runtime_base::kNotificationPrintJobEvent, /*source=*/nullptr);
//   runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent,
//                                                   job, {runtime_base::kPrintJobDone});
//
// Observers are told in the order they registered; one may register or unregister observers
// (itself included) while being told: one unregistered before its turn is not told, one
// registered meanwhile is told from the next notification on. A registration ends when its
// HostEventSubscription is destroyed. The service records, per kind, how many observers are
// registered and how many notifications went out, for the desktop's dump ("notifications").
// Main thread only.

#ifndef RUNTIME_BASE_NOTIFICATIONS_HOST_EVENT_BUS_H_
#define RUNTIME_BASE_NOTIFICATIONS_HOST_EVENT_BUS_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/values/value.h"

namespace runtime_base {

// A print job's progress; the details are one of the job events below.
inline constexpr int32_t kNotificationPrintJobEvent = 80;
inline constexpr int32_t kPrintJobNewDocument = 3;
inline constexpr int32_t kPrintJobNewPage = 4;
inline constexpr int32_t kPrintJobPageDone = 5;
inline constexpr int32_t kPrintJobDocumentDone = 6;
inline constexpr int32_t kPrintJobDone = 7;
inline constexpr int32_t kPrintJobFailed = 9;

struct HostEventDetails {
  int32_t code = 0;
  // What the kind carries besides, when anything (a print job event's record); may be null.
  base::RefPtr<base::RefCountedObject> record = nullptr;
};

class NotificationObserver {
 public:
  virtual void Observe(int32_t kind, base::RefCountedObject* source,
                       const HostEventDetails& details) = 0;

 protected:
  virtual ~NotificationObserver() = default;
};

class HostEventBus {
 public:
  // The process's service, made on first use and never destroyed.
  static HostEventBus* Get();

  // Tells every observer of `kind` registered for `source` or for all sources.
  void Notify(int32_t kind, base::RefCountedObject* source, const HostEventDetails& details);

  // Per kind: registered observers and notifications sent, as {kind: {observers, sent}}.
  std::unique_ptr<base::Value> Record() const;

 private:
  friend class HostEventSubscription;
  struct Entry {
    NotificationObserver* observer;
    base::RefCountedObject* source;  // null: every source
    uint64_t id;
  };

  uint64_t Add(NotificationObserver* observer, int32_t kind, base::RefCountedObject* source);
  void Remove(uint64_t id);

  std::map<int32_t, std::vector<Entry>> entries_;
  std::map<int32_t, uint64_t> sent_;
  uint64_t next_id_ = 1;
};

// The registrations of one observer; destroying it ends them all.
class HostEventSubscription {
 public:
  HostEventSubscription() = default;
  HostEventSubscription(const HostEventSubscription&) = delete;
  HostEventSubscription& operator=(const HostEventSubscription&) = delete;
  ~HostEventSubscription() { RemoveAll(); }

  // `source` null means every source. Registering the same triple twice tells the observer once.
  void Add(NotificationObserver* observer, int32_t kind, base::RefCountedObject* source);
  void RemoveAll();
  bool IsEmpty() const { return ids_.empty(); }

 private:
  struct Key {
    NotificationObserver* observer;
    int32_t kind;
    base::RefCountedObject* source;
  };
  std::vector<std::pair<Key, uint64_t>> ids_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_NOTIFICATIONS_HOST_EVENT_BUS_H_
