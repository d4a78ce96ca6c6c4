// Sequence and dictionary conversions against plain script-engine loops doing the same reads: a
// 10,000-element array of numbers, and a 20-member option bag of numbers.
//
//   build/bench/script_conversion_benchmark
//
// The conversion side goes through ConvertScriptValueToSequence and DictionaryMemberReader (with
// their error state, limits and cached member names); the plain side reads the same properties
// with the engine's own calls and internalized names made once.

#include <v8.h>

#include <string>

#include <benchmark/benchmark.h>

#include "bench/engine_bench_instance.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dictionary_record.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/conversions/script_value_conversion.h"

namespace {

// Pits the conversion layer against raw V8 calls on the same two inputs, in two pairs of
// benchmarks. Each benchmark evaluates its input once, before its timed loop, and converts it
// afresh in every iteration. An outer handle scope keeps the input alive for the whole run, while
// an inner one drops the handles that an iteration creates. Iterations add the last converted
// number to one shared total.
double g_sink = 0;

// Made on first use and never deleted, so no engine teardown runs among the static destructors at
// exit.
EngineBenchInstance& Instance() {
  static EngineBenchInstance* instance = new EngineBenchInstance;
  return *instance;
}

// The returned handle lives in the caller's HandleScope, so one must be open. A source that fails
// to compile or throws aborts the process in ToLocalChecked.
v8::Local<v8::Value> Evaluate(const char* source) {
  v8::Isolate* isolate = Instance().isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  return v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked())
      .ToLocalChecked()
      ->Run(context)
      .ToLocalChecked();
}

// Position, name and value agree: kKeys[i] names the member of kBag whose value is i, so
// members[19] ends up as 19. A name added here needs kKeyCount and kBag changed with it.
const char* const kKeys[] = {"m00", "m01", "m02", "m03", "m04", "m05", "m06", "m07", "m08", "m09",
                             "m10", "m11", "m12", "m13", "m14", "m15", "m16", "m17", "m18", "m19"};
constexpr size_t kKeyCount = 20;
// The parentheses make the braces an object literal; bare braces would parse as a block statement.
const char kBag[] =
    "({m00: 0, m01: 1, m02: 2, m03: 3, m04: 4, m05: 5, m06: 6, m07: 7, m08: 8, m09: 9,"
    "  m10: 10, m11: 11, m12: 12, m13: 13, m14: 14, m15: 15, m16: 16, m17: 17, m18: 18, m19: 19})";

void BM_SequenceConversion(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> array = Evaluate("Array.from({length: 10000}, (_, i) => i * 0.5)");
  for (auto _ : state) {
    v8::HandleScope inner(isolate);
    engine::SilentBindingErrorState errors(isolate);
    engine::BufferVector<double> numbers =
        engine::ConvertScriptValueToSequence<engine::UnrestrictedNumberElement>(array, 1, isolate,
                                                                                errors);
    // Element i holds i * 0.5, so the last one adds 4999.5.
    g_sink += numbers[9999];
  }
}
BENCHMARK(BM_SequenceConversion);

void BM_PlainSequenceLoop(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Array> array =
      Evaluate("Array.from({length: 10000}, (_, i) => i * 0.5)").As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (auto _ : state) {
    v8::HandleScope inner(isolate);
    std::vector<double> numbers;
    uint32_t length = array->Length();
    // Reserving up front limits the vector to one allocation, so regrowth is not part of the plain
    // figure.
    numbers.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
      // Get and NumberValue can both run script and fail, hence the checked unwrapping. The
      // elements here are plain numbers, so neither does.
      numbers.push_back(array->Get(context, i).ToLocalChecked()->NumberValue(context).FromJust());
    }
    g_sink += numbers[9999];
  }
}
BENCHMARK(BM_PlainSequenceLoop);

void BM_DictionaryConversion(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> bag = Evaluate(kBag);
  for (auto _ : state) {
    v8::HandleScope inner(isolate);
    engine::SilentBindingErrorState errors(isolate);
    v8::Local<v8::Object> object;
    if (!engine::BeginDictionaryConversion(bag, &object, errors)) continue;
    engine::DictionaryMemberReader reader(isolate, object, kKeys, kKeyCount, errors);
    double members[kKeyCount];
    for (size_t i = 0; i < kKeyCount; ++i) {
      v8::Local<v8::Value> member;
      if (!reader.Read(i, &member)) break;
      // A missing member counts as 0, where converting undefined would give NaN. The bag defines
      // all 20 names.
      members[i] = member->IsUndefined() ? 0 : engine::ToNumberFast(isolate, member, errors);
    }
    g_sink += members[19];
  }
}
BENCHMARK(BM_DictionaryConversion);

void BM_PlainDictionaryReads(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> bag = Evaluate(kBag).As<v8::Object>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // These handles belong to the outer scope, so they outlive the inner scope of each iteration.
  v8::Local<v8::String> keys[kKeyCount];
  for (size_t i = 0; i < kKeyCount; ++i) {
    keys[i] = v8::String::NewFromUtf8(isolate, kKeys[i], v8::NewStringType::kInternalized)
                  .ToLocalChecked();
  }
  for (auto _ : state) {
    v8::HandleScope inner(isolate);
    double members[kKeyCount];
    for (size_t i = 0; i < kKeyCount; ++i) {
      members[i] = bag->Get(context, keys[i]).ToLocalChecked()->NumberValue(context).FromJust();
    }
    g_sink += members[19];
  }
}
BENCHMARK(BM_PlainDictionaryReads);

}  // namespace

BENCHMARK_MAIN();
