// ScriptFunctionHolder: a counted reference to a script function that native code keeps, for
// example a listener given to an API module or the callback of a request answered later.
//
//   base::RefPtr<app::ScriptFunctionHolder> listener =
//       app::ScriptFunctionHolder::Create(isolate, function);   // on the engine thread
//   runner->PostTask(KILN_FROM_HERE, base::BindOnce(&Job::Run, job, listener));  // any thread
//   ...back on the engine thread:
//   app::CallHeldFunction(isolate, *listener, 1, &result);
//
// References may be copied and dropped on any thread. The handle itself belongs to the engine
// thread that made the holder: when the last reference goes on another thread, the holder is
// deleted by a task on the thread that made it (the handle must not be touched elsewhere). When
// that thread runs no loop any more, its engine instance is gone with it and the handle is left
// undisposed rather than touched off its thread. The function is reached only on its own thread.

#ifndef APP_API_BINDING_SCRIPT_FUNCTION_HOLDER_H_
#define APP_API_BINDING_SCRIPT_FUNCTION_HOLDER_H_

#include <memory>

#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace app {

class ScriptFunctionHolder final : public base::RefCountedObject {
 public:
  // A holder of `function`, owned by the calling (engine) thread.
  static base::RefPtr<ScriptFunctionHolder> Create(v8::Isolate* isolate,
                                                   v8::Local<v8::Function> function);

  // The function; only on the thread that made the holder.
  v8::Local<v8::Function> Get() const;
  // Lets the function go (engine thread only): Get() answers an empty handle from then on, and
  // callbacks made over the holder do nothing.
  void Reset() { function_->Reset(); }
  v8::Isolate* isolate() const { return isolate_; }

 private:
  ScriptFunctionHolder(v8::Isolate* isolate, v8::Local<v8::Function> function);
  ~ScriptFunctionHolder() override;

  // Deletes here on the owner thread, else posts the deletion there.
  void OnLastRelease() const override;
  // Deletes without touching the handle: for a holder whose owner thread (and its engine) may be
  // gone.
  static void DeleteLeavingTheHandle(ScriptFunctionHolder* holder);
  // The posted deletion: run on the owner thread it deletes the holder; dropped unrun (the owner
  // loop went first) it deletes it leaving the handle, so the holder never outlives the task.
  struct PostedDeletion;

  v8::Isolate* isolate_;
  std::unique_ptr<v8::Global<v8::Function>> function_;
  base::RefPtr<base::TaskRunner> owner_runner_;  // null when the thread runs no loop
};

// Calls the held function with the global object of its context as receiver, through
// CallScriptFunction; the engine's false value when it produced no result.
v8::Local<v8::Value> CallHeldFunction(v8::Isolate* isolate, const ScriptFunctionHolder& holder,
                                      int argc, v8::Local<v8::Value>* argv);

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_FUNCTION_HOLDER_H_
