#include "app/test/script_engine_fixture.h"

#include <uv.h>

#include "app/api/binding/binding_teardown.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/loop_task_runner.h"
#include "app/api/process/script_runtime_start.h"
#include "base/check/check.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

void StartTestEngine() {
  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();
  runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
                                        runtime_base::GcExposure::kHidden,
                                        runtime_base::GetSharedArrayBufferAllocator());
  // The script runtime starts before the first engine instance, as in the application's
  // processes: its signal set-up turns on the engine's WebAssembly fault handler, which the engine
  // refuses with a fatal trap once it has run WebAssembly or collected in some states, and a test
  // program runs its tests in any order.
  std::string error;
  KILN_CHECK(InitializeScriptRuntime(&error), error.c_str());
}

std::unique_ptr<runtime_base::EngineInstanceHolder> MakeTestEngineInstance() {
  StartTestEngine();
  return std::make_unique<runtime_base::EngineInstanceHolder>(
      base::MakeRefCounted<LoopTaskRunner>(uv_default_loop()), uv_default_loop());
}

void ScriptEngineTest::SetUp() {
  holder_ = MakeTestEngineInstance();
  isolate_ = holder_->isolate();
  // The instance is locked for the whole test, as the application's engine environment locks its
  // own: once any test of the program has used the engine lock, code under test takes it too, and
  // a lock first taken inside a callback would drop this thread's entered context when it went.
  locker_.emplace(isolate_);
  isolate_scope_.emplace(isolate_);
  handle_scope_.emplace(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  context_.Reset(isolate_, context);
  context_scope_.emplace(context);
  try_catch_.emplace(isolate_);
}

void ScriptEngineTest::TearDown() {
  try_catch_.reset();
  context_scope_.reset();
  context_.Reset();
  handle_scope_.reset();
  // Native objects, function-template data and templates of the bindings go with the instance.
  ReleaseBindingsOf(isolate_);
  isolate_scope_.reset();
  locker_.reset();
  holder_.reset();
}

v8::Local<v8::Value> ScriptEngineTest::Run(std::string_view source) {
  try_catch_->Reset();
  v8::Local<v8::String> text =
      v8::String::NewFromUtf8(isolate_, source.data(), v8::NewStringType::kNormal,
                              static_cast<int>(source.size()))
          .ToLocalChecked();
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context(), text).ToLocal(&script)) return {};
  v8::Local<v8::Value> result;
  if (!script->Run(context()).ToLocal(&result)) return {};
  return result;
}

void ScriptEngineTest::SetGlobal(std::string_view name, v8::Local<v8::Value> value) {
  v8::Local<v8::String> key =
      v8::String::NewFromUtf8(isolate_, name.data(), v8::NewStringType::kNormal,
                              static_cast<int>(name.size()))
          .ToLocalChecked();
  context()->Global()->Set(context(), key, value).Check();
}

std::string ScriptEngineTest::LastErrorMessage() {
  if (!try_catch_->HasCaught()) return "";
  v8::Local<v8::Value> exception = try_catch_->Exception();
  if (!exception->IsObject()) return ScriptValueToUtf8StringOrEmpty(exception);
  v8::Local<v8::Value> message;
  if (!exception.As<v8::Object>()
           ->Get(context(), v8::String::NewFromUtf8Literal(isolate_, "message"))
           .ToLocal(&message)) {
    return "";
  }
  return ScriptValueToUtf8StringOrEmpty(message);
}

std::string ScriptEngineTest::LastErrorKind() {
  if (!try_catch_->HasCaught() || !try_catch_->Exception()->IsObject()) return "";
  return ScriptValueToUtf8StringOrEmpty(
      try_catch_->Exception().As<v8::Object>()->GetConstructorName());
}

}  // namespace app
