/*
 * Turns paired enter and leave hooks into Will and Did calls on the ViolationMonitor of the
 * execution context concerned. The script-call hooks keep each open call on a per-thread stack and
 * hand out its position as the token; the user-callback hooks need no stack, because their token
 * is the monitor itself. ScopedLayoutTiming does the same pairing with a constructor and a
 * destructor.
 */
#include "engine/html/console/violation_probes.h"

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/html/console/violation_monitor.h"

namespace engine {
namespace {

double NowSeconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
}

// One open guarded call that reached a monitor. The function handle stays valid while the call
// runs: the caller's handle scope holds it.
struct OpenCall {
  ViolationMonitor* monitor;
  ExecutionContext* context;
  int32_t kind;
  v8::Local<v8::Function> function;
  // Seconds at the start; negative when the call is not timed.
  double start;
};

// The open calls of the thread, innermost last; a token is an index + 1.
std::vector<OpenCall>& OpenCalls() {
  thread_local std::vector<OpenCall> calls;
  return calls;
}

void* EnterInstrumentation(int32_t kind, const ExecutionContext* execution_context,
                           v8::Local<v8::Function> function, int /*depth*/) {
  ExecutionContext* context = const_cast<ExecutionContext*>(execution_context);
  ViolationMonitor* monitor = ViolationMonitorOf(context);
  // A null token tells LeaveInstrumentation that nothing was pushed, so both sides skip the call.
  if (monitor == nullptr) return nullptr;
  // Script runs stay at -1; a function call reads the clock only when WillCallFunction asks for
  // it.
  double start = -1;
  if (kind == kInstrumentExecuteScript) {
    monitor->WillExecuteScript(context);
  } else if (monitor->WillCallFunction(context)) {
    start = NowSeconds();
  }
  std::vector<OpenCall>& calls = OpenCalls();
  calls.push_back(OpenCall{monitor, context, kind, function, start});
  // The size after the push is the token: the first open call gives 1, the second 2, so a pushed
  // call never looks like the null token.
  return reinterpret_cast<void*>(calls.size());
}

void LeaveInstrumentation(void* token) {
  if (token == nullptr) return;
  std::vector<OpenCall>& calls = OpenCalls();
  size_t index = reinterpret_cast<size_t>(token) - 1;
  // Scopes close innermost first; anything else is a broken pairing, and is ignored.
  if (index + 1 != calls.size()) return;
  // The entry is copied and popped before the monitor is told, so the stack is already right if
  // the monitor's work opens calls of its own.
  OpenCall call = calls.back();
  calls.pop_back();
  if (call.kind == kInstrumentExecuteScript) {
    call.monitor->DidExecuteScript();
    return;
  }
  double duration = call.start < 0 ? 0 : NowSeconds() - call.start;
  v8::Local<v8::Function> function = call.function;
  // The location is passed as a lambda, so it is looked up only if the monitor calls it.
  call.monitor->DidCallFunction(
      call.context, duration, [function] { return ScriptSourceLocation::FromFunction(function); });
}

void* EnterUserCallback(const UserCallbackRecord* record) {
  ViolationMonitor* monitor = ViolationMonitorOf(record->context);
  if (monitor != nullptr) monitor->WillRunUserCallback(record);
  return monitor;
}

void LeaveUserCallback(void* token, const UserCallbackRecord* record) {
  if (token != nullptr) static_cast<ViolationMonitor*>(token)->DidRunUserCallback(record);
}

const ScriptCallHooks kScriptCallHooks = {.enter_instrumentation = &EnterInstrumentation,
                                          .leave_instrumentation = &LeaveInstrumentation};
const UserCallbackHooks kUserCallbackHooks = {.enter = &EnterUserCallback,
                                              .leave = &LeaveUserCallback};

}  // namespace

void InstallViolationProbes() {
  SetScriptCallHooks(&kScriptCallHooks);
  SetUserCallbackHooks(&kUserCallbackHooks);
}

void UninstallViolationProbes() {
  SetScriptCallHooks(nullptr);
  SetUserCallbackHooks(nullptr);
}

ScopedLayoutTiming::ScopedLayoutTiming(ViolationMonitor* monitor) : monitor_(monitor) {
  if (monitor_ != nullptr && monitor_->EnterLayout()) start_ = NowSeconds();
}

ScopedLayoutTiming::~ScopedLayoutTiming() {
  if (monitor_ == nullptr) return;
  // An untimed layout still calls LeaveLayout, with 0, to match the EnterLayout of the
  // constructor.
  monitor_->LeaveLayout(start_ < 0 ? 0 : NowSeconds() - start_);
}

}  // namespace engine
