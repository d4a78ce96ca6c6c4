// NativeScriptFunction: a collected native object that script calls as a function (a promise
// reaction, a callback handed to script); ToScriptFunction makes its engine function.
//
//   class OnDone final : public engine::NativeScriptFunction {
//    public:
//     using NativeScriptFunction::NativeScriptFunction;
//     engine::ContextualScriptValue Call(engine::ContextualScriptValue value) override { ... }
//   };
//   auto* reaction = engine::MakeGarbageCollected<OnDone>(state);
//   v8::Local<v8::Function> f = engine::NativeScriptFunction::ToScriptFunction(reaction);
//
// The function (of length 0) is made in the object's context; its data is an external holding the
// object, and the object's world keeps it alive (a root) while the function lives. A call passes
// the first
// argument (undefined when none is given) to Call and returns its result (undefined when it is
// empty); a result from another world than the current context's is a fatal trap, and so is a
// function the engine cannot make. The object keeps a count of its context state, released when
// it is finalized. Objects, functions and calls belong to the context's thread.

#ifndef ENGINE_BINDINGS_CALLBACKS_NATIVE_SCRIPT_FUNCTION_H_
#define ENGINE_BINDINGS_CALLBACKS_NATIVE_SCRIPT_FUNCTION_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class NativeScriptFunction {
 public:
  explicit NativeScriptFunction(ScriptContextState* state) : state_(state) {}
  virtual ~NativeScriptFunction() = default;
  NativeScriptFunction(const NativeScriptFunction&) = delete;
  NativeScriptFunction& operator=(const NativeScriptFunction&) = delete;

  // The engine function of `object` (see above); `object` must have been made with
  // MakeGarbageCollected on this thread and its state must still have its context.
  static v8::Local<v8::Function> ToScriptFunction(NativeScriptFunction* object);
  // The engine's entry for a call of such a function: its data names the object.
  static void Invoke(const v8::FunctionCallbackInfo<v8::Value>& info);

  // Runs with the call's first argument; an empty result gives undefined.
  virtual ContextualScriptValue Call(ContextualScriptValue argument) = 0;
  virtual void Trace(runtime_base::GcTracer*) const {}

  ScriptContextState* state() const { return state_.get(); }

 private:
  PlainRefPointer<ScriptContextState> state_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_NATIVE_SCRIPT_FUNCTION_H_
