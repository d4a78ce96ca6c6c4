// The pause of collections that join the script engine's collector to the engine heap:
//   - a full collection of the script engine with 100,000 live wrappers, which traces their
//     natives on the engine heap and collects that heap too;
//   - the script engine's full collection over 100,000 plain script objects (no wrappers), the
//     baseline;
//   - the engine heap's collector alone over the same 100,000 natives, rooted through their
//     wrapper handles.
//
//   build/bench/wrapper_collection_benchmark
//
// Each iteration is one collection with no engine pointer on the stack. "heap_pause_ms" is the
// engine heap's pause as its statistics count it: in a collection driven by the script engine it
// spans from the final pause to the end of the sweep, so it includes the script engine's own
// marking in between.

#include <v8.h>

#include <optional>

#include <benchmark/benchmark.h>

#include "bench/engine_bench_instance.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

constexpr int kCount = 100000;

class BenchNative : public engine::WrappableObject {
 public:
  static const engine::WrapperTypeRecord kWrapperTypeRecord;
  const engine::WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &kWrapperTypeRecord;
  }
  int32_t value = 0;
};

void InstallBenchNative(v8::Isolate* isolate, const engine::ScriptWorld&,
                        v8::Local<v8::FunctionTemplate> t) {
  engine::SetUpInterfaceTemplate(isolate, t, "BenchNative", {}, 2);
}

v8::Local<v8::FunctionTemplate> BenchNativeTemplate(v8::Isolate* isolate,
                                                    const engine::ScriptWorld& world) {
  return engine::FindOrCreateInterfaceTemplate(isolate, world, &BenchNative::kWrapperTypeRecord,
                                               &InstallBenchNative);
}

const engine::WrapperTypeRecord BenchNative::kWrapperTypeRecord = {
    engine::kEngineOwnedWrapperTag,
    &BenchNativeTemplate,
    nullptr,
    nullptr,
    nullptr,
    "BenchNative",
    engine::kWrapperClassIdOther << 1};

struct Engine : EngineBenchInstance {
  // `name` = an array of `kCount` wrappers of new natives (or plain objects).
  void FillGlobal(const char* name, bool wrappers) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> current = isolate()->GetCurrentContext();
    v8::Local<v8::Array> array = v8::Array::New(isolate(), kCount);
    for (int i = 0; i < kCount; ++i) {
      v8::Local<v8::Value> element;
      if (wrappers) {
        element = engine::WrapNative(engine::MakeGarbageCollected<BenchNative>(), {}, isolate());
      } else {
        element = v8::Object::New(isolate());
      }
      array->Set(current, static_cast<uint32_t>(i), element).Check();
    }
    current->Global()->Set(current, engine::EngineStringFromText(isolate(), name), array).Check();
  }

  void ClearGlobal(const char* name) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> current = isolate()->GetCurrentContext();
    current->Global()
        ->Set(current, engine::EngineStringFromText(isolate(), name), v8::Null(isolate()))
        .Check();
    FullCollection();
  }

  void FullCollection() {
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  }
};

Engine& TheEngine() {
  static Engine* engine = new Engine;  // lives for the process
  return *engine;
}

template <typename Collect>
void MeasureCollections(benchmark::State& state, Collect collect) {
  runtime_base::GcThreadData* data = engine::CurrentGcThreadData();
  double heap_pause_ns = 0;
  for (auto _ : state) {
    collect();
    heap_pause_ns += static_cast<double>(runtime_base::GetGcHeapStatistics(data).last_pause_ns);
  }
  state.counters["heap_pause_ms"] =
      benchmark::Counter(heap_pause_ns / 1e6 / static_cast<double>(state.iterations()));
  state.counters["live_wrappers"] =
      benchmark::Counter(static_cast<double>(data->heap->wrapper_count.load()));
}

void BM_FullCollectionWith100kWrappers(benchmark::State& state) {
  Engine& engine = TheEngine();
  engine.FillGlobal("nodes", true);
  MeasureCollections(state, [&] { engine.FullCollection(); });
  engine.ClearGlobal("nodes");
}

void BM_ScriptEngineFullCollection100kPlainObjects(benchmark::State& state) {
  Engine& engine = TheEngine();
  engine.FillGlobal("plain", false);
  MeasureCollections(state, [&] { engine.FullCollection(); });
  engine.ClearGlobal("plain");
}

void BM_EngineHeapAloneOver100kNatives(benchmark::State& state) {
  Engine& engine = TheEngine();
  engine.FillGlobal("nodes", true);
  MeasureCollections(state, [&] { engine::CollectGarbageNow(); });
  engine.ClearGlobal("nodes");
}

BENCHMARK(BM_FullCollectionWith100kWrappers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptEngineFullCollection100kPlainObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineHeapAloneOver100kNatives)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
