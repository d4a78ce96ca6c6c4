// The script bindings against hand-written engine code doing the same work:
//   - a bound member (string in, integer out, holder-mode native object) against a hand-written
//     engine callback that unwraps, checks and converts by itself;
//   - Value conversion of twitter.json both ways against the engine's own JSON parse and
//     stringify of the same document.

#include <uv.h>
#include <v8.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/api/binding/binding_teardown.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/process/loop_task_runner.h"
#include "base/values/json_reader.h"
#include "bench/bench_data.h"
#include "runtime_base/process/engine_instance_holder.h"
#include "runtime_base/process/script_engine_support.h"

namespace {

// The native object behind both measured members. Its work is close to nothing, so the timings
// show mostly the cost of getting from script to Measure and back.
class Measured final : public app::ScriptExposedObject {
 public:
  static const app::ScriptClassTag kScriptClass;
  Measured() : ScriptExposedObject(&kScriptClass) {}
  // Counts UTF-8 bytes, not script characters; for the 'abcdef' of the benchmark loop both are 6.
  int32_t Measure(const std::string& text) { return static_cast<int32_t>(text.size()); }
};
const app::ScriptClassTag Measured::kScriptClass = {"Measured", nullptr};

// The same member written by hand: no cursor, no tuple, no class check.
void HandWrittenMeasure(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The handWritten template has no signature, so V8 passes the receiver as the holder: for
  // m.handWritten(...) that is the wrapper m.
  v8::Local<v8::Object> holder = info.Holder();
  // Has to come before the read of field 0, which is valid only on an object with internal fields.
  // Another kind of receiver gets undefined back, not an exception.
  if (holder->InternalFieldCount() != 1) return;
  // The field holds an untyped pointer, so it is first read as the base class and then cast down.
  // Neither cast checks anything: the code relies on this callback being installed only on the
  // class whose wrapper carries a Measured.
  auto* self = static_cast<Measured*>(
      static_cast<app::ScriptExposedObject*>(holder->GetAlignedPointerFromInternalField(0)));
  if (self == nullptr || info.Length() < 1 || !info[0]->IsString()) {
    // ThrowException only schedules the exception for when the callback returns, hence the return
    // right after it.
    isolate->ThrowException(v8::Exception::TypeError(
        v8::String::NewFromUtf8Literal(isolate, "Argument 0 has the wrong type")));
    return;
  }
  v8::String::Utf8Value text(isolate, info[0]);
  // The length is passed along so that a NUL inside the script string does not cut the text short.
  info.GetReturnValue().Set(self->Measure(std::string(*text, text.length())));
}

// One engine instance for the whole run, with an entered context.
struct Engine {
  // The order matters: V8 needs its platform before an isolate exists, the isolate must be entered
  // before handles are made, and the handle scope must be open before Context::New returns a local
  // handle.
  Engine() {
    runtime_base::StartEnginePlatform();
    runtime_base::InstallEngineEntropySource();
    runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
                                          runtime_base::GcExposure::kHidden,
                                          runtime_base::GetSharedArrayBufferAllocator());
    holder = std::make_unique<runtime_base::EngineInstanceHolder>(
        base::MakeRefCounted<app::LoopTaskRunner>(uv_default_loop()), uv_default_loop());
    isolate = holder->isolate();
    isolate_scope.emplace(isolate);
    handle_scope.emplace(isolate);
    v8::Local<v8::Context> local = v8::Context::New(isolate);
    context.Reset(isolate, local);
    context_scope.emplace(local);

    v8::Local<v8::FunctionTemplate> measured_class = v8::FunctionTemplate::New(isolate);
    // HandWrittenMeasure accepts only objects with exactly one internal field, so this count and
    // its check must change together.
    measured_class->InstanceTemplate()->SetInternalFieldCount(1);
    // Both members sit on the same prototype, so finding them costs the script the same and the
    // difference left is the callback path.
    measured_class->PrototypeTemplate()->Set(
        isolate, "bound", app::CreateMemberTemplate(isolate, app::BindMethod(&Measured::Measure)));
    measured_class->PrototypeTemplate()->Set(
        isolate, "handWritten", v8::FunctionTemplate::New(isolate, &HandWrittenMeasure));
    // The template must be complete by now: V8 does not allow changes to it once a function has
    // been made from it.
    v8::Local<v8::Object> wrapper =
        measured_class->GetFunction(local).ToLocalChecked()->NewInstance(local).ToLocalChecked();
    (new Measured)->AttachWrapper(isolate, wrapper);
    // The benchmark scripts reach the object by the name m. The global property also keeps the
    // wrapper reachable, so garbage collection cannot take it between runs.
    local->Global()->Set(local, v8::String::NewFromUtf8Literal(isolate, "m"), wrapper).Check();
  }

  // Makes a new local handle on each call, so the caller needs an open handle scope.
  v8::Local<v8::Context> Context() const { return context.Get(isolate); }

  // Returns the value of the script's last expression, in the caller's handle scope. A syntax
  // error or an uncaught exception ends the process through ToLocalChecked.
  v8::Local<v8::Value> Run(const std::string& source) {
    v8::Local<v8::String> text =
        v8::String::NewFromUtf8(isolate, source.data(), v8::NewStringType::kNormal,
                                static_cast<int>(source.size()))
            .ToLocalChecked();
    return v8::Script::Compile(Context(), text).ToLocalChecked()->Run(Context()).ToLocalChecked();
  }

