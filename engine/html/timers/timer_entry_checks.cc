#include "engine/html/timers/timer_entry_checks.h"

#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/html/csp/csp_directive_list.h"

namespace engine {

bool IsTimerAllowed(const RefString& source, ExecutionContext* context, bool is_evaluation) {
  (void)source;
  if (context == nullptr) return false;
  if (context->IsDocument()) {
    auto* document = static_cast<Document*>(context);
    if (document->frame() == nullptr) return false;
    if (!is_evaluation) return true;
    // Every policy is asked, so each refusing one reports.
    return document->policy().AllowsEvalAndReport(kTimerEvalRefusalPrefix, kCspNoException);
  }
  if (auto* worker = dynamic_cast<WorkerGlobalScope*>(context)) {
    // Workers carry no content security policy of their own yet: text handlers are allowed.
    return worker->script_controller() != nullptr;
  }
  return false;
}

int32_t InstallFunctionTimeout(ExecutionContext* context, std::unique_ptr<TimerAction> action,
                               int32_t timeout_ms) {
  if (!IsTimerAllowed(RefString(), context, false)) return 0;
  ScriptTimerRegistry* timers = context->Timers();
  if (timers == nullptr) return 0;
  // FIXME: a document's non-negative timeout should tell the process-wide context-disposal idle
  // notifier, which does not exist yet.
  return timers->InstallTimeout(std::move(action), timeout_ms, /*single_shot=*/true);
}

}  // namespace engine
