/*
 * Owns the loop's wake-up handle and the queue of environments waiting for it. Registering queues
 * an environment and signals the handle; RunRegisteredEnvironments finds the state through the
 * handle's data pointer and empties the queue.
 */
#include "app/api/process/process_module_state.h"

#include <unistd.h>

#include "app/api/process/process_module_wakeup.h"
#include "base/check/check.h"

namespace app {

namespace {

// The handle's memory goes once the loop has let go of it.
void FreeWakeupHandle(uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); }

}  // namespace

ProcessModuleState::~ProcessModuleState() {
  if (constructed_) Destroy();
}

void ProcessModuleState::Construct(uv_loop_t* loop) {
  KILN_CHECK(!constructed_, "the process-module state is already constructed");
  pending_.clear();
  if (meter_ == nullptr) meter_ = std::make_unique<ProcessMetrics>(getpid());
  // Allocated apart from the state because libuv needs the memory until the close callback has
  // run, which may be after the state is gone.
  wakeup_ = new uv_async_t;
  KILN_CHECK(uv_async_init(loop, wakeup_, &RunRegisteredEnvironments) == 0,
             "the runtime loop refused a wake-up handle");
  wakeup_->data = this;
  // The wake-up keeps the loop alive only while environments are queued.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_));
  constructed_ = true;
}

void ProcessModuleState::Destroy() {
  KILN_CHECK(constructed_, "the process-module state is not constructed");
  // A callback that still runs finds null and returns. The loop must run once more after this so
  // that the handle is freed.
  wakeup_->data = nullptr;
  uv_close(reinterpret_cast<uv_handle_t*>(wakeup_), &FreeWakeupHandle);
  wakeup_ = nullptr;
  pending_.clear();
  constructed_ = false;
}

void ProcessModuleState::RegisterEnvironment(node::Environment* environment,
                                             v8::Local<v8::Context> context) {
  for (const PendingEnvironment& entry : pending_) {
    // The earlier entry's signal is still outstanding, so none is needed. Registering A, A, B, A
    // leaves A, B.
    if (entry.environment == environment) return;
  }
  pending_.push_back({environment, v8::Global<v8::Context>(context->GetIsolate(), context)});
  uv_ref(reinterpret_cast<uv_handle_t*>(wakeup_));
  uv_async_send(wakeup_);
}

}  // namespace app
