// Script engine start-up: StartMainThreadScriptEngine makes the document engine's main-thread
// script engine instance (EngineInstanceStarter) and installs the callbacks through which the
// engine reports to it; the callbacks themselves, usable on any instance (ConfigureEngineInstance
// installs the per-instance ones).
//
//   base::TaskLoop loop(base::TaskLoop::kTypeDefault);
//   std::unique_ptr<engine::MainThreadScriptEngine> engine = engine::StartMainThreadScriptEngine();
//   v8::Isolate* isolate = engine->isolate();        // also engine::MainEngineInstance()
//
// Installed: the fatal-error and out-of-memory handlers (both end the process), the main-thread
// message listener (script_error_reporting.h), the promise rejection hook
// (rejected_promise_tracker.h) with the examination of each task's rejections after its
// microtask checkpoint (RejectedPromiseTracker::ProcessQueue of the main thread's tracker), the
// code-generation-from-strings check (allowed only when the
// context's execution context has policies that all allow it), the refusal of synchronous
// WebAssembly compilation and instantiation above 4096 bytes on the main thread, and
// the engine feature-use counter, the cross-origin checks and the heap-snapshot callbacks of the
// layers above (through ScriptEngineStartupHooks, when they installed them), and the
// instrumentation sink as the instance's debugger link (instrumentation_sink.h).
// InitializeEngineModule (run by the start-up) makes the static name tables. The document layer
// installs ScriptEngineStartupHooks (policies, feature counts, its start-up installers) before
// the start; without them no code generation is allowed and nothing is counted. Start-up runs once,
// on the main thread, which runs a base::TaskLoop; the engine lives as long as the returned object.

#ifndef ENGINE_BINDINGS_STARTUP_SCRIPT_ENGINE_STARTUP_H_
#define ENGINE_BINDINGS_STARTUP_SCRIPT_ENGINE_STARTUP_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

namespace engine {

class EngineInstanceStarter;
class ExecutionContext;
class InstrumentationSink;

// The largest buffer or module the main thread compiles or instantiates synchronously.
inline constexpr size_t kMaxSynchronousWasmBytes = 4096;

struct ScriptEngineStartupHooks {
  // Whether `owner` has a policy list whose every policy allows evaluating strings as code.
  bool (*allow_eval)(ExecutionContext* owner) = nullptr;
  // Counts a feature use for `owner`.
  void (*count_feature)(ExecutionContext* owner, uint16_t feature_id) = nullptr;
  // Installs the instance's cross-origin checks: the failed-access-check callback and the
  // wrapper-creation hooks.
  void (*install_access_checks)(v8::Isolate* isolate) = nullptr;
  // Registers the instance's heap-snapshot callbacks (node groups and retainer edges).
  void (*install_heap_profiler_callbacks)(v8::Isolate* isolate) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetScriptEngineStartupHooks(const ScriptEngineStartupHooks* hooks);
// Counts `feature_id` for `owner` through the installed hook (nothing for a null owner, while
// counting is suppressed or without a hook).
void CountFeatureUse(ExecutionContext* owner, uint16_t feature_id);

class MainThreadScriptEngine {
 public:
  ~MainThreadScriptEngine();
  MainThreadScriptEngine(const MainThreadScriptEngine&) = delete;
  MainThreadScriptEngine& operator=(const MainThreadScriptEngine&) = delete;

  v8::Isolate* isolate() const;
  // The instance's instrumentation sink (its debugger link), made at start-up.
  InstrumentationSink* instrumentation_sink() const { return sink_.get(); }

 private:
  friend std::unique_ptr<MainThreadScriptEngine> StartMainThreadScriptEngine();
  MainThreadScriptEngine();

  std::unique_ptr<EngineInstanceStarter> starter_;
  std::unique_ptr<InstrumentationSink> sink_;
};

// The instrumentation sink of the running main engine, or null.
InstrumentationSink* MainThreadInstrumentationSink();

// The start-up sequence (see above); a second start while the first engine lives is a fatal trap,
// and so is a start-up off the main thread.
std::unique_ptr<MainThreadScriptEngine> StartMainThreadScriptEngine();

// The per-instance callbacks: feature-use counting and the synchronous WebAssembly size checks.
void ConfigureEngineInstance(v8::Isolate* isolate);

// The one-time module set-up (static name tables); later calls do nothing. Main thread only.
void InitializeEngineModule();

// The engine's fatal handlers: both end the process; memory exhaustion first raises exception
// code 0xE0000008 so crash reports can tell it apart.
[[noreturn]] void OnEngineFatalError(const char* location, const char* message);
[[noreturn]] void OnEngineOutOfMemory(const char* location, bool is_heap);

// The code-generation answer for `context`: allowed only through its execution context's
// policies (no execution context: refused); the source is never replaced.
v8::ModifyCodeGenerationFromStringsResult AllowCodeGenerationFromStrings(
    v8::Local<v8::Context> context, v8::Local<v8::Value> source, bool is_code_like);

// True (with a range error thrown) when the call would compile or instantiate more than
// kMaxSynchronousWasmBytes synchronously on the main thread.
bool RefuseLargeBufferCompile(const v8::FunctionCallbackInfo<v8::Value>& info);
bool RefuseLargeModuleInstantiate(const v8::FunctionCallbackInfo<v8::Value>& info);

// Throws a range error made from `text`.
void ThrowSecondNativeErrorText(v8::Isolate* isolate, const char* text);

// Runs the pending microtasks, except on the main thread while script is forbidden.
void PerformMicrotaskCheckpoint(v8::Isolate* isolate);

// The engine's feature-use callback: counts the mapped feature for the current execution context
// (codes 3 to 7, codes above 38 and every code while counting is suppressed are ignored).
void CountEngineFeatureUse(v8::Isolate* isolate, v8::Isolate::UseCounterFeature feature);
// Counts `feature_id` for the execution context of `isolate`'s current context (nothing without
// one or without the document layer's counter).
void CountFeatureUseInCurrentContext(v8::Isolate* isolate, uint16_t feature_id);
// The feature id of an engine feature code, or 0 for one that is not counted.
uint16_t MappedEngineFeature(int32_t code);

}  // namespace engine

#endif  // ENGINE_BINDINGS_STARTUP_SCRIPT_ENGINE_STARTUP_H_
