/*
 * Keeps a script function for native code and sees to it that its handle is disposed of on the
 * right thread. The constructor notes the current task runner, and the last release either deletes
 * at once or sends a PostedDeletion to that runner. CallHeldFunction turns the stored handle into
 * a local one and calls it.
 */
#include "app/api/binding/script_function_holder.h"

#include <v8-context.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/script_function_call.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

base::RefPtr<ScriptFunctionHolder> ScriptFunctionHolder::Create(v8::Isolate* isolate,
                                                                v8::Local<v8::Function> function) {
  return base::RefPtr<ScriptFunctionHolder>(new ScriptFunctionHolder(isolate, function));
}

ScriptFunctionHolder::ScriptFunctionHolder(v8::Isolate* isolate, v8::Local<v8::Function> function)
    : isolate_(isolate),
      function_(std::make_unique<v8::Global<v8::Function>>(isolate, function)),
      owner_runner_(base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr) {}

ScriptFunctionHolder::~ScriptFunctionHolder() = default;

v8::Local<v8::Function> ScriptFunctionHolder::Get() const {
  if (function_ == nullptr || function_->IsEmpty()) return {};
  return function_->Get(isolate_);
}

struct ScriptFunctionHolder::PostedDeletion {
  explicit PostedDeletion(ScriptFunctionHolder* holder) : doomed(holder) {}
  // The source is left null, so the temporaries a task is moved through do not delete the holder
  // as they die.
  PostedDeletion(PostedDeletion&& other) noexcept : doomed(std::exchange(other.doomed, nullptr)) {}
  ~PostedDeletion() {
    if (doomed != nullptr) DeleteLeavingTheHandle(doomed);
  }
  // Const because the bound task passes its argument by const reference, which is why the pointer
  // is mutable. It is nulled before the deletion, so the destructor then finds nothing to do.
  void Run() const { delete std::exchange(doomed, nullptr); }
  mutable ScriptFunctionHolder* doomed;
};

void ScriptFunctionHolder::DeleteLeavingTheHandle(ScriptFunctionHolder* holder) {
  // The handle's storage goes without its destructor, which would reach an engine that may be
  // gone.
  ::operator delete(static_cast<void*>(holder->function_.release()));
  // The release above left function_ null, so this deletion disposes of no handle.
  delete holder;
}

void ScriptFunctionHolder::OnLastRelease() const {
  auto* self = const_cast<ScriptFunctionHolder*>(this);
  if (owner_runner_ == nullptr || owner_runner_->IsCurrentSequence()) {
    delete self;
    return;
  }
  // A refused post drops the task at once, which deletes the holder leaving the handle: the
  // owner thread has ended, and its engine instance with it.
  owner_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](const PostedDeletion& deletion) { deletion.Run(); }, PostedDeletion(self)));
}

v8::Local<v8::Value> CallHeldFunction(v8::Isolate* isolate, const ScriptFunctionHolder& holder,
                                      int argc, v8::Local<v8::Value>* argv) {
  v8::EscapableHandleScope scope(isolate);
  // Empty after Reset(). The holder is not read again after this, and the local handle keeps the
  // function alive even if the script drops the holder during the call.
  v8::Local<v8::Function> function = holder.Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) {
    return v8::False(isolate);
  }
  return scope.Escape(CallScriptFunction(isolate, context->Global(), function, argc, argv));
}

}  // namespace app
