// Cloning a nested script value through the runtime's serializer against the script engine's own
// value serializer alone (no delegate, no envelope, no host objects), side by side.
//
//   build/bench/cloned_value_benchmark
//
// The value is 500 records of a few numbers, a string, a short array and a nested object, with
// one shared sub-object referenced from every record. "Write" measures serialising only; "Clone"
// serialises and reads the result back into the same context.

#include <stdlib.h>
#include <v8.h>

#include <benchmark/benchmark.h>

#include "bench/engine_bench_instance.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/script_value_serializer.h"

namespace {

// Two pairs of benchmarks work on one value built by a script: one pair only writes it, the other
// writes it and reads it back, with one benchmark per serializer in each. All four share one
// engine instance and build the value before the timed loop, so making it is not measured. Each
// iteration adds the byte count it got to a global sum, which keeps the result in use.
size_t g_sink = 0;

// Made on the first call and never deleted, so its destructor does not run during static teardown
// at exit.
EngineBenchInstance& Instance() {
  static EngineBenchInstance* instance = new EngineBenchInstance;
  return *instance;
}

// Returns a local handle, so the caller needs an open HandleScope; each benchmark opens one first.
// ToLocalChecked ends the process if the script fails to compile or run. Record 8, for example,
// has score 12, tags 'a', 'b' and 1, and the same `shared` object as the other 499.
v8::Local<v8::Value> NestedValue() {
  v8::Isolate* isolate = Instance().isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const char* source =
      "(() => { const shared = {kind: 'shared', weights: [0.5, 0.25]};"
      "  return {records: Array.from({length: 500}, (_, i) => ({"
      "    id: i, name: 'record ' + i, score: i * 1.5, tags: ['a', 'b', i % 7],"
      "    position: {x: i, y: -i, label: null}, shared}))}; })()";
  return v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked())
      .ToLocalChecked()
      ->Run(context)
      .ToLocalChecked();
}

void BM_RuntimeSerializerWrite(benchmark::State& state) {
  EngineBenchInstance& instance = Instance();
  v8::HandleScope scope(instance.isolate());
  v8::Local<v8::Value> value = NestedValue();
  for (auto _ : state) {
    engine::SilentBindingErrorState errors(instance.isolate());
    engine::PlainRefPointer<engine::ClonedValueData> data =
        engine::SerializeScriptValue(instance.state.get(), value, nullptr, errors);
    g_sink += data->data_size();
  }
}
BENCHMARK(BM_RuntimeSerializerWrite);

void BM_EngineSerializerWrite(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value = NestedValue();
  for (auto _ : state) {
    v8::ValueSerializer writer(isolate);
    writer.WriteHeader();
    if (!writer.WriteValue(context, value).FromMaybe(false)) state.SkipWithError("write failed");
    // Release hands the buffer to the caller. Without a delegate the writer allocates it with
    // realloc, so free is its match.
    std::pair<uint8_t*, size_t> bytes = writer.Release();
    g_sink += bytes.second;
    free(bytes.first);
  }
}
BENCHMARK(BM_EngineSerializerWrite);

void BM_RuntimeSerializerClone(benchmark::State& state) {
  EngineBenchInstance& instance = Instance();
  v8::HandleScope scope(instance.isolate());
  v8::Local<v8::Value> value = NestedValue();
  for (auto _ : state) {
    // Drops this round's handles before the next one. With the outer scope alone, every copy would
    // stay reachable and the heap would grow with the iteration count.
    v8::HandleScope inner(instance.isolate());
    engine::SilentBindingErrorState errors(instance.isolate());
    engine::PlainRefPointer<engine::ClonedValueData> data =
        engine::SerializeScriptValue(instance.state.get(), value, nullptr, errors);
    v8::Local<v8::Value> copy = engine::DeserializeScriptValue(instance.state.get(), data.get());
    g_sink += copy->IsObject() ? data->data_size() : 0;
  }
}
BENCHMARK(BM_RuntimeSerializerClone);

void BM_EngineSerializerClone(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value = NestedValue();
  for (auto _ : state) {
    v8::HandleScope inner(isolate);
    v8::ValueSerializer writer(isolate);
    writer.WriteHeader();
    if (!writer.WriteValue(context, value).FromMaybe(false)) state.SkipWithError("write failed");
    std::pair<uint8_t*, size_t> bytes = writer.Release();
    // The reader points into the written bytes without owning them, so they are freed only once
    // the copy has been read.
    v8::ValueDeserializer reader(isolate, bytes.first, bytes.second);
    v8::Local<v8::Value> copy;
    if (!reader.ReadHeader(context).FromMaybe(false) || !reader.ReadValue(context).ToLocal(&copy)) {
      state.SkipWithError("read failed");
    }
    g_sink += copy->IsObject() ? bytes.second : 0;
    free(bytes.first);
  }
}
BENCHMARK(BM_EngineSerializerClone);

}  // namespace

BENCHMARK_MAIN();
