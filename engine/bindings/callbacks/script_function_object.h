// ScriptFunctionObject: a collected native object that script calls as a function (a promise
// reaction, a callback handed to script); BindScriptFunctionObject makes its engine function.
//
//   class OnDone final : public engine::ScriptFunctionObject {
//    public:
//     using ScriptFunctionObject::ScriptFunctionObject;
//     engine::ContextualScriptValue Call(engine::ContextualScriptValue value) override { ... }
//   };
//   auto* reaction = engine::MakeGarbageCollected<OnDone>(state);
//   v8::Local<v8::Function> f = engine::BindScriptFunctionObject(reaction);
//
// The function is made in the object's context; its data is an external holding the object, and
// the object's world keeps it alive (a root) while the function lives. A call passes the first
// argument (undefined when none is given) to Call and returns its result (undefined when it is
// empty); a result from another world than the current context's is a fatal trap, and so is a
// function the engine cannot make. The object keeps a count of its context state, released when
// it is finalized. Objects, functions and calls belong to the context's thread.

#ifndef ENGINE_BINDINGS_CALLBACKS_SCRIPT_FUNCTION_OBJECT_H_
#define ENGINE_BINDINGS_CALLBACKS_SCRIPT_FUNCTION_OBJECT_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class ScriptFunctionObject {
 public:
  explicit ScriptFunctionObject(ScriptContextState* state) : state_(state) {}
  virtual ~ScriptFunctionObject() = default;
  ScriptFunctionObject(const ScriptFunctionObject&) = delete;
  ScriptFunctionObject& operator=(const ScriptFunctionObject&) = delete;

  // Runs with the call's first argument; an empty result gives undefined.
  virtual ContextualScriptValue Call(ContextualScriptValue argument) = 0;
  virtual void Trace(runtime_base::GcTracer*) const {}

  ScriptContextState* state() const { return state_.get(); }

 private:
  PlainRefPointer<ScriptContextState> state_;
};

// The engine function of `object` (see above); `object` must have been made with
// MakeGarbageCollected on this thread and its state must still have its context.
v8::Local<v8::Function> BindScriptFunctionObject(ScriptFunctionObject* object);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_SCRIPT_FUNCTION_OBJECT_H_
