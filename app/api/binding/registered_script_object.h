// RegisteredScriptObject: a script-exposed object with a per-class id and a per-class registry
// of the live objects, so other code can name an object (in a host message, a record) and find
// its wrapper again, or list the live objects of a class.
//
//   class Tray final : public app::RegisteredScriptObject<Tray> {
//    public:
//     static const app::ScriptClassTag kScriptClass;
//     Tray() : RegisteredScriptObject(&kScriptClass) {}
//   };
//   tray->AttachWrapper(isolate, wrapper);               // tray->id() is now 1, 2, ...
//   Tray* same = app::FindRegisteredObject<Tray>(isolate, id);
//   std::vector<v8::Local<v8::Object>> all = app::ListRegisteredWrappers<Tray>(isolate);
//
// Ids count from 1 per class and are never reused while the process runs; 0 means not attached
// yet. The registry never keeps an object alive: an entry goes when the object is deleted, and a
// lookup answers none once the wrapper is gone. Each object is also an owner-delete subscriber:
// the application host, which installs its shutdown list (SetOwnerDeleteList) at start-up,
// deletes every subscriber still alive when it shuts down. Engine-thread only.

#ifndef APP_API_BINDING_REGISTERED_SCRIPT_OBJECT_H_
#define APP_API_BINDING_REGISTERED_SCRIPT_OBJECT_H_

#include <stdint.h>

#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/binding/script_exposed_object.h"

namespace app {

class OwnerDeleteSubscription;

// The host's list of objects to delete at shutdown. Installed once by the application host; when
// none is installed, subscribing does nothing.
class OwnerDeleteList {
 public:
  virtual void Subscribe(OwnerDeleteSubscription* subscriber) = 0;
  virtual void Unsubscribe(OwnerDeleteSubscription* subscriber) = 0;

 protected:
  ~OwnerDeleteList() = default;
};

// Installs (or, with null, removes) the host's shutdown list.
void SetOwnerDeleteList(OwnerDeleteList* list);

class OwnerDeleteSubscription {
 public:
  OwnerDeleteSubscription(const OwnerDeleteSubscription&) = delete;
  OwnerDeleteSubscription& operator=(const OwnerDeleteSubscription&) = delete;

  // Called by the host's shutdown: deletes the object.
  virtual void DeleteForOwner() = 0;

 protected:
  OwnerDeleteSubscription();
  virtual ~OwnerDeleteSubscription();
};

// The per-class registry from id to live object.
class LiveObjectIdMap {
 public:
  virtual ~LiveObjectIdMap();

  int32_t NextId() { return ++last_id_; }
  void Add(int32_t id, ScriptExposedObject* object);
  void Remove(int32_t id);
  // The object of `id` attached in `isolate` whose wrapper is alive, or null.
  ScriptExposedObject* Find(v8::Isolate* isolate, int32_t id) const;
  // The live wrappers of `isolate`, in id order.
  std::vector<v8::Local<v8::Object>> ListWrappers(v8::Isolate* isolate) const;
  size_t size() const;

 private:
  struct Entry {
    int32_t id;
    ScriptExposedObject* object;
  };
  std::vector<Entry>::const_iterator Locate(int32_t id) const;

  int32_t last_id_ = 0;
  std::vector<Entry> entries_;  // sorted by id: ids only grow, so adding appends
};

template <typename Derived>
class RegisteredScriptObject : public ScriptExposedObject, public OwnerDeleteSubscription {
 public:
  // 0 until the wrapper is attached.
  int32_t id() const { return id_; }

  // ScriptExposedObject::AttachWrapper, then the id and the registry entry.
  void AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptExposedObject::AttachWrapper(isolate, wrapper);
    id_ = Registry().NextId();
    Registry().Add(id_, this);
  }

  void DeleteForOwner() override { delete this; }

  static LiveObjectIdMap& Registry() {
    static LiveObjectIdMap* const registry = new LiveObjectIdMap;  // never destroyed
    return *registry;
  }

 protected:
  explicit RegisteredScriptObject(const ScriptClassTag* class_tag)
      : ScriptExposedObject(class_tag) {}
  ~RegisteredScriptObject() override {
    if (id_ != 0) Registry().Remove(id_);
  }

 private:
  int32_t id_ = 0;
};

template <typename T>
T* FindRegisteredObject(v8::Isolate* isolate, int32_t id) {
  ScriptExposedObject* object = T::Registry().Find(isolate, id);
  if (object == nullptr || !object->IsA(&T::kScriptClass)) return nullptr;
  return static_cast<T*>(object);
}

template <typename T>
std::vector<v8::Local<v8::Object>> ListRegisteredWrappers(v8::Isolate* isolate) {
  return T::Registry().ListWrappers(isolate);
}

}  // namespace app

#endif  // APP_API_BINDING_REGISTERED_SCRIPT_OBJECT_H_
