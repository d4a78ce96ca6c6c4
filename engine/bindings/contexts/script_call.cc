/*
 * Gives native code two kinds of entry into script, guarded and internal. A guarded entry first
 * asks MayEnterScript, then nests a microtask scope, an instrumentation scope and a depth scope
 * around the engine call and lets their destructors undo everything in reverse. An internal entry
 * skips those checks and hooks, leaves the nesting count alone and holds an
 * InternalScriptEntryScope instead. The two throwing helpers build on the same parts: the overflow
 * error is raised by calling a small native function, the rethrow by running a tiny internal
 * script.
 */
#include "engine/bindings/contexts/script_call.h"

#include <string.h>

#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Counts the guarded calls open on this thread, so each thread has its own limit. Changes go
// through DepthScope, which brings the count back down on every path out of a call.
thread_local int t_depth = 0;

// Both tables are borrowed and shared by all threads: whoever installs one keeps ownership, and it
// must outlive the calls that run under it.
const ScriptCallHooks* g_hooks = nullptr;
const ScriptFunctionCallObserver* g_call_observer = nullptr;

// The owner's blame scope for one guarded call, left when the call's frame goes.
class BlameScope {
 public:
  // entered_ is kept apart from token_ because a hook may answer a null token, and that scope must
  // still be left.
  explicit BlameScope(const ExecutionContext* execution_context) {
    if (g_hooks != nullptr && g_hooks->enter_blame != nullptr) {
      token_ = g_hooks->enter_blame(execution_context);
      entered_ = true;
    }
  }
  ~BlameScope() {
    if (entered_ && g_hooks != nullptr && g_hooks->leave_blame != nullptr) {
      g_hooks->leave_blame(token_);
    }
  }
  BlameScope(const BlameScope&) = delete;
  BlameScope& operator=(const BlameScope&) = delete;

 private:
  void* token_ = nullptr;
  bool entered_ = false;
};

// Brackets one run of script for the hooks and, for the function kind, for the observer. It opens
// the hooks' scope first and closes it last, so will_call and did_call both fall inside it. The
// context, function and depth are kept because did_call must get the same values as will_call; the
// function handle relies on the caller's handle scope staying open.
class InstrumentationScope {
 public:
  InstrumentationScope(int32_t kind, const ExecutionContext* execution_context,
                       v8::Local<v8::Function> function, int depth)
      : execution_context_(execution_context), function_(function), depth_(depth) {
    if (g_hooks != nullptr && g_hooks->enter_instrumentation != nullptr) {
      token_ = g_hooks->enter_instrumentation(kind, execution_context, function, depth);
      entered_ = true;
    }
    // The observer that saw the call's start sees its end, even if it is replaced meanwhile.
    if (kind == kInstrumentCallFunction && g_call_observer != nullptr) {
      // Stored even when will_call is null, so an observer that sets just did_call still hears of
      // the end.
      observer_ = g_call_observer;
      if (observer_->will_call != nullptr) observer_->will_call(execution_context, function, depth);
    }
  }
  ~InstrumentationScope() {
    if (observer_ != nullptr && observer_->did_call != nullptr) {
      observer_->did_call(execution_context_, function_, depth_);
    }
    if (entered_ && g_hooks != nullptr && g_hooks->leave_instrumentation != nullptr) {
      g_hooks->leave_instrumentation(token_);
    }
  }
  InstrumentationScope(const InstrumentationScope&) = delete;
  InstrumentationScope& operator=(const InstrumentationScope&) = delete;

 private:
  const ExecutionContext* execution_context_;
  v8::Local<v8::Function> function_;
  int depth_;
  const ScriptFunctionCallObserver* observer_ = nullptr;
  void* token_ = nullptr;
  bool entered_ = false;
};

// Counts one open call for as long as the object lives. Guarded entries make it after the
// InstrumentationScope, so t_depth is already back at its value from before the call when did_call
// and the leave hook run.
class DepthScope {
 public:
  DepthScope() { ++t_depth; }
  ~DepthScope() { --t_depth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

// Leaves the error pending on the isolate. While execution is terminating it adds none, as script
// is being unwound already.
void ThrowScriptForbiddenError(v8::Isolate* isolate) {
  if (isolate->IsExecutionTerminating()) return;
  isolate->ThrowException(v8::Exception::Error(
      EngineStringFromText(isolate, "Script execution is forbidden at this point.")));
}

// Body of the native function that ThrowScriptStackOverflow calls. Throwing from inside a call is
// what makes that call's result empty with the error pending.
void StackOverflowCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (isolate->IsExecutionTerminating()) return;
  isolate->ThrowException(v8::Exception::RangeError(
      EngineStringFromText(isolate, "Maximum call stack size exceeded.")));
}

// The checks every guarded entry makes before calling: false (with the refusal's exception
// pending, or undefined in `*refusal`) when the call must not happen.
bool MayEnterScript(v8::Isolate* isolate, const ExecutionContext* execution_context,
                    v8::MaybeLocal<v8::Value>* refusal) {
  // The count is compared before the new call is added: calls that find 0 to 43 go ahead, and one
  // that finds 44 is refused. This test comes first, so a call that is both too deep and forbidden
  // reports the overflow.
  if (t_depth >= kMaxScriptCallDepth) {
    *refusal = ThrowScriptStackOverflow(isolate);
    return false;
  }
  // A context without a notifier passes. One whose notifier is not idle ends the process here
  // instead of being refused with an exception.
  LifecycleNotifier* notifier = LifecycleNotifierOf(execution_context);
  KILN_CHECK(notifier == nullptr || notifier->iteration_state() == kLifecycleNotifierIdle,
             "script called while its context notifies its lifecycle observers");
  if (runtime_base::IsMainThread() && ScriptForbiddenCounter::IsScriptForbidden()) {
    ThrowScriptForbiddenError(isolate);
    *refusal = v8::MaybeLocal<v8::Value>();
    return false;
  }
  return true;
}

// Phase 0 is the one value that passes. CallScriptFunctionGuarded checks this after
// MayEnterScript, so a refused call never gets this far.
void CheckNotCollecting() {
  KILN_CHECK(CurrentGcThreadData()->collection_phase == 0, "script called during a collection");
}

// An isolate is dead after a fatal engine error and can't be used again, so the result of the call
// must not be handed on.
void CheckEngineAlive(v8::Isolate* isolate) {
  KILN_CHECK(!isolate->IsDead(), "the script engine died during a call");
}

}  // namespace

