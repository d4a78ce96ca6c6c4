// RunRegisteredEnvironments: the wake-up callback of a ProcessModuleState
// (app/api/process/process_module_state.h).
//
// Runs on the loop's thread when the wake-up was signalled (several signals may be merged into
// one run). Each queued environment, in order, runs its pending callbacks the way the script
// runtime does after any callback: its microtasks, then its tick queue, with the process object
// as receiver; an environment already inside a callback is skipped (its own callback's end runs
// them). Then the list is emptied.

#ifndef APP_API_PROCESS_PROCESS_MODULE_WAKEUP_H_
#define APP_API_PROCESS_PROCESS_MODULE_WAKEUP_H_

#include <uv.h>

namespace app {

void RunRegisteredEnvironments(uv_async_t* wakeup);

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_MODULE_WAKEUP_H_
