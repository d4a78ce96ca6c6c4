/*
 * Runs a real task loop on the test's own thread and checks what tracing makes of its tasks. One
 * test records a posted task and compares the flow id of its post with that of its run in the JSON
 * events. The other lets a task read the thread's context tracker to see the name it runs under,
 * without enabling recording.
 */
#include "base/trace/task_tracing.h"

#include <string>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/threads/thread_context_tracker.h"
#include "base/trace/test/trace_test_support.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using TaskTracingTest = TraceRecorderTest;

void RunUntilIdle() {
  LoopRun run;
  // Must come before Run, since nothing else here ends the run.
  run.StopWhenIdle();
  run.Run();
}

void NoteTopTaskName(std::string* out) {
  ThreadContextTracker* tracker = GetThreadContextTracker();
  *out = tracker != nullptr && tracker->top_task_name() != nullptr ? tracker->top_task_name() : "";
}

TEST_F(TaskTracingTest, PostedTasksAreCompleteEventsJoinedByAFlow) {
  EnableRecording("kiln.toplevel.flow,kiln-toplevel");
  {
    TaskLoop loop(TaskLoop::kTypeDefault);
    loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([] {}));
    RunUntilIdle();
  }
  std::string post_bind, run_bind;
  bool saw_loop_event = false;
  for (const std::string& json : TakeEventsAsJson()) {
    std::unique_ptr<ValueDictionary> event = ValueDictionary::TakeFromOwned(ReadJson(json));
    ASSERT_NE(event, nullptr) << json;
    std::string name, phase, bind;
    event->LookupStringAtPath("name", &name);
    event->LookupStringAtPath("ph", &phase);
    EXPECT_EQ(phase, "X") << json;
    const Value* duration = nullptr;
    // A duration shows that the event was also ended, not just begun.
    EXPECT_TRUE(event->LookupPath("dur", &duration)) << json;
    if (name == kPostTaskEventName) {
      EXPECT_TRUE(event->LookupStringAtPath("bind_id", &post_bind)) << json;
      bool flow_out = false;
      EXPECT_TRUE(event->LookupBooleanAtPath("flow_out", &flow_out) && flow_out) << json;
    } else if (name == TaskLoop::kQueueName) {
      EXPECT_TRUE(event->LookupStringAtPath("bind_id", &run_bind)) << json;
      bool flow_in = false;
      EXPECT_TRUE(event->LookupBooleanAtPath("flow_in", &flow_in) && flow_in) << json;
      // Only the presence of the wait is checked, as its length varies.
      int32_t waited = -1;
      EXPECT_TRUE(event->LookupIntegerAtPath("args.queue_duration", &waited)) << json;
    } else if (name == kRunTaskEventName) {
      std::string file;
      EXPECT_TRUE(event->LookupStringAtPath("args.src_file", &file)) << json;
      EXPECT_NE(file.find("task_tracing_test.cc"), std::string::npos);
      saw_loop_event = true;
    }
  }
  // Needed because two missing ids would be equal.
  EXPECT_FALSE(post_bind.empty());
  EXPECT_EQ(post_bind, run_bind);
  EXPECT_TRUE(saw_loop_event);
}

TEST_F(TaskTracingTest, RunningTasksAreNamedForContextTracking) {
  // The mode outlives the test, so the earlier one is put back below.
  const ContextTrackingMode mode = GetContextTrackingMode();
  SetContextTrackingMode(ContextTrackingMode::kPseudoStack);
  std::string seen;
  {
    TaskLoop loop(TaskLoop::kTypeDefault);
    loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce(&NoteTopTaskName, &seen));
    RunUntilIdle();
  }
  SetContextTrackingMode(mode);
  EXPECT_NE(seen.find("task_tracing_test.cc"), std::string::npos) << seen;
}

}  // namespace
}  // namespace base