void SetScriptCallHooks(const ScriptCallHooks* hooks) { g_hooks = hooks; }

void SetScriptFunctionCallObserver(const ScriptFunctionCallObserver* observer) {
  g_call_observer = observer;
}

int ScriptCallDepth() { return t_depth; }

// Raises the error from inside a native function call, so the caller sees the usual outcome of a
// call that threw. The flag, kept per engine instance, marks the stretch in which the error is
// being made: a nested request returns at once instead of starting another error, which could
// recurse without end.
v8::MaybeLocal<v8::Value> ThrowScriptStackOverflow(v8::Isolate* isolate) {
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  if (data->stack_overflow_being_thrown) return v8::Undefined(isolate);
  // Making the error must not set off queued microtasks, which would run more script when the
  // nesting is already at its limit.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  data->stack_overflow_being_thrown = true;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> thrower =
      v8::Function::New(context, &StackOverflowCallback, v8::Local<v8::Value>(), 0)
          .ToLocalChecked();
  v8::MaybeLocal<v8::Value> result;
  {
    // Script may be forbidden at this point, and the thrower must still be let in. The scope
    // closes before the flag is cleared.
    InternalScriptEntryScope internal;
    result = thrower->Call(context, v8::Undefined(isolate), 0, nullptr);
  }
  data->stack_overflow_being_thrown = false;
  return result;
}

// Returns true with the call's value in *result, or false when the call was refused or threw. On
// false *result is empty, except for the undefined of a nested overflow, so go by the returned
// bool and not by whether the handle is empty.
bool CallScriptFunctionGuarded(v8::Local<v8::Value>* result, v8::Local<v8::Function> function,
                               const ExecutionContext* execution_context,
                               v8::Local<v8::Value> receiver, int argc, v8::Local<v8::Value>* argv,
                               v8::Isolate* isolate) {
  // Opened before the checks, so the exception of a refusal is also raised inside the owner's
  // blame scope.
  BlameScope blame(execution_context);
  KILN_TRACE_SCOPE(kScriptCallTraceCategory, kScriptFunctionCallEvent);
  *result = v8::Local<v8::Value>();
  v8::MaybeLocal<v8::Value> refusal;
  if (!MayEnterScript(isolate, execution_context, &refusal)) {
    // An undefined refusal (a stack overflow already being raised) still fails the call.
    v8::Local<v8::Value> undefined;
    if (refusal.ToLocal(&undefined)) *result = undefined;
    return false;
  }
  CheckNotCollecting();
  v8::MaybeLocal<v8::Value> called;
  {
    // The order of these three matters, as destructors run backwards: the depth drops, then the
    // instrumentation closes, and the microtask scope goes last. Microtasks run at the end of an
    // outermost call thus start at depth 0 and outside that call's instrumentation.
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    InstrumentationScope instrumentation(kInstrumentCallFunction, execution_context, function,
                                         t_depth);
    DepthScope depth;
    called = function->Call(isolate->GetCurrentContext(), receiver, argc, argv);
    // Checked before the scopes close, so no leave hook or microtask runs on a dead engine.
    CheckEngineAlive(isolate);
  }
  return called.ToLocal(result);
}

// Returns the script's completion value, or the refusal just as MayEnterScript left it: empty with
// an error pending, or undefined while an overflow error is being made.
v8::MaybeLocal<v8::Value> RunCompiledScript(v8::Isolate* isolate, v8::Local<v8::Script> script,
                                            const ExecutionContext* execution_context) {
  BlameScope blame(execution_context);
  KILN_TRACE_SCOPE(kScriptCallTraceCategory, kScriptRunEvent);
  v8::MaybeLocal<v8::Value> refusal;
  if (!MayEnterScript(isolate, execution_context, &refusal)) return refusal;
  v8::MaybeLocal<v8::Value> ran;
  {
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    // A script run has no function to report, so the handle is empty. The execute kind also keeps
    // the function call observer out of it.
    InstrumentationScope instrumentation(kInstrumentExecuteScript, execution_context, {}, t_depth);
    DepthScope depth;
    ran = script->Run(isolate->GetCurrentContext());
  }
  // Here the check follows the closing of the scopes, so it also covers microtasks that ran as the
  // microtask scope closed.
  CheckEngineAlive(isolate);
  return ran;
}

