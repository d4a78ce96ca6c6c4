// EngineBenchInstance: the engine's own script engine instance for a benchmark, on the calling
// thread: the engine heap set up there, a TaskLoop, the instance, and an entered main-world
// context with its ScriptContextState. Made once per process and kept (the benchmarks of a
// process share it).

#ifndef BENCH_ENGINE_BENCH_INSTANCE_H_
#define BENCH_ENGINE_BENCH_INSTANCE_H_

#include <v8.h>

#include <optional>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "runtime_base/heap/gc_thread_data.h"

struct EngineBenchInstance {
  EngineBenchInstance() {
    runtime_base::SetUpEngineHeap();
    loop.emplace(base::TaskLoop::kTypeDefault);
    starter.emplace();
    v8::Isolate* isolate = starter->isolate();
    isolate_scope.emplace(isolate);
    handle_scope.emplace(isolate);
    v8::Local<v8::Context> made = v8::Context::New(isolate);
    context.Reset(isolate, made);
    state = engine::ScriptContextState::Create(made, &engine::MainScriptWorld());
    state->set_owner(this);
    context_scope.emplace(made);
  }

  v8::Isolate* isolate() const { return starter->isolate(); }

  std::optional<base::TaskLoop> loop;
  std::optional<engine::EngineInstanceStarter> starter;
  std::optional<v8::Isolate::Scope> isolate_scope;
  std::optional<v8::HandleScope> handle_scope;
  v8::Global<v8::Context> context;
  engine::PlainRefPointer<engine::ScriptContextState> state;
  std::optional<v8::Context::Scope> context_scope;
};

#endif  // BENCH_ENGINE_BENCH_INSTANCE_H_
