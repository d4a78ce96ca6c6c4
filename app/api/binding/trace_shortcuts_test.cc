/*
 * Makes one call with the category off and a begin/end pair with it on, then checks the recorded
 * events.
 */
#include "app/api/binding/trace_shortcuts.h"

#include "base/trace/test/trace_test_support.h"

namespace app {
namespace {

using TraceShortcutsTest = base::TraceRecorderTest;

TEST_F(TraceShortcutsTest, BeginAndEndEventsCarryTheirPhaseNameAndThread) {
  const base::TraceCategory* category = base::GetCategoryEnabled("kiln.shortcut");
  EXPECT_TRUE(AddTraceEventWithPhase('B', category, "off").is_null());  // category off
  EnableRecording("kiln.shortcut");
  EXPECT_FALSE(AddTraceEventWithPhase('B', category, "RunOnce").is_null());
  EXPECT_FALSE(AddTraceEventWithPhase('E', category, "RunOnce").is_null());
  std::vector<const base::TraceEvent*> events = TakeEvents();
  // The call named "off" left no event behind, so the pair stands alone, in call order.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->phase(), 'B');
  EXPECT_EQ(events[1]->phase(), 'E');
  for (const base::TraceEvent* event : events) {
    EXPECT_STREQ(event->name(), "RunOnce");
    EXPECT_EQ(event->category(), category);
    EXPECT_EQ(event->thread_id(), events[0]->thread_id());
  }
  // Equality is allowed because two calls in quick succession can read the same clock value.
  EXPECT_LE(events[0]->timestamp(), events[1]->timestamp());
}

}  // namespace
}  // namespace app
