// Engine start-up: the main-thread script engine start-up with every callback installed, then a
// main-world context with its context state running a one-line script, side by side with a bare
// script engine instance (registered with the same engine platform) and a plain context running
// the same line. Each iteration starts and tears down the whole instance.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <optional>

#include <benchmark/benchmark.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/process/script_engine_support.h"

namespace {

constexpr char kOneLine[] = "var answer = 6 * 7; answer";

int32_t RunOneLine(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::Local<v8::String> source = v8::String::NewFromUtf8Literal(isolate, kOneLine);
  v8::Local<v8::Script> script = v8::Script::Compile(context, source).ToLocalChecked();
  return script->Run(context).ToLocalChecked()->Int32Value(context).FromJust();
}

base::TaskLoop& BenchLoop() {
  static base::TaskLoop* loop = [] {
    runtime_base::SetUpEngineHeap();
    return new base::TaskLoop(base::TaskLoop::kTypeDefault);
  }();
  return *loop;
}

void BM_EngineStartupWithFirstWindowContext(benchmark::State& state) {
  BenchLoop();
  for (auto _ : state) {
    std::unique_ptr<engine::MainThreadScriptEngine> started = engine::StartMainThreadScriptEngine();
    v8::Isolate* isolate = started->isolate();
    {
      v8::Isolate::Scope isolate_scope(isolate);
      v8::HandleScope handles(isolate);
      v8::Local<v8::Context> context = v8::Context::New(isolate);
      context->AllowCodeGenerationFromStrings(false);
      auto context_state = engine::ScriptContextState::Create(context, &engine::MainScriptWorld());
      v8::Context::Scope in_context(context);
      benchmark::DoNotOptimize(RunOneLine(isolate, context));
    }
    started.reset();
  }
}
BENCHMARK(BM_EngineStartupWithFirstWindowContext)->Unit(benchmark::kMillisecond);

void BM_BareEngineWithContext(benchmark::State& state) {
  BenchLoop();
  // The engine and its platform are initialised once per process, as for the engine above.
  engine::StartMainThreadScriptEngine().reset();
  node::MultiIsolatePlatform* platform = runtime_base::GetEnginePlatform();
  for (auto _ : state) {
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = runtime_base::GetSharedArrayBufferAllocator();
    v8::Isolate* isolate = v8::Isolate::Allocate();
    platform->RegisterIsolate(isolate, uv_default_loop());
    v8::Isolate::Initialize(isolate, params);
    {
      v8::Isolate::Scope isolate_scope(isolate);
      v8::HandleScope handles(isolate);
      v8::Local<v8::Context> context = v8::Context::New(isolate);
      v8::Context::Scope in_context(context);
      benchmark::DoNotOptimize(RunOneLine(isolate, context));
    }
    platform->UnregisterIsolate(isolate);
    isolate->Dispose();
  }
}
BENCHMARK(BM_BareEngineWithContext)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
