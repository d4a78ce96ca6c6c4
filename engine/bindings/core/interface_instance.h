// ConstructInstance: a new instance of an interface object made by the engine itself, which the
// interface's call handler lets through even when scripts may not construct the interface.
//
//   v8::Local<v8::Object> wrapper;
//   if (!engine::ConstructInstance(context, interface_object, 0, nullptr).ToLocal(&wrapper)) ...
//
// The instance's constructor-mode byte is 0 (wrap an existing object) for the call and restored
// afterwards, so a script call of the same interface still throws the type error of an interface
// scripts may not construct. Microtasks do not run during the call. The call is a complete trace
// event of the "kiln.engine" category. On the thread of the context's engine instance.

#ifndef ENGINE_BINDINGS_CORE_INTERFACE_INSTANCE_H_
#define ENGINE_BINDINGS_CORE_INTERFACE_INSTANCE_H_

#include <v8.h>

namespace engine {

// The new object, or empty when the engine made none (an exception may then be pending).
v8::MaybeLocal<v8::Object> ConstructInstance(v8::Local<v8::Context> context,
                                             v8::Local<v8::Function> function, int argc,
                                             v8::Local<v8::Value> argv[]);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_INTERFACE_INSTANCE_H_
