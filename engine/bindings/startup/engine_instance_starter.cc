#include "engine/bindings/startup/engine_instance_starter.h"

#include <node.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_gc_hooks.h"
#include "engine/bindings/core/wrapper_marking_visitor.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/process/script_engine_support.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// Shared by the runner and every posted task: cleared when the instance goes, so a task that is
// still queued then is dropped instead of running against a disposed instance.
struct AliveFlag : base::RefCountedObject {
  bool alive = true;
};

// The posted callback owns the task: a task that never runs is deleted with the callback (after
// the instance's teardown has cancelled it).
void RunEngineTask(base::RefPtr<AliveFlag> flag, std::unique_ptr<v8::Task> task) {
  if (flag->alive) task->Run();
}

void RunEngineIdleTask(base::RefPtr<AliveFlag> flag, std::unique_ptr<v8::IdleTask> task,
                       double deadline_seconds) {
  if (flag->alive) task->Run(deadline_seconds);
}

class LoopForegroundRunner final : public v8::TaskRunner {
 public:
  LoopForegroundRunner(base::RefPtr<base::TaskRunner> runner, base::RefPtr<AliveFlag> flag,
                       runtime_base::IdleTaskQueue* idle_tasks)
      : runner_(std::move(runner)), flag_(std::move(flag)), idle_tasks_(idle_tasks) {}

  void PostTask(std::unique_ptr<v8::Task> task) override {
    runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&RunEngineTask, flag_, std::move(task)));
  }
  void PostNonNestableTask(std::unique_ptr<v8::Task> task) override {
    runner_->PostOuterRunTask(KILN_FROM_HERE,
                              base::BindOnce(&RunEngineTask, flag_, std::move(task)));
  }
  void PostDelayedTask(std::unique_ptr<v8::Task> task, double delay_in_seconds) override {
    runner_->PostTaskAfter(KILN_FROM_HERE, base::BindOnce(&RunEngineTask, flag_, std::move(task)),
                           Delay(delay_in_seconds));
  }
  void PostNonNestableDelayedTask(std::unique_ptr<v8::Task> task,
                                  double delay_in_seconds) override {
    runner_->PostOuterRunTaskAfter(KILN_FROM_HERE,
                                   base::BindOnce(&RunEngineTask, flag_, std::move(task)),
                                   Delay(delay_in_seconds));
  }
  // Idle tasks run from the thread's TaskLoop idle work, with deadlines on the idle clock (the
  // platform's monotonic seconds).
  void PostIdleTask(std::unique_ptr<v8::IdleTask> task) override {
    KILN_CHECK(idle_tasks_ != nullptr, "idle tasks are not enabled for the engine's instance");
    idle_tasks_->PostIdleTask(KILN_FROM_HERE,
                              base::BindOnce(&RunEngineIdleTask, flag_, std::move(task)));
  }
  bool IdleTasksEnabled() override { return idle_tasks_ != nullptr; }
  bool NonNestableTasksEnabled() const override { return true; }
  bool NonNestableDelayedTasksEnabled() const override { return true; }

 private:
  static base::Duration Delay(double seconds) {
    return base::Duration::FromMicroseconds(static_cast<int64_t>(seconds * 1e6));
  }

  base::RefPtr<base::TaskRunner> runner_;
  base::RefPtr<AliveFlag> flag_;
  runtime_base::IdleTaskQueue* idle_tasks_;
};

class LoopPlatformDelegate final : public node::IsolatePlatformDelegate {
 public:
  LoopPlatformDelegate(std::shared_ptr<v8::TaskRunner> runner, bool idle_tasks_enabled)
      : runner_(std::move(runner)), idle_tasks_enabled_(idle_tasks_enabled) {}
  std::shared_ptr<v8::TaskRunner> GetForegroundTaskRunner() override { return runner_; }
  bool IdleTasksEnabled() override { return idle_tasks_enabled_; }

 private:
  std::shared_ptr<v8::TaskRunner> runner_;
  bool idle_tasks_enabled_;
};

}  // namespace

struct EngineInstanceStarter::InstanceHelpers {
  base::RefPtr<AliveFlag> flag;
  std::optional<runtime_base::IdleTaskQueue> idle_tasks;
  std::unique_ptr<LoopPlatformDelegate> delegate;
  std::unique_ptr<WrapperMarkingVisitor> visitor;
  std::optional<runtime_base::GcTaskBoundaryCollector> task_boundary_collector;
};

EngineInstanceStarter::EngineInstanceStarter() : helpers_(std::make_unique<InstanceHelpers>()) {
  KILN_CHECK(base::HasCurrentTaskRunner(), "the engine's instance is made on a TaskLoop thread");
  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();
  // Before the first instance: the collector's entry point under a private name (a process that
  // initialised the engine already goes without it, and its heap collects alone).
  ExposePrivateCollector();
  runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
                                        runtime_base::GcExposure::kHidden,
                                        runtime_base::GetSharedArrayBufferAllocator());
  helpers_->flag = base::MakeRefCounted<AliveFlag>();
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  if (loop != nullptr && loop->idle_work_handler() == nullptr) helpers_->idle_tasks.emplace(loop);
  runtime_base::IdleTaskQueue* idle_tasks =
      loop != nullptr ? runtime_base::CurrentIdleTaskQueue() : nullptr;
  helpers_->delegate = std::make_unique<LoopPlatformDelegate>(
      std::make_shared<LoopForegroundRunner>(base::GetCurrentTaskRunner(), helpers_->flag,
                                             idle_tasks),
      idle_tasks != nullptr);

  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = runtime_base::GetSharedArrayBufferAllocator();
  isolate_ = v8::Isolate::Allocate();
  runtime_base::GetEnginePlatform()->RegisterIsolate(isolate_, helpers_->delegate.get());
  v8::Isolate::Initialize(isolate_, params);
  data_ = std::make_unique<EngineInstanceData>(isolate_);
  if (runtime_base::IsMainThread() && MainEngineInstance() == nullptr) {
    SetMainEngineInstance(isolate_);
  }
  helpers_->visitor = std::make_unique<WrapperMarkingVisitor>(isolate_, data_.get());
  isolate_->SetEmbedderHeapTracer(helpers_->visitor.get());
  InstallScriptGcHooks(isolate_, helpers_->visitor.get());
  // Every instance answers a context that asks before evaluating strings as code through its
  // execution context's policies (one that only reports a refusal allows the string).
  isolate_->SetModifyCodeGenerationFromStringsCallback(&AllowCodeGenerationFromStrings);
  if (loop != nullptr) helpers_->task_boundary_collector.emplace(loop, CurrentGcThreadData());
}

EngineInstanceStarter::~EngineInstanceStarter() {
  helpers_->flag->alive = false;
  bool main_instance = MainEngineInstance() == isolate_;
  if (main_instance) SetMainEngineInstance(nullptr);
  helpers_->task_boundary_collector.reset();
  {
    // The visitor leaves the instance and the heap, and the record drops its handles and leaves
    // the instance's data slot, while the instance lives.
    v8::Isolate::Scope scope(isolate_);
    // The main thread's rejection records hold handles of this instance.
    if (main_instance) RejectedPromiseTracker::ForProcess()->Clear();
    RemoveScriptGcHooks(isolate_, helpers_->visitor.get());
    isolate_->SetEmbedderHeapTracer(nullptr);
    helpers_->visitor.reset();
    data_.reset();
  }
  runtime_base::GetEnginePlatform()->UnregisterIsolate(isolate_);
  isolate_->Dispose();
  helpers_->idle_tasks.reset();
}

}  // namespace engine
