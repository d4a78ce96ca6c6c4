/*
 * Brings up the main thread's V8 isolate and answers the calls V8 makes back into the engine.
 * StartMainThreadScriptEngine creates the isolate through the starter, registers the callbacks,
 * then publishes the sink; the MainThreadScriptEngine destructor takes this down in the opposite
 * order. Questions that need a document (may this context use eval, who gets this feature count)
 * are resolved to an ExecutionContext and passed on through g_hooks, and a missing owner or hook
 * means refusal or no count. The WebAssembly callbacks test the calling thread themselves, so the
 * same set can be installed on a worker's isolate.
 */
#include "engine/bindings/startup/script_engine_startup.h"

#include <stdio.h>

#include <atomic>

#include "base/check/check.h"
#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/bindings/startup/instrumentation_sink.h"
#include "engine/bindings/support/static_name_table.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/process/script_engine_support.h"
#include "win/exceptions/unhandled_exception_filter.h"

namespace engine {

namespace {

// Borrowed, not copied: the struct must stay alive until it is replaced or set back to null.
// Callbacks read it at the time of each call.
const ScriptEngineStartupHooks* g_hooks = nullptr;
// Raised by the start and lowered by the engine's destructor, so engines may follow one another
// but not overlap.
bool g_main_engine_running = false;
// Points into the running engine's sink_, which owns the object; the destructor clears this before
// it frees the sink.
InstrumentationSink* g_instrumentation_sink = nullptr;
bool g_module_initialized = false;

constexpr uint32_t kOutOfMemoryExceptionCode = 0xE0000008;
constexpr uint32_t kOutOfMemoryExceptionFlags = 1;

// Both texts name 4KB in words, so a change of kMaxSynchronousWasmBytes has to be repeated in
// them.
constexpr char kWasmTooLargeMessage[] =
    "WebAssembly.Compile is disallowed on the main thread, if the buffer size is larger than 4KB. "
    "Use WebAssembly.compile, or compile on a worker thread.";
constexpr char kWasmInstanceTooLargeMessage[] =
    "WebAssembly.Instance is disallowed on the main thread, if the buffer size is larger than "
    "4KB. Use WebAssembly.instantiate.";

// Feature ids of the engine's feature codes 0 to 38 (0: not counted).
constexpr uint16_t kEngineFeatureIds[] = {
    473,  556,  748,  0,    0,    0,    0,    0,    1075, 1076, 1077, 1096, 1097,
    1133, 1134, 1135, 1136, 1137, 1138, 1139, 1235, 1236, 1237, 1238, 1390, 1391,
    1392, 1393, 1394, 1395, 1396, 1397, 1398, 1404, 1445, 1446, 1764, 1765, 1766};
// The table is indexed by feature code, so a lost or extra entry would shift the ids of all codes
// after it. This catches a wrong length, not a swapped pair.
static_assert(sizeof(kEngineFeatureIds) / sizeof(kEngineFeatureIds[0]) == 39);

// The comparison is strict: 4096 bytes pass, 4097 do not. A view is measured by its own length, so
// a 100-byte view on a large buffer passes. For other values the answer is false, which leaves V8
// to report a wrong argument in its own way.
bool ExceedsSynchronousLimit(v8::Local<v8::Value> value) {
  if (value->IsArrayBuffer()) {
    return value.As<v8::ArrayBuffer>()->ByteLength() > kMaxSynchronousWasmBytes;
  }
  if (value->IsArrayBufferView()) {
    return value.As<v8::ArrayBufferView>()->ByteLength() > kMaxSynchronousWasmBytes;
  }
  return false;
}

// After each microtask checkpoint (the end of every task that ran script, and explicit ones): the
// rejections the task queued are examined in a task of their own, on this thread.
void ProcessRejectionsOfTheTask(v8::Isolate*, void*) {
  RejectedPromiseTracker::ForProcess()->ProcessQueue();
}

}  // namespace

void SetScriptEngineStartupHooks(const ScriptEngineStartupHooks* hooks) { g_hooks = hooks; }

MainThreadScriptEngine::MainThreadScriptEngine()
    : starter_(std::make_unique<EngineInstanceStarter>()) {}

// The sink goes first, because taking it off as debugger link still needs the isolate that
// starter_ holds. The running flag falls last, so a new start is refused until the old instance is
// gone.
MainThreadScriptEngine::~MainThreadScriptEngine() {
  if (sink_ != nullptr) {
    // An inspector may have put its own link in place since the start; that one is left alone.
    if (EngineDebuggerLink::From(isolate()) == sink_.get()) {
      EngineDebuggerLink::Install(isolate(), nullptr);
    }
    g_instrumentation_sink = nullptr;
    sink_.reset();
  }
  starter_.reset();
  g_main_engine_running = false;
}

v8::Isolate* MainThreadScriptEngine::isolate() const { return starter_->isolate(); }

std::unique_ptr<MainThreadScriptEngine> StartMainThreadScriptEngine() {
  KILN_CHECK(runtime_base::IsMainThread(), "the main script engine starts on the main thread");
  KILN_CHECK(!g_main_engine_running, "the main script engine is already running");
  // Comes after both checks, so a refused start has built nothing.
  InitializeEngineModule();

  // The starter makes the instance with its data, joins its collector to the engine heap and
  // registers it as the main engine instance.
  std::unique_ptr<MainThreadScriptEngine> engine(new MainThreadScriptEngine());
  g_main_engine_running = true;
  v8::Isolate* isolate = engine->isolate();
  ConfigureEngineInstance(isolate);
  // This handler and the fatal one are set here and not in ConfigureEngineInstance, so an instance
  // that gets only the latter does not receive them from this code.
  isolate->SetOOMErrorHandler(&OnEngineOutOfMemory);
  isolate->SetFatalErrorHandler(&OnEngineFatalError);
  // kMessageAll asks for messages of all levels; a plain AddMessageListener would deliver errors
  // alone.
  isolate->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage, v8::Isolate::kMessageAll);
  // The two install hooks are consulted just once, here. Hooks set after the start still serve
  // allow_eval and count_feature, which are looked up per call, but their installers do not run
  // for this isolate.
  if (g_hooks != nullptr && g_hooks->install_access_checks != nullptr) {
    g_hooks->install_access_checks(isolate);
  }
  // V8 asks this callback only for contexts on which AllowCodeGenerationFromStrings(false) was
  // called; other contexts evaluate strings without a question.
  isolate->SetModifyCodeGenerationFromStringsCallback(&AllowCodeGenerationFromStrings);
  isolate->SetPromiseRejectCallback(&OnMainThreadPromiseReject);
  // Running after the checkpoint means that a handler attached by one of its microtasks is already
  // in place when the rejections are examined.
  isolate->AddMicrotasksCompletedCallback(&ProcessRejectionsOfTheTask);
  if (isolate->GetHeapProfiler() != nullptr && g_hooks != nullptr &&
      g_hooks->install_heap_profiler_callbacks != nullptr) {
    g_hooks->install_heap_profiler_callbacks(isolate);
  }
  // The instrumentation sink is the instance's debugger link until an inspector attaches its own.
  engine->sink_ = std::make_unique<InstrumentationSink>(isolate);
  g_instrumentation_sink = engine->sink_.get();
  EngineDebuggerLink::Install(isolate, engine->sink_.get());
  return engine;
}

