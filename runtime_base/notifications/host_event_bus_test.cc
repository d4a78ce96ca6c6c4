/*
 * Drives the process-wide bus with recorders that append their name and the notification's code to
 * a shared log. Comparing the log shows who was told and in what order. The bus outlives both
 * tests, so they use different kinds to keep one test's counts and registrations out of the
 * other's. Recorders unregister through their own subscription when they leave scope.
 */
#include "runtime_base/notifications/host_event_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/value_dictionary.h"

namespace runtime_base {
namespace {

// Adds nothing to the base: the bus compares sources by address, so two instances are enough to
// tell apart.
class Source final : public base::RefCountedObject {};

constexpr int32_t kKind = 900;

class Recorder final : public NotificationObserver {
 public:
  Recorder(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  void Observe(int32_t kind, base::RefCountedObject*, const HostEventDetails& details) override {
    log_->push_back(name_ + std::to_string(details.code));
    // Runs in the middle of Notify, which is how the test changes registrations during delivery.
    if (end_on_observe != nullptr) end_on_observe->RemoveAll();
  }
  // Destroyed with the recorder, which takes the recorder's pointer off the bus.
  HostEventSubscription registration;
  HostEventSubscription* end_on_observe = nullptr;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(HostEventBusTest, ObserversHearTheirKindAndSourceInOrder) {
  HostEventBus* service = HostEventBus::Get();
  base::RefPtr<Source> one = base::MakeRefCounted<Source>();
  base::RefPtr<Source> two = base::MakeRefCounted<Source>();
  std::vector<std::string> log;
  Recorder all(&log, "all"), only_one(&log, "one"), other_kind(&log, "other");
  all.registration.Add(&all, kKind, nullptr);
  all.registration.Add(&all, kKind, nullptr);  // once only
  only_one.registration.Add(&only_one, kKind, one.get());
  other_kind.registration.Add(&other_kind, kKind + 1, nullptr);
  service->Notify(kKind, one.get(), {1});
  service->Notify(kKind, two.get(), {2});
  service->Notify(kKind + 1, two.get(), {3});
  // Code 1 reaches both observers of the kind in registration order; code 2 comes from the other
  // source, so just "all" hears it; code 3 has another kind.
  EXPECT_EQ(log, (std::vector<std::string>{"all1", "one1", "all2", "other3"}));
  // The first observer ends the second's registration before its turn.
  log.clear();
  // Both ids are gathered before the first call, so "one" is skipped because its entry is gone
  // when its turn comes.
  all.end_on_observe = &only_one.registration;
  service->Notify(kKind, one.get(), {4});
  EXPECT_EQ(log, (std::vector<std::string>{"all4"}));
  EXPECT_TRUE(only_one.registration.IsEmpty());
}

TEST(HostEventBusTest, TheRecordCountsObserversAndNotificationsPerKind) {
  HostEventBus* service = HostEventBus::Get();
  std::vector<std::string> log;
  {
    Recorder recorder(&log, "r");
    recorder.registration.Add(&recorder, kKind + 2, nullptr);
    service->Notify(kKind + 2, nullptr, {0});
    service->Notify(kKind + 2, nullptr, {0});
    std::unique_ptr<base::Value> record = service->Record();
    const base::ValueDictionary* kinds = nullptr;
    const base::ValueDictionary* kind = nullptr;
    ASSERT_TRUE(record->AsDictionary(&kinds));
    // Kinds are keyed by their decimal text, here "902".
    ASSERT_TRUE(kinds->LookupDictionaryForKey(std::to_string(kKind + 2), &kind));
    int32_t observers = 0, sent = 0;
    EXPECT_TRUE(kind->LookupIntegerForKey("observers", &observers));
    EXPECT_TRUE(kind->LookupIntegerForKey("sent", &sent));
    EXPECT_EQ(observers, 1);
    EXPECT_EQ(sent, 2);
  }
  // The registration ended with its observer.
  service->Notify(kKind + 2, nullptr, {0});
  // The two entries come from inside the block; the third notification finds no observer.
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace runtime_base