v8::MaybeLocal<v8::Value> CallAsConstructorGuarded(v8::Isolate* isolate,
                                                   v8::Local<v8::Value> constructor,
                                                   const ExecutionContext* execution_context) {
  KILN_TRACE_SCOPE(kScriptCallTraceCategory, kScriptConstructorCallEvent);
  v8::MaybeLocal<v8::Value> refusal;
  if (!MayEnterScript(isolate, execution_context, &refusal)) return refusal;
  // Comes after the refusals, so the As<v8::Function>() casts below are reached with a real
  // function.
  KILN_CHECK(constructor->IsFunction(), "a guarded construction from a value that is no function");
  v8::MaybeLocal<v8::Value> made;
  {
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    InstrumentationScope instrumentation(kInstrumentCallFunction, execution_context,
                                         constructor.As<v8::Function>(), t_depth);
    DepthScope depth;
    made =
        constructor.As<v8::Object>()->CallAsConstructor(isolate->GetCurrentContext(), 0, nullptr);
  }
  CheckEngineAlive(isolate);
  return made;
}

// Leaves t_depth as it is: internal calls take no share of the limit, and guarded calls made
// beneath one go on counting from the outer value. No hook or observer hears of the call.
v8::MaybeLocal<v8::Value> CallInternalScriptFunction(v8::Local<v8::Function> function,
                                                     v8::Local<v8::Value> receiver, int argc,
                                                     v8::Local<v8::Value>* argv,
                                                     v8::Isolate* isolate) {
  KILN_TRACE_SCOPE(kScriptCallTraceCategory, kScriptFunctionCallEvent);
  CheckNotCollecting();
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  InternalScriptEntryScope internal;
  v8::MaybeLocal<v8::Value> called =
      function->Call(isolate->GetCurrentContext(), receiver, argc, argv);
  CheckEngineAlive(isolate);
  return called;
}

// Gives the script's completion value, which ThrowValueWithScriptOrigin relies on to get hold of
// its function.
v8::MaybeLocal<v8::Value> RunCompiledInternalScript(v8::Isolate* isolate,
                                                    v8::Local<v8::Script> script) {
  KILN_TRACE_SCOPE(kScriptCallTraceCategory, kScriptRunEvent);
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  InternalScriptEntryScope internal;
  v8::MaybeLocal<v8::Value> ran = script->Run(isolate->GetCurrentContext());
  CheckEngineAlive(isolate);
  return ran;
}

// Needs an entered context, which the script is compiled for and run in. The source must end in a
// null character, as no length is passed. An empty result can mean text that could not become a
// string, a compile error or a throw while running.
v8::MaybeLocal<v8::Value> CompileAndRunInternalScript(v8::Isolate* isolate, const char* source,
                                                      const char* file_name, int32_t line,
                                                      int32_t column) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> text;
  if (!v8::String::NewFromUtf8(isolate, source).ToLocal(&text)) return {};
  v8::ScriptOrigin origin(isolate, EngineStringFromText(isolate, file_name), line, column,
                          /*resource_is_shared_cross_origin=*/true);
  v8::ScriptCompiler::Source compile_source(text, origin);
  v8::Local<v8::Script> script;
  if (!v8::ScriptCompiler::Compile(context, &compile_source).ToLocal(&script)) return {};
  return RunCompiledInternalScript(isolate, script);
}

// Works in two steps: running the script yields the arrow function, and calling it with the value
// as its one argument throws from within a script of that origin. The call's empty result is
// dropped, since the pending exception is the outcome. A failure to make, compile or evaluate the
// script ends the process through ToLocalChecked.
void ThrowValueWithScriptOrigin(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                const v8::ScriptOrigin& origin) {
  // 21 characters: a function that throws its argument, compiled as a script of `origin`.
  static constexpr char kRethrowSource[] = "((e) => { throw e; })";
  // sizeof also counts the terminating null, hence 22 - 1 = 21.
  static_assert(sizeof kRethrowSource - 1 == 21);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> text =
      v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(kRethrowSource),
                                 v8::NewStringType::kInternalized)
          .ToLocalChecked();
  v8::ScriptCompiler::Source source(text, origin);
  v8::Local<v8::Script> script = v8::ScriptCompiler::Compile(context, &source).ToLocalChecked();
  v8::Local<v8::Value> thrower = RunCompiledInternalScript(isolate, script).ToLocalChecked();
  KILN_CHECK(thrower->IsFunction(), "the rethrow script gives no function");
  (void)CallInternalScriptFunction(thrower.As<v8::Function>(), thrower, 1, &value, isolate);
}

}  // namespace engine
