// The main engine started after the frame layer installed its hooks: the cross-origin checks, the
// heap-snapshot groups and the instrumentation sink are in place without further calls.

#include <v8-profiler.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/instrumentation_sink.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_heap_snapshot.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {
namespace {

class FrameEngineStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    if (!base::HasCurrentTaskRunner()) loop_.emplace(base::TaskLoop::kTypeDefault);
    InstallFrameScriptHooks();
    engine_ = StartMainThreadScriptEngine();
    isolate_scope_.emplace(isolate());
    handle_scope_.emplace(isolate());
  }
  void TearDown() override {
    for (GcRootHandle<InProcessFrame>& frame : frames_) frame->Detach();
    frames_.clear();
    SetWrapperCreationHooks(nullptr);
    SetScriptEngineStartupHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetContextLifecycleHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    SetDocumentOriginObserver(nullptr);
    handle_scope_.reset();
    isolate_scope_.reset();
    engine_.reset();
    CollectGarbageNow();
    loop_.reset();
  }

  v8::Isolate* isolate() const { return engine_->isolate(); }

  InProcessFrame* NewFrame(const char* host) {
    auto* frame = MakeGarbageCollected<InProcessFrame>(isolate(), nullptr);
    frames_.emplace_back(frame);
    frame->Navigate(std::string("https://") + host + "/",
                    runtime_base::SecurityOrigin::Create("https", host, 0));
    return frame;
  }
  v8::Local<v8::Context> ContextOf(InProcessFrame* frame) {
    WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
    EXPECT_TRUE(proxy->InitializeIfNeeded());
    return proxy->script_context()->GetContext();
  }
  std::string Run(v8::Local<v8::Context> context, const char* source) {
    v8::Context::Scope scope(context);
    v8::TryCatch caught(isolate());
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(context, v8::String::NewFromUtf8(isolate(), source).ToLocalChecked())
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      return "<threw>";
    }
    v8::String::Utf8Value text(isolate(), result);
    return *text;
  }

 private:
  std::optional<base::TaskLoop> loop_;
  std::unique_ptr<MainThreadScriptEngine> engine_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  // Rooted: a collection while a test runs must not take the frames away.
  std::vector<GcRootHandle<InProcessFrame>> frames_;
};

TEST_F(FrameEngineStartupTest, TheStartedEngineChecksCrossOriginAccessAndGroupsNodes) {
  InProcessFrame* a = NewFrame("a.example");
  InProcessFrame* b = NewFrame("b.example");
  InProcessFrame* same = NewFrame("a.example");
  v8::Local<v8::Context> from = ContextOf(a);
  {
    v8::Context::Scope scope(from);
    from->Global()
        ->Set(from, v8::String::NewFromUtf8Literal(isolate(), "other"), ContextOf(b)->Global())
        .Check();
    from->Global()
        ->Set(from, v8::String::NewFromUtf8Literal(isolate(), "same"), ContextOf(same)->Global())
        .Check();
  }
  // The engine's failed-access callback throws the security error.
  EXPECT_EQ(Run(from, "try { other.document; 'allowed' } catch (e) { e.name }"), "SecurityError");
  EXPECT_EQ(Run(from, "typeof same.document"), "object");
  // Features used by script of a frame count for its document.
  {
    v8::Context::Scope scope(from);
    CountFeatureUseInCurrentContext(isolate(), 1766);
    CountFeatureUseInCurrentContext(isolate(), 1766);
  }
  EXPECT_EQ(a->document()->FeatureUseCount(1766), 2);
  EXPECT_EQ(b->document()->FeatureUseCount(1766), 0);

  // The snapshot carries the node groups.
  const v8::HeapSnapshot* snapshot = isolate()->GetHeapProfiler()->TakeHeapSnapshot();
  bool found = false;
  for (int i = 0; i < snapshot->GetNodesCount() && !found; ++i) {
    v8::String::Utf8Value name(isolate(), snapshot->GetNode(i)->GetName());
    found = std::string(*name).rfind(kPendingActivityGroupLabel, 0) == 0;
  }
  isolate()->GetHeapProfiler()->DeleteAllHeapSnapshots();
  RemoveNodeHeapSnapshotGroups(isolate());
  EXPECT_TRUE(found);
}

// A rejection that no handler took by the end of its task is examined after the task without
// anyone asking: the task's microtask checkpoint hands the queue to a task of its own. A rejection
// handled within its task is forgotten there.
TEST_F(FrameEngineStartupTest, ATasksUnhandledRejectionsAreExaminedAfterIt) {
  RejectedPromiseTracker* tracker = RejectedPromiseTracker::ForProcess();
  InProcessFrame* frame = NewFrame("a.example");
  v8::Local<v8::Context> context = ContextOf(frame);
  Run(context,
      "globalThis.kept = Promise.reject(new Error('lost'));"
      "Promise.reject(2).catch(() => {});");
  {
    v8::Context::Scope scope(context);
    PerformMicrotaskCheckpoint(isolate());
  }
  EXPECT_EQ(tracker->queued_count(), 0u) << "the checkpoint moved the queue into a task";
  EXPECT_EQ(tracker->reported_count(), 0u);
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_EQ(tracker->reported_count(), 1u);
  tracker->Clear();
}

TEST_F(FrameEngineStartupTest, TheInstrumentationSinkIsTheInstancesDebuggerLink) {
  InstrumentationSink* sink = MainThreadInstrumentationSink();
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(EngineDebuggerLink::From(isolate()), sink);
  EXPECT_STREQ(sink->category(), kInstrumentationTraceCategory);
  // The sink hears of frame contexts like any link (and keeps nothing of them).
  EXPECT_FALSE(sink->has_monitors());
  InProcessFrame* frame = NewFrame("a.example");
  EXPECT_EQ(Run(ContextOf(frame), "6 * 7"), "42");
  // The violation monitor of a local root is one of its monitors until the frame detaches.
  EXPECT_TRUE(sink->has_monitors());
  frame->Detach();
  EXPECT_FALSE(sink->has_monitors());
}

}  // namespace
}  // namespace engine