InstrumentationSink* MainThreadInstrumentationSink() { return g_instrumentation_sink; }

void ConfigureEngineInstance(v8::Isolate* isolate) {
  // Uncaught exceptions carry their stack, so reports can name where they were thrown.
  isolate->SetCaptureStackTraceForUncaughtExceptions(true);
  isolate->SetUseCounterCallback(&CountEngineFeatureUse);
  isolate->SetWasmModuleCallback(&RefuseLargeBufferCompile);
  isolate->SetWasmInstanceCallback(&RefuseLargeModuleInstantiate);
}

void InitializeEngineModule() {
  if (g_module_initialized) return;
  // Never lowered again, so an engine started after an earlier one was destroyed finds the tables
  // already made.
  g_module_initialized = true;
  InitializeStaticNameTables();
}

void OnEngineFatalError(const char* location, const char* message) {
  // V8 may pass no location or message, and a null for %s is undefined behaviour, hence the
  // substitutes.
  fprintf(stderr, "script engine fatal error in %s: %s\n", location ? location : "?",
          message ? message : "");
  KILN_CHECK(false, "the script engine stopped with a fatal error");
  // Holds only because a failed KILN_CHECK does not return; the function is declared noreturn and
  // must not fall off its end.
  __builtin_unreachable();
}

void OnEngineOutOfMemory(const char* location, bool is_heap) {
  fprintf(stderr, "script engine out of memory in %s (%s)\n", location ? location : "?",
          is_heap ? "heap" : "process");
  // The text is printed first, since control is not expected back from the raise. The check below
  // ends the process should it return after all.
  win::RaiseException(kOutOfMemoryExceptionCode, kOutOfMemoryExceptionFlags, 0, nullptr);
  KILN_CHECK(false, "the script engine ran out of memory");
  __builtin_unreachable();
}

