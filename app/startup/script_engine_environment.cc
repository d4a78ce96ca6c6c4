#include "app/startup/script_engine_environment.h"

#include <v8-initialization.h>

#include <string>

#include "app/api/binding/binding_teardown.h"
#include "base/check/check.h"
#include "base/process/command_line.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

bool ScriptEngineEnvironment::Initialize() {
  const base::CommandLine* command_line = base::CommandLine::OfThisProcess();
  std::u16string flags =
      command_line != nullptr ? command_line->SwitchValue(kEngineFlagsSwitch) : std::u16string();
  if (!flags.empty() && base::IsWideAscii(flags)) {
    std::string narrow = base::NarrowAscii(flags);
    v8::V8::SetFlagsFromString(narrow.data(), narrow.size());
  }
  runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
                                        runtime_base::GcExposure::kHidden,
                                        runtime_base::GetSharedArrayBufferAllocator());
  return true;
}

void ScriptEngineEnvironment::Construct(uv_loop_s* loop) {
  KILN_CHECK(isolate_ == nullptr, "the engine environment is already constructed");
  initialized_ = Initialize();
  holder_ =
      std::make_unique<runtime_base::EngineInstanceHolder>(base::GetCurrentTaskRunner(), loop);
  isolate_ = holder_->isolate();
  locker_.emplace(isolate_);
  isolate_scope_.emplace(isolate_);
  handle_scope_.emplace(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  KILN_CHECK(!context.IsEmpty(), "the script engine could not create a context");
  persistent_context_.Reset(isolate_, context);
  local_context_ = context;
  local_context_->Enter();
}

void ScriptEngineEnvironment::Destroy() {
  KILN_CHECK(isolate_ != nullptr, "the engine environment is not constructed");
  local_context_->Exit();
  local_context_.Clear();
  if (!persistent_context_.IsEmpty()) persistent_context_.Reset();
  handle_scope_.reset();
  // Native objects, function-template data and templates of the bindings go with the instance.
  ReleaseBindingsOf(isolate_);
  isolate_scope_.reset();
  locker_.reset();
  holder_.reset();
  isolate_ = nullptr;
}

}  // namespace app
