// ScriptRuntimePageProcessClient: the client of a page process whose pages run the script
// runtime.
//
//   runtime_base::PageProcessClientInterface* client = new app::ScriptRuntimePageProcessClient;
//
// It owns the process-module state of the page's runtime loop; the state is set up once the page
// process starts a runtime loop, which it does not do yet, so for now the client only keeps the
// state. It attaches the page side's controllers (app/host/page_side/page_side_controllers.h) as
// the plain client does. The client that starts the runtime in the page process, creates an
// environment per page context and delivers channel messages to its event emitter replaces it once
// page processes have page clients, the page channel and page script environments. Main thread of
// the page process.

#ifndef APP_API_SCRIPT_RUNTIME_PAGE_PROCESS_CLIENT_H_
#define APP_API_SCRIPT_RUNTIME_PAGE_PROCESS_CLIENT_H_

#include "app/api/process/process_module_state.h"
#include "app/host/page_side/page_side_controllers.h"
#include "runtime_base/process/process_clients.h"

namespace app {

class ScriptRuntimePageProcessClient final : public runtime_base::PageProcessClientInterface {
 public:
  ScriptRuntimePageProcessClient() = default;
  ScriptRuntimePageProcessClient(const ScriptRuntimePageProcessClient&) = delete;
  ScriptRuntimePageProcessClient& operator=(const ScriptRuntimePageProcessClient&) = delete;

  void OnProcessStarted(runtime_base::PageProcessThread* thread) override {
    controllers_.OnProcessStarted(thread);
  }

  ProcessModuleState* process_module_state() { return &process_module_state_; }
  PageSideControllers* controllers() { return &controllers_; }

 private:
  ProcessModuleState process_module_state_;
  PageSideControllers controllers_;
};

}  // namespace app

#endif  // APP_API_SCRIPT_RUNTIME_PAGE_PROCESS_CLIENT_H_
