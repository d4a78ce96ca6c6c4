/*
 * Gives a binding test an engine instance with an entered main-world context, and two small
 * interfaces, TestInterface and its child TestChild, whose tables mix constants, accessors and
 * methods over worlds and placements. SetUp builds the instance, its scopes and the context; Run
 * and its variants then execute source in whichever context is current. Native callables passed to
 * DefineFunction are owned by functions_, and NewContext installs them again in each context made
 * later. TearDown takes the pieces down so that nothing outlives what it points into.
 */
#include "engine/bindings/core/test/binding_test_fixture.h"

#include <thread>

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

TestWrappable* HolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast is unchecked: it holds because the members are defined with a signature made from the
  // interface's template, so the holder is an instance of that template.
  return static_cast<TestWrappable*>(NativeOfWrapper(info.Holder()));
}

void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderOf(info)->value);
}
void ValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The conversion can run script and can throw. A failed one stores 0 and leaves the exception
  // pending for the caller, while assigning "12" stores 12.
  HolderOf(info)->value = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
}
void NameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), "test"));
}
void WorldNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), "main"));
}
void OtherWorldNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), "other"));
}
// Counts its calls; where the cache key is used, the engine reads the key's value instead.
int32_t g_cached_calls = 0;
void CachedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The number grows with each call, so two reads that give the same number show that the second
  // did not come here. Nothing resets the counter between tests, so compare reads with each other
  // and not with a fixed value.
  info.GetReturnValue().Set(++g_cached_calls);
}
void MainMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { info.GetReturnValue().Set(13); }
void OtherMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { info.GetReturnValue().Set(14); }

constexpr uint32_t kBoth = kMemberMainWorld | kMemberOtherWorlds;
// The last field tells which value counts: HALF has 0 in the integer field and 0.5 in the double
// one. The -1 of BIG has the same bits as 4294967295 taken as an unsigned 32-bit number.
const ConstantEntry kConstants[] = {
    {"FIVE", 5, 0, kConstantInt16},
    {"BIG", -1, 0, kConstantUnsigned32},
    {"HALF", 0, 0.5, kConstantDouble},
};
// Only "value" has a setter. "mainOnly" and "otherOnly" carry a single world bit each, so a
// template made for the wrong kind of world shows up as a missing or an extra member.
const MemberEntry kAccessors[] = {
    {"value", &ValueGetter, &ValueSetter, nullptr, nullptr, kMemberOnPrototype | kBoth},
    {"name", &NameGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBoth},
    {"mainOnly", &WorldNameGetter, nullptr, nullptr, nullptr,
     kMemberOnPrototype | kMemberMainWorld},
    {"otherOnly", &OtherWorldNameGetter, nullptr, nullptr, nullptr,
     kMemberOnPrototype | kMemberOtherWorlds},
    {"cached", &CachedGetter, nullptr, &TestCacheKey, nullptr, kMemberOnInstance | kBoth},
    {"staticName", &NameGetter, nullptr, nullptr, nullptr, kMemberOnInterface | kBoth},
};
const MethodEntry kMethods[] = {
    {"mainMethod", &MainMethod, 0, kMemberOnPrototype | kMethodMainWorld},
    {"otherMethod", &OtherMethod, 1, kMemberOnPrototype | kMethodOtherWorlds},
    // Placed nowhere: converted, defines nothing.
    {"nowhere", &MainMethod, 0, kMethodMainWorld | kMethodOtherWorlds},
};

void InstallTestInterface(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TestInterface", {}, 2);
  // With this signature V8 throws a TypeError when a member is called on a receiver that was not
  // made from this template or one inheriting from it, before the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> TestInterfaceTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TestWrappable::kWrapperTypeRecord,
                                       &InstallTestInterface);
}

void InstallTestChild(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  // The parent template is asked for in the same world, so the child inherits the members of that
  // world. This also makes the parent when the child is wanted first.
  SetUpInterfaceTemplate(isolate, t, "TestChild", TestInterfaceTemplate(isolate, world), 2);
}

v8::Local<v8::FunctionTemplate> TestChildTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TestChildWrappable::kWrapperTypeRecord,
                                       &InstallTestChild);
}

}  // namespace

v8::Local<v8::Private> TestCacheKey(v8::Isolate* isolate) {
  // ForApi gives the same private symbol for the same name within one instance, so the accessor
  // table and a test reach the same key without sharing a handle.
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "TestInterface#cached"));
}

const WrapperTypeRecord TestWrappable::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TestInterfaceTemplate,   nullptr, nullptr, nullptr,
    "TestInterface",        kWrapperClassIdOther << 1};
const WrapperTypeRecord TestChildWrappable::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &TestChildTemplate,
    nullptr,
    nullptr,
    nullptr,
    "TestChild",
    kWrapperClassIdOther << 1,
    &TestWrappable::kWrapperTypeRecord};

// The External holds a bare pointer to a NativeFunction, which must therefore live as long as
// script can call the function.
void RunNativeFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  (*static_cast<NativeFunction*>(info.Data().As<v8::External>()->Value()))(info);
}

BindingTest::BindingTest() = default;
BindingTest::~BindingTest() = default;

v8::Isolate* BindingTest::isolate() const { return starter_->isolate(); }

