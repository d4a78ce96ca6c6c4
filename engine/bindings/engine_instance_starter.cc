#include "engine/bindings/engine_instance_starter.h"

#include <node.h>
#include <v8.h>

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/bindings/engine_instance_data.h"
#include "engine/bindings/script_context_owner.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/process/script_engine_support.h"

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

class LoopForegroundRunner final : public v8::TaskRunner {
 public:
  LoopForegroundRunner(base::RefPtr<base::TaskRunner> runner, base::RefPtr<AliveFlag> flag)
      : runner_(std::move(runner)), flag_(std::move(flag)) {}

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
  void PostIdleTask(std::unique_ptr<v8::IdleTask>) override {
    KILN_NOTREACHED("idle tasks are not enabled for the engine's instance");
  }
  bool IdleTasksEnabled() override { return false; }
  bool NonNestableTasksEnabled() const override { return true; }
  bool NonNestableDelayedTasksEnabled() const override { return true; }

 private:
  static base::Duration Delay(double seconds) {
    return base::Duration::FromMicroseconds(static_cast<int64_t>(seconds * 1e6));
  }

  base::RefPtr<base::TaskRunner> runner_;
  base::RefPtr<AliveFlag> flag_;
};

class LoopPlatformDelegate final : public node::IsolatePlatformDelegate {
 public:
  explicit LoopPlatformDelegate(std::shared_ptr<v8::TaskRunner> runner)
      : runner_(std::move(runner)) {}
  std::shared_ptr<v8::TaskRunner> GetForegroundTaskRunner() override { return runner_; }
  bool IdleTasksEnabled() override { return false; }

 private:
  std::shared_ptr<v8::TaskRunner> runner_;
};

// Reports every traced handle of the instance in every tracing collection: nothing held through
// a traced handle is reclaimed. Replaced when the script engine's collector is joined to the
// engine heap.
class KeepAllTracer final : public v8::EmbedderHeapTracer {
 public:
  void RegisterV8References(const std::vector<std::pair<void*, void*>>&) override {}
  void TracePrologue(TraceFlags) override { reported_ = false; }
  bool AdvanceTracing(double) override {
    if (reported_) return true;
    reported_ = true;
    Reporter reporter(this);
    IterateTracedGlobalHandles(&reporter);
    return true;
  }
  bool IsTracingDone() override { return reported_; }
  void EnterFinalPause(EmbedderStackState) override {}
  void TraceEpilogue(TraceSummary*) override {}

 private:
  class Reporter final : public v8::EmbedderHeapTracer::TracedGlobalHandleVisitor {
   public:
    explicit Reporter(KeepAllTracer* tracer) : tracer_(tracer) {}
    void VisitTracedReference(const v8::TracedReference<v8::Value>& handle) override {
      tracer_->RegisterEmbedderReference(handle.As<v8::Data>());
    }

   private:
    KeepAllTracer* tracer_;
  };

  bool reported_ = false;
};

}  // namespace

struct EngineInstanceStarter::Internals {
  base::RefPtr<AliveFlag> flag;
  std::unique_ptr<LoopPlatformDelegate> delegate;
  KeepAllTracer tracer;
};

EngineInstanceStarter::EngineInstanceStarter() : internals_(std::make_unique<Internals>()) {
  KILN_CHECK(base::HasCurrentTaskRunner(), "the engine's instance is made on a TaskLoop thread");
  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();
  runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
                                        runtime_base::GcExposure::kHidden,
                                        runtime_base::GetSharedArrayBufferAllocator());
  internals_->flag = base::MakeRefCounted<AliveFlag>();
  internals_->delegate = std::make_unique<LoopPlatformDelegate>(
      std::make_shared<LoopForegroundRunner>(base::GetCurrentTaskRunner(), internals_->flag));

  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = runtime_base::GetSharedArrayBufferAllocator();
  isolate_ = v8::Isolate::Allocate();
  runtime_base::GetEnginePlatform()->RegisterIsolate(isolate_, internals_->delegate.get());
  v8::Isolate::Initialize(isolate_, params);
  isolate_->SetEmbedderHeapTracer(&internals_->tracer);
  data_ = std::make_unique<EngineInstanceData>(isolate_);
  if (runtime_base::IsMainThread() && MainEngineInstance() == nullptr) {
    SetMainEngineInstance(isolate_);
  }
}

EngineInstanceStarter::~EngineInstanceStarter() {
  internals_->flag->alive = false;
  if (MainEngineInstance() == isolate_) SetMainEngineInstance(nullptr);
  {
    // The record drops its handles and leaves the instance's data slot while the instance lives.
    v8::Isolate::Scope scope(isolate_);
    data_.reset();
  }
  isolate_->SetEmbedderHeapTracer(nullptr);
  runtime_base::GetEnginePlatform()->UnregisterIsolate(isolate_);
  isolate_->Dispose();
}

}  // namespace engine
