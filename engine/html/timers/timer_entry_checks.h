// The checks behind setTimeout and setInterval of windows and workers: whether a context may run
// a timer at all and, for a handler given as text, whether its content security policies allow
// evaluating it; and the install of a function handler's one-shot timer.
//
//   if (!engine::IsTimerAllowed(code, context, /*is_evaluation=*/true)) return 0;   // reported
//   int32_t id = engine::InstallFunctionTimeout(context, std::move(action), 10);
//
// A refused evaluation is reported by every policy that refuses it, on the console (no exception
// follows). Main thread of the context.

#ifndef ENGINE_HTML_TIMERS_TIMER_ENTRY_CHECKS_H_
#define ENGINE_HTML_TIMERS_TIMER_ENTRY_CHECKS_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "engine/html/timers/script_timer.h"

namespace engine {

class ExecutionContext;

// The console prefix of a refused text handler.
inline constexpr char kTimerEvalRefusalPrefix[] =
    "The string given to a timer was not run as script";

// False for a document without a frame, a worker without a script controller and any other
// context. With `is_evaluation`, also false when one of the context's policies refuses
// evaluating script text (every policy is asked). `source` is the handler's text (not passed on).
bool IsTimerAllowed(const RefString& source, ExecutionContext* context, bool is_evaluation);

// Installs `action` as a one-shot timer of `timeout_ms` (passed on unchanged, negative included)
// in the context's timer registry: its id, or 0 when the context may not run timers.
int32_t InstallFunctionTimeout(ExecutionContext* context, std::unique_ptr<TimerAction> action,
                               int32_t timeout_ms);

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_TIMER_ENTRY_CHECKS_H_
