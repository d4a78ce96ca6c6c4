#include "engine/dom/events/event.h"

#include <gtest/gtest.h>

#include "engine/dom/events/event_type_names.h"
#include "engine/dom/names/dom_names.h"
#include "engine/heap/gc_allocation.h"

#include "engine/heap/test/test_strings.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// The engine's name tables and the event types they compare against are made once per process,
// interned in the table of the thread that asks first, which must be the main thread (a page's
// documents ask before any of its workers starts). Tests that run script workers on threads of
// their own may come first in a shuffled order, so the main thread makes them before any test.
class MainThreadNamesEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    (void)GetDomNames();
    (void)GetEventTypeNames();
    (void)Event::CreateWithCurrentTime(Str("load"), false, false);  // the scoped types
  }
};
const testing::Environment* const kMainThreadNamesEnvironment =
    testing::AddGlobalTestEnvironment(new MainThreadNamesEnvironment);

TEST(EventRecordTest, CancellationFollowsCancelableAndThePassiveMode) {
  runtime_base::SetUpEngineHeap();
  Event* plain = Event::CreateWithCurrentTime(Str("click"), true, false);
  uint32_t before = plain->flags();
  plain->PreventDefault();
  EXPECT_EQ(plain->flags() ^ before, kEventCancelAttemptFailed);
  EXPECT_FALSE(plain->DefaultPrevented());
  Event* cancelable = Event::CreateWithCurrentTime(Str("click"), true, true);
  cancelable->set_passive_mode(kPassiveModeWarning);
  before = cancelable->flags();
  cancelable->PreventDefault();
  EXPECT_EQ(cancelable->flags() ^ before, kEventCancelInPassiveListener);
  cancelable->set_passive_mode(kPassiveModeBetweenListeners);
  cancelable->PreventDefault();
  EXPECT_TRUE(cancelable->DefaultPrevented());
  cancelable->SetReturnValue(true);
  EXPECT_FALSE(cancelable->DefaultPrevented());
}

TEST(EventRecordTest, AnEmptyEventIsUsableOnlyAfterInitEvent) {
  runtime_base::SetUpEngineHeap();
  auto* event = MakeGarbageCollected<Event>();
  EXPECT_FALSE(event->IsInitialized());
  event->InitEvent(Str("load"), false, false);
  EXPECT_TRUE(event->IsInitialized());
  // The scoped-type bit comes from construction only.
  EXPECT_FALSE(event->HasFlag(kEventScopedType));
  EXPECT_TRUE(Event::CreateWithCurrentTime(Str("load"), false, false)->HasFlag(kEventScopedType));
  event->SetTrusted();
  event->StopPropagation();
  // While dispatched, initEvent changes nothing, not even the type.
  event->set_event_phase(kEventPhaseAtTarget);
  event->InitEvent(Str("other"), true, true);
  EXPECT_TRUE(event->type() == Str("load"));
  EXPECT_TRUE(event->IsTrusted());
  event->set_event_phase(kEventPhaseNone);
  event->InitEvent(Str("other"), true, true);
  EXPECT_FALSE(event->IsTrusted());
  EXPECT_FALSE(event->CancelBubble());
  EXPECT_TRUE(event->bubbles());
}

double HugeClock() { return 1e300; }
double NegativeClock() { return -1e300; }

TEST(EventRecordTest, AClockOverrideSaturatesTheTimeStamp) {
  SetEventClockOverride(&HugeClock);
  EXPECT_EQ(EventTimeNow(), INT64_MAX);
  SetEventClockOverride(&NegativeClock);
  EXPECT_EQ(EventTimeNow(), -INT64_MAX);
  SetEventClockOverride(nullptr);
  EXPECT_GT(EventTimeNow(), 0);
}

}  // namespace
}  // namespace engine
