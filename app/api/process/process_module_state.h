// ProcessModuleState: the state behind the process module's functions for one script runtime
// loop: the loop's wake-up handle and the environments waiting for it.
//
//   app::ProcessModuleState state;
//   state.Construct(loop);
//   state.RegisterEnvironment(env, context);   // from a script call on the loop's thread
//   ...                                        // the loop runs RunRegisteredEnvironments
//   state.Destroy();
//
// Registering an environment signals the wake-up handle; when the loop next runs, the wake-up
// callback (RunRegisteredEnvironments, app/api/process/process_module_wakeup.h) lets each queued
// environment run its pending callbacks and empties the list. An environment stays in the list
// only until then and is never touched by Destroy. Owned by the objects that run the loop (the
// application host, the page-process client); loop thread only.

#ifndef APP_API_PROCESS_PROCESS_MODULE_STATE_H_
#define APP_API_PROCESS_PROCESS_MODULE_STATE_H_

#include <uv.h>

#include <list>
#include <memory>

#include <v8-context.h>
#include <v8-persistent-handle.h>

#include "app/api/process/process_metrics.h"

namespace node {
class Environment;
}  // namespace node

namespace app {

class ProcessModuleState {
 public:
  // An environment waiting for the wake-up, with the context its callbacks run in.
  struct PendingEnvironment {
    node::Environment* environment;
    v8::Global<v8::Context> context;
  };

  ProcessModuleState() = default;
  virtual ~ProcessModuleState();
  ProcessModuleState(const ProcessModuleState&) = delete;
  ProcessModuleState& operator=(const ProcessModuleState&) = delete;

  // The empty list and the wake-up handle on `loop`, whose data points back at this state.
  void Construct(uv_loop_t* loop);

  // Closes the wake-up handle and frees the list; the environments are not touched.
  void Destroy();

  // Queues `environment` (once; a queued one is not added again) and signals the wake-up.
  void RegisterEnvironment(node::Environment* environment, v8::Local<v8::Context> context);

  std::list<PendingEnvironment>& pending() { return pending_; }
  // The meter of this process's processor use, read by the module's processor function; made by
  // Construct, kept until the state goes.
  ProcessMetrics* meter() const { return meter_.get(); }
  bool constructed() const { return constructed_; }

 private:
  bool constructed_ = false;
  uv_async_t* wakeup_ = nullptr;
  std::list<PendingEnvironment> pending_;
  std::unique_ptr<ProcessMetrics> meter_;
};

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_MODULE_STATE_H_
