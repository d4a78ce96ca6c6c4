#include "app/api/worker_runtime.h"

#include <node.h>

#include <string>

#include "app/api/binding/script_function_call.h"
#include "app/api/page_runtime_client.h"
#include "app/api/process/process_module.h"
#include "app/host/archive_file_access.h"
#include "base/check/check.h"
#include "base/memory/lazy_instance.h"
#include "base/process/logging.h"
#include "base/threads/thread_slot.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

namespace {

// The slot of every worker thread's record: allocated by the first thread that asks, freed by the
// process's exit callbacks. A record still in a thread's cell when the thread ends is not touched:
// freeing it needs the engine instance, which the engine owns.
struct WorkerRuntimeSlot {
  WorkerRuntimeSlot() { slot.Allocate(); }
  ~WorkerRuntimeSlot() { slot.Free(); }
  base::ThreadSlot slot;
};

constinit base::LazyInstance<WorkerRuntimeSlot, base::LazyExit::kDestroyAtExit> g_worker_slot;

}  // namespace

WorkerRuntime::WorkerRuntime()
    : bridge_(std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kWorker, nullptr)) {
  process_module_state_.Construct(bridge_->loop());
}

WorkerRuntime::~WorkerRuntime() { Destroy(); }

void WorkerRuntime::SetUpEnvironment(v8::Local<v8::Context> context) {
  KILN_CHECK(!set_up_ && !destroyed_, "a worker's environment is set up once");
  set_up_ = true;
  isolate_ = context->GetIsolate();
  v8::HandleScope handles(isolate_);
  v8::Context::Scope scope(context);
  bridge_->PrepareLoop();
  names_ = node::CreateIsolateData(isolate_, bridge_->loop(), runtime_base::GetEnginePlatform(),
                                   runtime_base::GetSharedArrayBufferAllocator());
  environment_ = bridge_->CreateEnvironment(names_, context);
  context_.Reset(isolate_, context);
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  if (!process.IsEmpty()) InstallProcessModule(&process_module_state_, isolate_, process);
  std::string start_script;
  if (!ReadStartScriptEntry(kWorkerStartScriptEntry, &start_script)) {
    KILN_LOG(base::kLogError) << "the worker start script cannot be read";
  }
  node::LoadEnvironment(environment_, start_script.c_str());
  if (!process.IsEmpty()) EmitProcessEvent(isolate_, process);
  bridge_->SetEnvironment(environment_, isolate_, context);
  bridge_->StartPolling();
}

void WorkerRuntime::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (FindWorkerRuntime() == this) g_worker_slot->slot.Set(nullptr);
  if (environment_ != nullptr) {
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope scope(context);
    // The bridge stops running iterations for it, and its queued wake-up is forgotten.
    bridge_->SetEnvironment(nullptr, nullptr, v8::Local<v8::Context>());
    process_module_state_.pending().clear();
    node::FreeEnvironment(environment_);
    environment_ = nullptr;
  }
  context_.Reset();
  if (names_ != nullptr) {
    node::FreeIsolateData(names_);
    names_ = nullptr;
  }
  DropThreadArchiveCache();
  if (process_module_state_.constructed()) process_module_state_.Destroy();
  // Runs the loop once more, so the handles closed above are gone before the loop is freed.
  bridge_.reset();
}

WorkerRuntime* GetWorkerRuntime() {
  if (WorkerRuntime* runtime = FindWorkerRuntime()) return runtime;
  auto* runtime = new WorkerRuntime;
  g_worker_slot->slot.Set(runtime);
  return runtime;
}

WorkerRuntime* FindWorkerRuntime() {
  WorkerRuntimeSlot* slot = g_worker_slot.Get();
  return slot != nullptr ? static_cast<WorkerRuntime*>(slot->slot.Get()) : nullptr;
}

}  // namespace app