v8::ModifyCodeGenerationFromStringsResult AllowCodeGenerationFromStrings(
    v8::Local<v8::Context> context, v8::Local<v8::Value>, bool) {
  v8::ModifyCodeGenerationFromStringsResult result;
  // Refusal is the starting answer, and just the hook can change it. The modified source stays
  // unset, so V8 evaluates the string it was given.
  result.codegen_allowed = false;
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner != nullptr && g_hooks != nullptr && g_hooks->allow_eval != nullptr) {
    result.codegen_allowed = g_hooks->allow_eval(owner);
  }
  return result;
}

// Returning true tells V8 that the call is dealt with and an exception is pending; false lets the
// normal compilation go on.
bool RefuseLargeBufferCompile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!runtime_base::IsMainThread() || info.Length() < 1) return false;
  if (!ExceedsSynchronousLimit(info[0])) return false;
  ThrowSecondNativeErrorText(info.GetIsolate(), kWasmTooLargeMessage);
  return true;
}

// Catches modules the compile check did not see: one of 5000 bytes made by the asynchronous
// WebAssembly.compile arrives here and is refused. The size is that of the module's wire bytes,
// not of the generated code. The type test has to precede the cast.
bool RefuseLargeModuleInstantiate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!runtime_base::IsMainThread() || info.Length() < 1 || !info[0]->IsWasmModuleObject()) {
    return false;
  }
  v8::CompiledWasmModule compiled = info[0].As<v8::WasmModuleObject>()->GetCompiledModule();
  if (compiled.GetWireBytesRef().size() <= kMaxSynchronousWasmBytes) return false;
  ThrowSecondNativeErrorText(info.GetIsolate(), kWasmInstanceTooLargeMessage);
  return true;
}

// The error object is made in the isolate's current context, so one must be entered. Script sees
// the exception once the calling callback returns to V8.
void ThrowSecondNativeErrorText(v8::Isolate* isolate, const char* text) {
  v8::Local<v8::String> message;
  if (!v8::String::NewFromUtf8(isolate, text).ToLocal(&message)) return;
  isolate->ThrowException(v8::Exception::RangeError(message));
}

void PerformMicrotaskCheckpoint(v8::Isolate* isolate) {
  // A skipped checkpoint loses nothing: the microtasks stay queued in V8 until a later one. The
  // forbidden count is consulted on the main thread alone.
  if (runtime_base::IsMainThread() && ScriptForbiddenCount() != 0) return;
  isolate->PerformMicrotaskCheckpoint();
}

uint16_t MappedEngineFeature(int32_t code) {
  // Codes outside the table, such as -1 or 39, give 0 like the uncounted entries inside it, so
  // callers need one test. Code 2 gives 748.
  if (code < 0 || code >= static_cast<int32_t>(sizeof(kEngineFeatureIds) / sizeof(uint16_t))) {
    return 0;
  }
  return kEngineFeatureIds[code];
}

// Code 38 becomes id 1766 and goes to the hook; code 5 becomes 0 and stops here.
void CountEngineFeatureUse(v8::Isolate* isolate, v8::Isolate::UseCounterFeature feature) {
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  if (data == nullptr || data->use_counting_suppressed()) return;
  uint16_t id = MappedEngineFeature(static_cast<int32_t>(feature));
  if (id != 0) CountFeatureUseInCurrentContext(isolate, id);
}

void CountFeatureUseInCurrentContext(v8::Isolate* isolate, uint16_t feature_id) {
  if (g_hooks == nullptr || g_hooks->count_feature == nullptr) return;
  ExecutionContext* owner = CurrentScriptContextOwner(isolate);
  if (owner != nullptr) g_hooks->count_feature(owner, feature_id);
}

void CountFeatureUse(ExecutionContext* owner, uint16_t feature_id) {
  if (owner == nullptr || g_hooks == nullptr || g_hooks->count_feature == nullptr) return;
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  // The isolate matters just for its suppression flag. With none on this thread the use is still
  // counted, because the owner was given by the caller.
  if (isolate != nullptr) {
    EngineInstanceData* data = EngineInstanceData::From(isolate);
    if (data != nullptr && data->use_counting_suppressed()) return;
  }
  g_hooks->count_feature(owner, feature_id);
}

}  // namespace engine