  // Members are destroyed in reverse order, so the scopes are declared after the holder that the
  // isolate comes from. They are optional because they can only be entered once the constructor
  // has that isolate.
  std::unique_ptr<runtime_base::EngineInstanceHolder> holder;
  v8::Isolate* isolate = nullptr;
  std::optional<v8::Isolate::Scope> isolate_scope;
  std::optional<v8::HandleScope> handle_scope;
  v8::Global<v8::Context> context;
  std::optional<v8::Context::Scope> context_scope;
};

// Created by the first benchmark that asks for it, so a run whose filter selects none that do
// never starts the engine.
Engine& TheEngine() {
  static Engine* engine = new Engine;  // lives for the whole run
  return *engine;
}

// Many calls per iteration spread the cost of entering the script from C++, which would otherwise
// be a large part of so short a call.
constexpr int kCallsPerIteration = 1000;

// Compiles one script function that calls the member in a loop, then times calls of that function.
// The parentheses make the function the value of the script; with "bound" it sums
// m.bound('abcdef') 1000 times and returns 6000.
void RunMemberLoop(benchmark::State& state, const char* member) {
  Engine& engine = TheEngine();
  v8::HandleScope scope(engine.isolate);
  v8::Local<v8::Function> loop =
      engine
          .Run(std::string("(function() { let n = 0; for (let i = 0; i < ") +
               std::to_string(kCallsPerIteration) + "; ++i) n += m." + member +
               "('abcdef'); return n; })")
          .As<v8::Function>();
  for (auto _ : state) {
    v8::Local<v8::Value> result =
        loop->Call(engine.Context(), v8::Undefined(engine.isolate), 0, nullptr).ToLocalChecked();
    benchmark::DoNotOptimize(result);
  }
  // Counts member calls, not iterations: 500 iterations are reported as 500,000 items.
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void BM_BoundMember(benchmark::State& state) { RunMemberLoop(state, "bound"); }
void BM_HandWrittenCallback(benchmark::State& state) { RunMemberLoop(state, "handWritten"); }
BENCHMARK(BM_BoundMember);
BENCHMARK(BM_HandWrittenCallback);

const std::string& TwitterText() {
  static const std::string* text = new std::string(ReadBenchData("json/twitter.json"));
  return *text;
}

// False after marking the benchmark skipped when the document's file is missing or empty (the
// script engine's parse of empty text throws, and the tree read from it is null).
bool HaveTwitterText(benchmark::State& state) {
  if (!TwitterText().empty()) return true;
  state.SkipWithError("the document's file is not installed");
  return false;
}

v8::Local<v8::String> TwitterString(v8::Isolate* isolate) {
  const std::string& text = TwitterText();
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

void BM_ValueToScript(benchmark::State& state) {
  if (!HaveTwitterText(state)) return;
  Engine& engine = TheEngine();
  std::unique_ptr<base::Value> tree = base::ReadJson(TwitterText());
  for (auto _ : state) {
    // Releases the handles of each converted tree; without it they would pile up over the
    // iterations and keep every result alive.
    v8::HandleScope scope(engine.isolate);
    benchmark::DoNotOptimize(app::ToScriptValue(engine.isolate, *tree));
  }
  // All four conversion benchmarks count the bytes of the source file, whatever the size of their
  // own output, so their rates compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TwitterText().size()));
}

void BM_EngineJsonParse(benchmark::State& state) {
  if (!HaveTwitterText(state)) return;
  Engine& engine = TheEngine();
  // The outer scope keeps the source string alive for the whole run, while the inner one drops
  // each parsed result.
  v8::HandleScope outer(engine.isolate);
  v8::Local<v8::String> text = TwitterString(engine.isolate);
  for (auto _ : state) {
    v8::HandleScope scope(engine.isolate);
    benchmark::DoNotOptimize(v8::JSON::Parse(engine.Context(), text).ToLocalChecked());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TwitterText().size()));
}

void BM_ScriptToValue(benchmark::State& state) {
  if (!HaveTwitterText(state)) return;
  Engine& engine = TheEngine();
  v8::HandleScope outer(engine.isolate);
  // Parsed once ahead of the loop, so only the walk over the finished script object is timed.
  v8::Local<v8::Value> parsed =
      v8::JSON::Parse(engine.Context(), TwitterString(engine.isolate)).ToLocalChecked();
  for (auto _ : state) {
    // The tree is freed at the end of each iteration, so its destruction is part of the time.
    std::unique_ptr<base::Value> tree = app::ScriptValueToValue({}, parsed, engine.Context());
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TwitterText().size()));
}

void BM_EngineJsonStringify(benchmark::State& state) {
  if (!HaveTwitterText(state)) return;
  Engine& engine = TheEngine();
  v8::HandleScope outer(engine.isolate);
  v8::Local<v8::Value> parsed =
      v8::JSON::Parse(engine.Context(), TwitterString(engine.isolate)).ToLocalChecked();
  for (auto _ : state) {
    v8::HandleScope scope(engine.isolate);
    benchmark::DoNotOptimize(v8::JSON::Stringify(engine.Context(), parsed).ToLocalChecked());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TwitterText().size()));
}

BENCHMARK(BM_ValueToScript);
BENCHMARK(BM_EngineJsonParse);
BENCHMARK(BM_ScriptToValue);
BENCHMARK(BM_EngineJsonStringify);

}  // namespace

BENCHMARK_MAIN();