// The order matters: the isolate must be entered and a handle scope open before NewContext makes
// local handles, and the try-catch comes last because V8 wants it to be nested inside the scopes
// around it.
void BindingTest::SetUp() {
  runtime_base::SetUpEngineHeap();
  // The lookup of a context's lifecycle that documents made by earlier tests of this process
  // installed would read this test's stand-in contexts as documents; a test that wants it
  // installs it again.
  SetContextLifecycleHooks(nullptr);
  // A thread that already has a task runner keeps it; otherwise the loop is made before the
  // instance and, in TearDown, released after it.
  if (!base::HasCurrentTaskRunner()) loop_.emplace(base::TaskLoop::kTypeDefault);
  starter_ = std::make_unique<EngineInstanceStarter>();
  isolate_scope_.emplace(isolate());
  handle_scope_.emplace(isolate());
  v8::Local<v8::Context> main = NewContext(&MainScriptWorld());
  context_.Reset(isolate(), main);
  state_ = PlainRefPointer<ScriptContextState>(ScriptContextState::FromContext(main));
  context_scope_.emplace(main);
  try_catch_.emplace(isolate());
}

// The scopes close innermost first, and the references to contexts and their states go while the
// instance still exists. functions_ is cleared after the instance because functions in its heap
// hold bare pointers to those entries.
void BindingTest::TearDown() {
  try_catch_.reset();
  context_scope_.reset();
  state_ = PlainRefPointer<ScriptContextState>();
  states_.clear();
  context_.Reset();
  handle_scope_.reset();
  isolate_scope_.reset();
  starter_.reset();
  functions_.clear();
  loop_.reset();
}

v8::Local<v8::Context> BindingTest::NewContext(ScriptWorld* world) {
  v8::Local<v8::Context> made = v8::Context::New(isolate());
  states_.push_back(ScriptContextState::Create(made, world));
  states_.back()->set_owner(this);
  v8::Context::Scope scope(made);
  // Installs what was defined so far. With a name defined twice the later function wins, as it
  // does in the context where it was defined.
  for (auto& [name, function] : functions_) {
    made->Global()
        ->Set(made, EngineStringFromText(isolate(), name.c_str()),
              v8::Function::New(made, &RunNativeFunction,
                                v8::External::New(isolate(), function.get()))
                  .ToLocalChecked())
        .Check();
  }
  return made;
}

v8::Local<v8::Value> BindingTest::Run(std::string_view source) {
  // Clears the exception of an earlier run, so what the try-catch holds afterwards belongs to this
  // source alone. An empty result means that compiling or running failed.
  try_catch_->Reset();
  v8::Local<v8::Context> current = isolate()->GetCurrentContext();
  v8::Local<v8::String> text =
      v8::String::NewFromUtf8(isolate(), source.data(), v8::NewStringType::kNormal,
                              static_cast<int>(source.size()))
          .ToLocalChecked();
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(current, text).ToLocal(&script)) return {};
  v8::Local<v8::Value> result;
  if (!script->Run(current).ToLocal(&result)) return {};
  return result;
}

bool BindingTest::RunBool(std::string_view source) {
  v8::Local<v8::Value> result = Run(source);
  if (result.IsEmpty()) {
    // A throw is reported as a test failure, so that an expectation of false cannot pass because
    // the script broke.
    ADD_FAILURE() << "script threw: " << source;
    return false;
  }
  return result->BooleanValue(isolate());
}

std::string BindingTest::RunString(std::string_view source) {
  v8::Local<v8::Value> result = Run(source);
  // A throw becomes a plain string here, so a test can expect it. A result whose conversion to a
  // string fails gives an empty string.
  if (result.IsEmpty()) return "<threw>";
  v8::String::Utf8Value text(isolate(), result);
  return *text == nullptr ? "" : *text;
}

void BindingTest::DefineFunction(const char* name, NativeFunction function) {
  // Each callable has its own allocation: growing the vector moves the owning pointers but not the
  // callables that V8 points to. The function goes into the current context only; other contexts
  // that already exist do not get it.
  functions_.emplace_back(name, std::make_unique<NativeFunction>(std::move(function)));
  v8::Local<v8::Context> current = isolate()->GetCurrentContext();
  current->Global()
      ->Set(current, EngineStringFromText(isolate(), name),
            v8::Function::New(current, &RunNativeFunction,
                              v8::External::New(isolate(), functions_.back().second.get()))
                .ToLocalChecked())
      .Check();
}

void BindingTest::SetGlobal(const char* name, v8::Local<v8::Value> value) {
  v8::Local<v8::Context> current = isolate()->GetCurrentContext();
  current->Global()->Set(current, EngineStringFromText(isolate(), name), value).Check();
}

void RunOnAnotherThreadsInstance(const std::function<void(v8::Isolate*)>& body) {
  // Loop, instance and scopes are locals so that they unwind in reverse on their own thread. No
  // context is entered, so the body makes one if it needs it. The join below lets the body refer
  // to the caller's locals.
  std::thread thread([&body] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    EngineInstanceStarter starter;
    v8::Isolate* isolate = starter.isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    body(isolate);
  });
  thread.join();
}

}  // namespace engine
