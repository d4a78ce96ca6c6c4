// The engine bindings against bare script-engine function templates: a getter that returns a
// wrapper and a method taking (int, string), each called one million times from script.
//
//   build/bench/bindings_benchmark
//
// The bindings side goes through interface templates from member tables, the wrapper lookup, the
// error state and the conversions; the bare side does the same work with plain templates, one
// stored object and the engine's own conversions.

#include <v8.h>

#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "base/tasks/task_loop.h"
#include "bench/engine_bench_instance.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

// Both take callbacks add to this, so their converted values are used and the work can't be
// dropped as dead. One run of a million calls adds 0 to 999,999 plus 4 per call, 500,003,500,000
// in all, which needs 64 bits.
int64_t g_sink = 0;

class BenchNode : public engine::WrappableObject {
 public:
  static const engine::WrapperTypeRecord kWrapperTypeRecord;
  const engine::WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &kWrapperTypeRecord;
  }
  BenchNode* child = nullptr;
};

// Takes the early return when the child already has a wrapper, so a wrapper is made only when none
// is found: normally on the first of the million reads.
void ChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* node = static_cast<BenchNode*>(engine::NativeOfWrapper(info.Holder()));
  if (engine::SetReturnValueToExistingWrapper(info.GetReturnValue(), node->child)) return;
  info.GetReturnValue().Set(engine::WrapNative(node->child, info.Holder(), info.GetIsolate()));
}

void TakeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  engine::BindingErrorState errors(isolate, engine::kOperationContext, "BenchNode", "take");
  // The engine gives undefined for an argument that was not passed, so without this check a short
  // call would convert undefined instead of throwing.
  if (info.Length() < 2) {
    errors.ThrowTypeError(engine::BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  int32_t number = engine::ToInt32Fast(isolate, info[0], errors, engine::kWrapConversion);
  // Converting an object can run script that throws. The second conversion must not start with
  // that error pending, nor may the number be used.
  if (errors.HadError()) return;
  engine::RefString text = engine::ConvertToRefString(isolate, info[1], errors);
  if (errors.HadError()) return;
  g_sink += number + text.Length();
}

constexpr uint32_t kEveryWorld = engine::kMemberMainWorld | engine::kMemberOtherWorlds;
const engine::MemberEntry kAccessors[] = {
    {"child", &ChildGetter, nullptr, nullptr, nullptr, engine::kMemberOnPrototype | kEveryWorld}};
// The 2 here is the same count that TakeMethod demands; change both together.
const engine::MethodEntry kMethods[] = {
    {"take", &TakeMethod, 2,
     engine::kMemberOnPrototype | engine::kMethodMainWorld | engine::kMethodOtherWorlds}};

// The signature is built from this same template, so the engine refuses a receiver that was not
// made from it. ChildGetter's unchecked cast of the holder relies on that. The trailing 1s are the
// lengths of the two tables and must grow with them.
void InstallBenchNode(v8::Isolate* isolate, const engine::ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  engine::SetUpInterfaceTemplate(isolate, t, "BenchNode", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  engine::DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t,
                          signature, kAccessors, 1);
  engine::DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                        kMethods, 1);
}

v8::Local<v8::FunctionTemplate> BenchNodeTemplate(v8::Isolate* isolate,
                                                  const engine::ScriptWorld& world) {
  return engine::FindOrCreateInterfaceTemplate(isolate, world, &BenchNode::kWrapperTypeRecord,
                                               &InstallBenchNode);
}

// Defined after BenchNodeTemplate because the two refer to each other: the record stores the
// function, and the function passes the record's address to find the template.
const engine::WrapperTypeRecord BenchNode::kWrapperTypeRecord = {
    engine::kEngineOwnedWrapperTag,   &BenchNodeTemplate, nullptr, nullptr, nullptr, "BenchNode",
    engine::kWrapperClassIdOther << 1};

// The bare side: one stored child object and the engine's own conversions.
v8::Global<v8::Object>* g_bare_child = nullptr;

// Makes a fresh local handle to the same stored object on each call; there is no lookup from a
// native object to its wrapper.
void BareChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(g_bare_child->Get(info.GetIsolate()));
}

void BareTakeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2) {
    isolate->ThrowException(v8::Exception::TypeError(engine::EngineStringFromText(isolate, "2")));
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  int32_t number = 0;
  // An empty result means the conversion threw. The exception is already pending, so returning is
  // enough to pass it to the script.
  if (!info[0]->Int32Value(context).To(&number)) return;
  v8::Local<v8::String> text;
  if (!info[1]->ToString(context).ToLocal(&text)) return;
  // The same copy the bindings make of a string they do not share yet.
  std::u16string copy(static_cast<size_t>(text->Length()), u'\0');
  // With no length given, Write copies the whole string and then a terminating zero. The zero
  // lands on the terminator that the u16string already holds past its last character.
  text->Write(isolate, reinterpret_cast<uint16_t*>(copy.data()));
  g_sink += number + static_cast<int64_t>(copy.size());
}

// The constructor makes local handles and uses the current context without opening a handle scope
// or entering a context itself, so both must already be in place when it runs.
struct Engine : EngineBenchInstance {
  Engine() {
    v8::Isolate* isolate = starter->isolate();
    v8::Local<v8::Context> made = context.Get(isolate);

    auto* node = engine::MakeGarbageCollected<BenchNode>();
    // The child is left unwrapped here; ChildGetter wraps it when script first reads it.
    node->child = engine::MakeGarbageCollected<BenchNode>();
    Global("node", engine::WrapNative(node, {}, isolate));

    v8::Local<v8::FunctionTemplate> bare = v8::FunctionTemplate::New(isolate);
    bare->InstanceTemplate()->SetInternalFieldCount(2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, bare);
    // Accessor and method go on the prototype with a signature, as on the bindings side, so the
    // script's property lookups take a like path. All of this must precede GetFunction, since a
    // template may not be changed once instantiated.
    bare->PrototypeTemplate()->SetAccessorProperty(
        engine::EngineStringFromText(isolate, "child"),
        v8::FunctionTemplate::New(isolate, &BareChildGetter, {}, signature));
    bare->PrototypeTemplate()->Set(
        engine::EngineStringFromText(isolate, "take"),
        v8::FunctionTemplate::New(isolate, &BareTakeMethod, {}, signature, 2));
    v8::Local<v8::Function> constructor = bare->GetFunction(made).ToLocalChecked();
    g_bare_child =
        new v8::Global<v8::Object>(isolate, constructor->NewInstance(made).ToLocalChecked());
    // A second instance, distinct from the stored child, just as node and its child are two
    // objects.
    Global("bare", constructor->NewInstance(made).ToLocalChecked());
  }

  void Global(const char* name, v8::Local<v8::Value> value) {
    v8::Local<v8::Context> current = starter->isolate()->GetCurrentContext();
    current->Global()
        ->Set(current, engine::EngineStringFromText(starter->isolate(), name), value)
        .Check();
  }

  // The handle scope frees each run's handles, so iterations don't pile them up. A script that
  // fails to compile or throws ends the process at ToLocalChecked, so a failing callback can't
  // pass as a fast one.
  void RunScript(const char* source) {
    v8::Isolate* isolate = starter->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> current = isolate->GetCurrentContext();
    v8::Local<v8::Script> script =
        v8::Script::Compile(current, engine::EngineStringFromText(isolate, source))
            .ToLocalChecked();
    script->Run(current).ToLocalChecked();
  }
};

Engine& TheEngine() {
  static Engine* engine = new Engine;  // lives for the process (the instance cannot be remade)
  return *engine;
}

void RunMillion(benchmark::State& state, const char* source) {
  // Fetched before the loop, so building the engine on first use is not timed.
  Engine& engine = TheEngine();
  for (auto _ : state) engine.RunScript(source);
  // The factor must match the loop count written in each script: 3 iterations report 3,000,000
  // items.
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_BindingsWrapperGetter(benchmark::State& state) {
  RunMillion(state, "var c; for (var i = 0; i < 1000000; ++i) c = node.child;");
}
void BM_BareWrapperGetter(benchmark::State& state) {
  RunMillion(state, "var c; for (var i = 0; i < 1000000; ++i) c = bare.child;");
}
void BM_BindingsIntStringMethod(benchmark::State& state) {
  RunMillion(state, "for (var i = 0; i < 1000000; ++i) node.take(i, 'text');");
}
void BM_BareIntStringMethod(benchmark::State& state) {
  RunMillion(state, "for (var i = 0; i < 1000000; ++i) bare.take(i, 'text');");
}

// With a million calls per iteration, the milliseconds shown read directly as nanoseconds per
// call, loop included: 25 ms means 25 ns.
BENCHMARK(BM_BindingsWrapperGetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrapperGetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindingsIntStringMethod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIntStringMethod)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
