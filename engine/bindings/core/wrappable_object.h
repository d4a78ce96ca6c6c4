// WrappableObject: the base of engine objects that scripts can hold, and the lookup and binding of
// their wrappers: at most one wrapper per object and world.
//
//   v8::Local<v8::Value> value = engine::WrapNative(widget, creation_context, isolate);
//   if (engine::SetReturnValueToExistingWrapper(info.GetReturnValue(), widget)) return;
//
// The main world keeps the wrapper handle inside the object; every other world keeps a
// WorldWrapperMap. While only the main world exists and the caller is on the main thread, the
// lookups skip the world altogether. A wrapper carries its WrapperTypeRecord in internal field 0
// and the native object in field 1. Handles are traced references with the record's wrapper class
// id. Everything runs on the thread of the object's heap and engine instance.
//
// A native object with a live wrapper is alive, and a live native keeps its wrappers alive; both
// die in the same full collection of the script engine once neither side reaches them (see
// wrapper_marking_visitor.h). A dead native's handles are forgotten, never reset: the script
// engine has reclaimed them already.

#ifndef ENGINE_BINDINGS_CORE_WRAPPABLE_OBJECT_H_
#define ENGINE_BINDINGS_CORE_WRAPPABLE_OBJECT_H_

#include <v8.h>

#include "engine/bindings/support/wrapper_type_record.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class WrappableObject {
 public:
  virtual ~WrappableObject() = default;
  virtual const WrapperTypeRecord* GetWrapperTypeRecord() const = 0;
  // Makes a new wrapper in `creation_context` (the current context when empty) and binds it.
  virtual v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context);
  // Binds `wrapper` in the current world; the result is the wrapper bound in the end.
  virtual v8::Local<v8::Object> AssociateWithWrapper(v8::Isolate* isolate,
                                                     const WrapperTypeRecord* record,
                                                     v8::Local<v8::Object> wrapper);
  virtual void Trace(GcTracer*) const {}
  // True while work in flight may still reach script through the wrapper (asked for objects whose
  // record has kWrapperMayHavePendingActivity and that are in the instance's TrackedObjectSet).
  virtual bool HasPendingActivity() const { return false; }

  // Binds `*wrapper` as the main-world wrapper unless one exists: then `*wrapper` becomes the
  // existing one and the result is false.
  bool SetMainWorldWrapper(v8::Isolate* isolate, const WrapperTypeRecord* record,
                           v8::Local<v8::Object>* wrapper);
  const v8::TracedReference<v8::Object>& main_world_wrapper() const { return main_world_wrapper_; }

 private:
  v8::TracedReference<v8::Object> main_world_wrapper_;
};

// True when the object's main-world handle may be used without asking the current world: on the
// main thread while only the main world exists.
bool CanUseMainWorldWrapper();

// Sets `result` to the object's wrapper in the current world and answers true; false when it has
// none (in the main world the result is then reset to undefined, elsewhere left as it was).
bool SetReturnValueToExistingWrapper(v8::ReturnValue<v8::Value> result, WrappableObject* object);

// As SetReturnValueToExistingWrapper, for a member of `holder` (whose native object is
// `holder_object`): when the holder is that object's main-world wrapper, the main world is proven
// without asking the current world.
bool SetReturnValueToExistingWrapperForHolder(v8::ReturnValue<v8::Value> result,
                                              WrappableObject* object, v8::Local<v8::Object> holder,
                                              WrappableObject* holder_object);

// The object's wrapper in the current world, or empty.
v8::Local<v8::Object> FindWrapperOfNative(WrappableObject* object, v8::Isolate* isolate);

// The object's wrapper, made when missing; the null value for a null object.
v8::Local<v8::Value> WrapNative(WrappableObject* object, v8::Local<v8::Object> creation_context,
                                v8::Isolate* isolate);

// Returns the object's wrapper (made when missing; null for a null object) from a binding's
// callback; leaves the return value alone when no wrapper could be made.
void SetReturnValueToWrapper(const v8::FunctionCallbackInfo<v8::Value>& info,
                             WrappableObject* object);

// Binds `wrapper` to `object` in the current world and sets its internal fields; when the object
// has a wrapper there already, that one is returned and nothing changes.
v8::Local<v8::Object> AssociateWrapperWithNative(v8::Isolate* isolate, WrappableObject* object,
                                                 const WrapperTypeRecord* record,
                                                 v8::Local<v8::Object> wrapper);

// Internal fields 0 (the record) and 1 (the native object).
void SetWrapperNativeInfo(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                          const WrapperTypeRecord* record, WrappableObject* object);

// The native object of a wrapper (internal field 1).
inline WrappableObject* NativeOfWrapper(v8::Local<v8::Object> wrapper) {
  return static_cast<WrappableObject*>(wrapper->GetAlignedPointerFromInternalField(1));
}

// The access check of wrapper creation across contexts, installed by engine start-up (without
// it every creation is allowed and errors are rethrown as they are).
struct WrapperCreationHooks {
  // Whether a wrapper of `record` may be made in `creation` from `current`; a refusal raises the
  // exception to throw.
  bool (*allow_creation)(v8::Isolate* isolate, v8::Local<v8::Context> current,
                         v8::Local<v8::Context> creation,
                         const WrapperTypeRecord* record) = nullptr;
  // Throws the exception raised while a wrapper of `record` was made in `creation`.
  void (*rethrow_creation_error)(v8::Isolate* isolate, v8::Local<v8::Context> creation,
                                 const WrapperTypeRecord* record,
                                 v8::Local<v8::Value> exception) = nullptr;
};

// Installs the hooks (null restores the defaults).
void SetWrapperCreationHooks(const WrapperCreationHooks* hooks);

// Enters the creation context of `object` for the scope, when that is not the current context and
// the access check allows it; a refusal rethrows the check's exception at once. The scope's
// try-catch holds what is thrown meanwhile. Lives on the stack of the instance's thread.
class CreationContextScope {
 public:
  CreationContextScope(v8::Isolate* isolate, const WrapperTypeRecord* record,
                       v8::Local<v8::Object> object);
  ~CreationContextScope();
  CreationContextScope(const CreationContextScope&) = delete;
  CreationContextScope& operator=(const CreationContextScope&) = delete;

  bool entered() const { return entered_; }
  bool refused() const { return refused_; }
  // The context to create in: the entered creation context, else the current one.
  v8::Local<v8::Context> context() const { return context_; }
  v8::TryCatch& try_catch() { return try_catch_; }
  // Leaves the entered context early (the destructor then does nothing).
  void Leave();

 private:
  v8::Local<v8::Context> context_;
  v8::TryCatch try_catch_;
  const WrapperTypeRecord* record_;
  bool entered_ = false;
  bool refused_ = false;
};

// A new empty wrapper object of `record` in the creation context of `creation_context` (the
// current context when empty), or empty when it cannot be made or the access check refuses it
// (its exception is then pending).
v8::Local<v8::Object> CreateWrapperObject(v8::Isolate* isolate, const WrapperTypeRecord* record,
                                          v8::Local<v8::Object> creation_context);

// Whether `value` is a wrapper made by this engine.
bool IsWrapperObject(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WRAPPABLE_OBJECT_H_
