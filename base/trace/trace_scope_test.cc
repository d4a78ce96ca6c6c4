#include "base/trace/trace_scope.h"

#include "base/threads/thread_context_tracker.h"
#include "base/trace/test/trace_test_support.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using TraceScopeTest = TraceRecorderTest;

TEST_F(TraceScopeTest, OffAtTheStartRecordsNothingEvenWhenSwitchedOn) {
  {
    KILN_TRACE_SCOPE("kiln.scope_late", "late");
    EnableRecording("kiln.scope_late");
  }
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TraceScopeTest, SwitchedOffInBetweenEndsNothing) {
  EnableRecording("kiln.scope_early");
  {
    KILN_TRACE_SCOPE("kiln.scope_early", "early");
    recorder()->DisableModes();
  }
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->duration(), -1);
}

TEST_F(TraceScopeTest, NestedScopesNest) {
  EnableRecording("kiln.scope");
  {
    KILN_TRACE_SCOPE("kiln.scope", "outer");
    {
      CachedCategoryTraceScope inner;
      CachedCategoryTraceScope::Begin(&inner, "kiln.scope", "inner");
      CachedCategoryTraceScope::End(&inner);
    }
  }
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0]->name(), "outer");
  EXPECT_STREQ(events[1]->name(), "inner");
  EXPECT_EQ(events[0]->phase(), 'X');
  EXPECT_LE(events[0]->timestamp(), events[1]->timestamp());
  EXPECT_GE(events[0]->timestamp() + events[0]->duration(),
            events[1]->timestamp() + events[1]->duration());
}

TEST_F(TraceScopeTest, TaskContextScopes) {
  const ContextTrackingMode mode = GetContextTrackingMode();
  SetContextTrackingMode(ContextTrackingMode::kPseudoStack);
  ThreadContextTracker* tracker = GetThreadContextTracker();
  ASSERT_NE(tracker, nullptr);
  const size_t before = tracker->task_name_count();
  {
    std::vector<std::unique_ptr<TaskContextScope>> scopes;
    for (int i = 0; i < 17; ++i) scopes.push_back(std::make_unique<TaskContextScope>("task"));
    EXPECT_EQ(tracker->task_name_count(), before + 16);
    while (!scopes.empty()) scopes.pop_back();
  }
  EXPECT_EQ(tracker->task_name_count(), before);

  SetContextTrackingMode(ContextTrackingMode::kOff);
  tracker->PushTaskName("kept");
  { TaskContextScope untouched("ignored"); }
  EXPECT_STREQ(tracker->top_task_name(), "kept");
  tracker->PopTaskName();
  SetContextTrackingMode(mode);
}

}  // namespace
}  // namespace base
