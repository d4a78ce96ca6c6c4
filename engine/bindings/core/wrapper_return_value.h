// The result setters of binding callbacks whose result is an engine object: one shape for every
// result type, which sets the object's wrapper in the current world as the callback's result.
//
//   void ParentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     engine::SetReturnValueForNative(info, NodeOf(info)->parent());   // null gives null
//   }
//
// A null object gives the null value; a window object gives the global proxy of its frame in the
// current world (nothing is set when the frame has none); any other object gives its existing
// wrapper in the current world, else a new one made in the creation context of the callback's
// holder. Runs inside a binding callback on the instance's thread.

#ifndef ENGINE_BINDINGS_CORE_WRAPPER_RETURN_VALUE_H_
#define ENGINE_BINDINGS_CORE_WRAPPER_RETURN_VALUE_H_

#include <v8.h>

#include <type_traits>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

// The setter itself: `creation_context` gives the context a new wrapper is made in (the current
// one when empty).
void SetReturnValueToWrappable(v8::ReturnValue<v8::Value> result, WrappableObject* object,
                               v8::Local<v8::Object> creation_context);

template <typename CallbackInfo, typename T>
void SetReturnValueForNative(const CallbackInfo& info, T* object) {
  static_assert(std::is_base_of_v<WrappableObject, T>, "results are wrappable engine objects");
  SetReturnValueToWrappable(info.GetReturnValue(), object, info.Holder());
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WRAPPER_RETURN_VALUE_H_
