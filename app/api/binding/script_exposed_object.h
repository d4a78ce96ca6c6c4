// ScriptExposedObject: the base of every native object that scripts hold through a wrapper.
//
//   class Tray final : public app::ScriptExposedObject {
//    public:
//     static const app::ScriptClassTag kScriptClass;
//     Tray() : ScriptExposedObject(&kScriptClass) {}
//   };
//   const app::ScriptClassTag Tray::kScriptClass = {"Tray", nullptr};
//
//   auto* tray = new Tray;                       // owned by the wrapper protocol from here on
//   tray->AttachWrapper(isolate, wrapper);       // wrapper: one internal field
//   Tray* same = app::UnwrapScriptObject<Tray>(isolate, wrapper);
//
// The wrapper's internal field 0 points at the object's ScriptExposedObject part; the object sees
// its wrapper through a weak handle. The object dies in one of three ways: the wrapper is
// collected (deleted in the collector's second weak pass, or in the first when
// set_delete_in_first_pass(true) was called), it is deleted explicitly (the destructor clears the
// wrapper's field, so the wrapper stays as an empty shell and bound members refuse it; also
// between the two weak passes, when the second pass then deletes nothing), or the engine
// instance's teardown deletes what is still attached (DeleteScriptExposedObjectsOf).
//
// Every class has a ScriptClassTag, and unwrapping checks it: a wrapper of another class, or an
// object whose field holds a pointer that is not a live ScriptExposedObject of this isolate, maps
// to null, never to a pointer of the wrong type. Engine-thread only; the collector runs the weak
// callbacks on that thread.

#ifndef APP_API_BINDING_SCRIPT_EXPOSED_OBJECT_H_
#define APP_API_BINDING_SCRIPT_EXPOSED_OBJECT_H_

#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

namespace app {

// The identity of one script-exposed class; `parent` is the tag of the class it derives from
// (null for a direct subclass of ScriptExposedObject). Tags are compared by address.
struct ScriptClassTag {
  const char* name;
  const ScriptClassTag* parent;
};

class ScriptExposedObject {
 public:
  ScriptExposedObject(const ScriptExposedObject&) = delete;
  ScriptExposedObject& operator=(const ScriptExposedObject&) = delete;

  // Detaches the wrapper when one is still attached: its field 0 becomes null and no weak
  // callback comes for it any more.
  virtual ~ScriptExposedObject();

  // Binds this freshly constructed object to its new, non-empty wrapper (an object with exactly
  // one internal field), calls the wrapper's "_init" function when it has one (result and
  // exceptions ignored), then OnWrapperAttached. Attaching a second wrapper is a fatal trap.
  void AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // The isolate given to AttachWrapper; null before.
  v8::Isolate* isolate() const { return isolate_; }
  bool HasWrapper() const { return !wrapper_.IsEmpty(); }
  // The wrapper, or an empty handle once it was collected or detached.
  v8::Local<v8::Object> GetWrapper() const;

  const ScriptClassTag* class_tag() const { return class_tag_; }
  // True when this object's class is `tag` or derives from it.
  bool IsA(const ScriptClassTag* tag) const;

  bool delete_in_first_pass() const { return delete_in_first_pass_; }

 protected:
  explicit ScriptExposedObject(const ScriptClassTag* class_tag);

  // The last step of AttachWrapper, for set-up that needs the wrapper.
  virtual void OnWrapperAttached(v8::Isolate* isolate);

  void set_delete_in_first_pass(bool value) { delete_in_first_pass_ = value; }

 private:
  // What the collector's weak callbacks hold instead of the object: the object may be deleted by
  // its owner between the two weak passes, and the second pass must then find nothing to delete.
  struct CollectionTicket {
    ScriptExposedObject* object;
    bool collecting = false;
  };

  static void OnWrapperCollected(const v8::WeakCallbackInfo<CollectionTicket>& info);
  static void DeleteAfterCollection(const v8::WeakCallbackInfo<CollectionTicket>& info);

  const ScriptClassTag* class_tag_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> wrapper_;
  // Made with the wrapper; freed by the destructor while no collection has begun, else by the
  // collector's last pass.
  CollectionTicket* ticket_ = nullptr;
  bool delete_in_first_pass_ = false;
};

// The name of the function AttachWrapper calls on a new wrapper.
inline constexpr char kWrapperInitFunctionName[] = "_init";

// The ScriptExposedObject behind a script value: null unless the value is an object with exactly
// one internal field holding a live ScriptExposedObject attached in `isolate`.
ScriptExposedObject* GetWrappedNative(v8::Isolate* isolate, v8::Local<v8::Value> value);

// The object of class T (or a class derived from it) behind a script value; null for anything
// else, including another class's wrapper.
template <typename T>
T* UnwrapScriptObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ScriptExposedObject* object = GetWrappedNative(isolate, value);
  if (object == nullptr || !object->IsA(&T::kScriptClass)) return nullptr;
  return static_cast<T*>(object);
}

// A script value naming a native object, or nothing: both parts are null for null and undefined.
struct NativeReference {
  v8::Local<v8::Object> object;
  ScriptExposedObject* native = nullptr;
};

// Null and undefined give an empty reference; a live wrapper of any class gives (the wrapper, its
// object); anything else answers false and leaves `out` untouched. A caller that needs one class
// treats an object of another class as a failed conversion (ScriptExposedObject::IsA).
bool UnwrapNativeArgument(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeReference* out);

// Deletes every object still attached in `isolate`. Called by the engine instance's teardown on
// its thread, before the isolate is disposed of; objects whose collection has begun are left to
// their second weak pass.
void DeleteScriptExposedObjectsOf(v8::Isolate* isolate);

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_EXPOSED_OBJECT_H_
