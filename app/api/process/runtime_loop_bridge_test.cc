#include "app/api/process/runtime_loop_bridge.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <memory>
#include <string>
#include <vector>

#include <v8-function.h>
#include <v8-template.h>

#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"

namespace app {
namespace {

struct TimerRecord {
  uv_timer_t timer;
  std::vector<int>* order;
  int id;
  base::LoopRun* run;  // quit when set
};

void OnTimer(uv_timer_t* timer) {
  auto* record = reinterpret_cast<TimerRecord*>(timer);
  record->order->push_back(record->id);
  uv_close(reinterpret_cast<uv_handle_t*>(timer), nullptr);
  if (record->run != nullptr) record->run->Quit();
}

// Timers set after the first poll began with no timer run in order through the task loop once a
// wake-up makes the poll see them; also when polling was started again meanwhile while the first
// poll was out (as a page's later frame does: the runner stays the first one, and the timeout
// handed over is read whole).
TEST(RuntimeLoopBridgeTest, TimersOfTheRuntimeLoopRunThroughTheTaskLoopInOrder) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  const struct {
    const char* what;
    void (*tell)(RuntimeLoopBridge*);
  } kCases[] = {
      {"woken", [](RuntimeLoopBridge* bridge) { bridge->WakeUp(); }},
      {"polling again, then woken",
       [](RuntimeLoopBridge* bridge) {
         for (int again = 0; again < 3; ++again) bridge->StartPolling();
         bridge->WakeUp();
       }},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.what);
    base::LoopRun run;
    auto bridge = std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kWorker, nullptr);
    bridge->AttachWithoutScripts();
    bridge->PrepareLoop();
    bridge->StartPolling();
    std::vector<int> order;
    TimerRecord late{{}, &order, 2, &run};
    TimerRecord early{{}, &order, 1, nullptr};
    uv_timer_init(bridge->loop(), &late.timer);
    uv_timer_init(bridge->loop(), &early.timer);
    uv_timer_start(&late.timer, &OnTimer, 20, 0);
    uv_timer_start(&early.timer, &OnTimer, 5, 0);
    test.tell(bridge.get());
    run.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_GE(bridge->poll_count(), 1u);
    bridge.reset();
  }
}

TEST(RuntimeLoopBridgeTest, WithoutAnEnvironmentNoPollStarts) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RuntimeLoopBridge bridge(RuntimeLoopBridge::kWorker, nullptr);
  bridge.PrepareLoop();
  std::vector<int> order;
  TimerRecord due{{}, &order, 1, nullptr};
  uv_timer_init(bridge.loop(), &due.timer);
  uv_timer_start(&due.timer, &OnTimer, 0, 0);
  bridge.StartPolling();  // no environment: the polling thread stays parked
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_EQ(bridge.poll_count(), 0u);
  EXPECT_TRUE(order.empty());
  // The timer is still the loop's; it is run and closed here so the loop closes cleanly.
  uv_run(bridge.loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST(RuntimeLoopBridgeTest, DestroyedWhilePollingWithNothingDueStillJoins) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto bridge = std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kWorker, nullptr);
    bridge->AttachWithoutScripts();
    bridge->PrepareLoop();
    // The keep-alive handle alone: the poll has no timeout and blocks until woken.
    bridge->StartPolling();
    bridge.reset();
  }
  // Tasks the polling threads may have posted find their bridges gone and do nothing.
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

class RuntimeLoopBridgeScriptTest : public ScriptEngineTest {};

// A timer a script sets outside an iteration (as a page's own scripts do) wakes the poll that was
// waiting without a timeout; before, it waited for whatever else came first.
TEST_F(RuntimeLoopBridgeScriptTest, ATimerSetByAScriptOutsideAnIterationWakesThePoll) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::LoopRun run;
  auto bridge = std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kWorker, nullptr);
  v8::HandleScope scope(isolate());
  bridge->SetEnvironment(nullptr, isolate(), context());
  bridge->AttachWithoutScripts();
  bridge->PrepareLoop();
  bridge->StartPolling();  // nothing due: the poll blocks without a timeout
  std::vector<int> order;
  TimerRecord timer{{}, &order, 1, &run};
  uv_timer_init(bridge->loop(), &timer.timer);
  struct Data {
    TimerRecord* timer;
  } data{&timer};
  v8::Local<v8::Function> start =
      v8::Function::New(
          context(),
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            auto* record = static_cast<TimerRecord*>(info.Data().As<v8::External>()->Value());
            uv_timer_start(&record->timer, &OnTimer, 0, 0);
          },
          v8::External::New(isolate(), data.timer))
          .ToLocalChecked();
  SetGlobal("startTimer", start);
  Run("startTimer()");  // no WakeUp: the end of the script call is what wakes the poll
  run.Run();
  EXPECT_EQ(order, (std::vector<int>{1}));
  bridge->SetEnvironment(nullptr, nullptr, v8::Local<v8::Context>());
  bridge.reset();
}

TEST(RuntimeLoopBridgeTest, StartScriptPathNamesTheProcessKind) {
  const struct {
    RuntimeLoopBridge::Kind kind;
    std::u16string folder;
  } cases[] = {{RuntimeLoopBridge::kMainProcess, u"primary"},
               {RuntimeLoopBridge::kPage, u"pageview"},
               {RuntimeLoopBridge::kWorker, u"worker"}};
  for (const auto& c : cases) {
    base::FilePath path = RuntimeLoopBridge::GetStartScriptPath(c.kind);
    SCOPED_TRACE(path.ToUtf8Text());
    EXPECT_EQ(path.Parent().LastComponent().value(), c.folder);
    EXPECT_EQ(path.LastComponent().value(), u"init.js");
    EXPECT_EQ(path.Parent().Parent().LastComponent().value(), u"internal.kiln");
    EXPECT_EQ(path.Parent().Parent().Parent(), RuntimeLoopBridge::GetResourcesDirectory());
  }
}

}  // namespace
}  // namespace app
