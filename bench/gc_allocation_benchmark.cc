// Allocation on the engine heap (engine/heap/gc_allocation.h) against the script engine's own
// young generation, side by side: each iteration allocates a chain of N two-reference objects
// (N = 1,000, 10,000 and 100,000), each pointing to the one before.
//   - the engine heap: MakeGarbageCollected of a 16-byte node; between iterations (outside the
//     timing) a collection frees the chain, as a task boundary would;
//   - the script engine: an optimised script function building the chain from object literals
//     with two fields; its young-generation collections run whenever it decides, inside the
//     timing (the chain is dead after each iteration, so they find little to keep).
// "ns_per_object" is the time of one allocation.
//
//   build-rel/bench/gc_allocation_benchmark
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include <v8.h>

#include <benchmark/benchmark.h>

#include "bench/engine_bench_instance.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_tracing.h"

namespace {

struct EngineNode {
  void Trace(engine::GcTracer* tracer) const {
    tracer->TraceMember(left);
    tracer->TraceMember(right);
  }
  EngineNode* left = nullptr;
  EngineNode* right = nullptr;
};

EngineBenchInstance& Instance() {
  static EngineBenchInstance* instance = new EngineBenchInstance;
  return *instance;
}

void ReportPerObject(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_object"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineHeapAllocate(benchmark::State& state) {
  Instance();
  const int64_t count = state.range(0);
  engine::CollectGarbageNow();
  for (auto _ : state) {
    EngineNode* head = nullptr;
    for (int64_t i = 0; i < count; ++i) {
      EngineNode* node = engine::MakeGarbageCollected<EngineNode>();
      node->left = head;
      head = node;
    }
    benchmark::DoNotOptimize(head);
    state.PauseTiming();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  ReportPerObject(state);
}
BENCHMARK(BM_EngineHeapAllocate)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ScriptEngineYoungGeneration(benchmark::State& state) {
  EngineBenchInstance& instance = Instance();
  v8::Isolate* isolate = instance.isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> source = v8::String::NewFromUtf8Literal(
      isolate,
      "(function (n) { let head = null;"
      " for (let i = 0; i < n; ++i) head = {left: head, right: null};"
      " return head; })");
  v8::Local<v8::Function> build = v8::Local<v8::Function>::Cast(
      v8::Script::Compile(context, source).ToLocalChecked()->Run(context).ToLocalChecked());
  v8::Local<v8::Value> count = v8::Integer::New(isolate, static_cast<int32_t>(state.range(0)));
  // Warm-up, so that the timed calls run optimised code.
  for (int i = 0; i < 50; ++i) {
    v8::HandleScope round(isolate);
    build->Call(context, v8::Undefined(isolate), 1, &count).ToLocalChecked();
  }
  for (auto _ : state) {
    v8::HandleScope round(isolate);
    benchmark::DoNotOptimize(
        *build->Call(context, v8::Undefined(isolate), 1, &count).ToLocalChecked());
  }
  ReportPerObject(state);
}
BENCHMARK(BM_ScriptEngineYoungGeneration)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
