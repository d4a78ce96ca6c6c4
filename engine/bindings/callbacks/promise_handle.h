// PromiseHandle: a script promise held by native code together with its context;
// PromiseResolverHandle: the resolver of a promise made natively, settled once.
//
//   engine::PromiseResolverHandle resolver(state);
//   engine::PromiseHandle promise = resolver.Promise();        // hand this to script
//   resolver.Resolve(value);                                   // later calls do nothing
//   engine::PromiseHandle all = engine::PromiseHandle::All(state, {a, b});  // [a's, b's] in order
//
// Handles are values: copies share context and promise. An empty handle stands for "no promise";
// every engine failure while making or chaining promises gives one. Values are read in the
// current context, which must belong to the handle's world (ContextualScriptValue). A settlement
// the engine refuses is a fatal trap. All's combined promise is settled once: by the first
// rejection, or with the array of results in input order after the last fulfilment; its
// bookkeeping is collected on the engine heap and kept alive by the reactions the inputs hold.
// Everything runs on the context's thread inside a handle scope; only LiveCount is atomic.

#ifndef ENGINE_BINDINGS_CALLBACKS_PROMISE_HANDLE_H_
#define ENGINE_BINDINGS_CALLBACKS_PROMISE_HANDLE_H_

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"

namespace engine {

class WrappableObject;

class PromiseHandle {
 public:
  PromiseHandle();
  // Holds `value` when it is a promise. Any other value leaves the handle empty and throws a type
  // error (unless execution is terminating); an empty value leaves it empty silently.
  PromiseHandle(ScriptContextState* state, v8::Local<v8::Value> value);
  PromiseHandle(const PromiseHandle& other);
  PromiseHandle& operator=(const PromiseHandle& other);
  ~PromiseHandle();

  // The promise for `value`: `value` itself when it is a promise, else a new one resolved with
  // it. Empty for an empty value or when no promise can be made.
  static PromiseHandle Cast(ScriptContextState* state, v8::Local<v8::Value> value);
  static PromiseHandle CastUndefined(ScriptContextState* state);
  // A new promise rejected with `value`; empty for an empty value.
  static PromiseHandle Reject(ScriptContextState* state, v8::Local<v8::Value> value);
  static PromiseHandle Reject(ScriptContextState* state, const ContextualScriptValue& value);
  // A new promise rejected with `error`'s wrapper (made in the context when missing; null for a
  // null object).
  static PromiseHandle RejectWithNativeError(ScriptContextState* state, WrappableObject* error);
  // The combined promise of `promises` (see above); an empty list gives a promise fulfilled with
  // an empty array.
  static PromiseHandle All(ScriptContextState* state, const std::vector<PromiseHandle>& promises);

  // The promise derived by attaching `on_fulfilled` (then) and `on_rejected` (catch), each when
  // not empty; with neither, a copy of this handle. Empty when attaching fails or this is empty.
  PromiseHandle Then(v8::Local<v8::Function> on_fulfilled,
                     v8::Local<v8::Function> on_rejected) const;

  bool IsEmpty() const { return value_.state() == nullptr; }
  // The promise, or empty.
  v8::Local<v8::Promise> V8Promise(v8::Isolate* isolate) const;
  ScriptContextState* state() const { return state_.get(); }
  const ContextualScriptValue& value() const { return value_; }

  // Handles alive in the process (a diagnostic count).
  static int64_t LiveCount();

 private:
  PlainRefPointer<ScriptContextState> state_;
  ContextualScriptValue value_;
};

class PromiseResolverHandle {
 public:
  PromiseResolverHandle() = default;
  // A new resolver in `state`'s context; empty when the context is gone or none can be made.
  explicit PromiseResolverHandle(ScriptContextState* state);

  // The resolver's promise; empty once settled or for an empty handle.
  PromiseHandle Promise() const;
  // Settle once, then empty the handle; nothing for an empty handle.
  void Resolve(v8::Local<v8::Value> value);
  void Reject(v8::Local<v8::Value> value);

  bool IsEmpty() const { return resolver_.state() == nullptr; }

 private:
  void Settle(v8::Local<v8::Value> value, bool resolve);

  ContextualScriptValue resolver_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_PROMISE_HANDLE_H_
