// WorldObjectHolder: keeps an engine object alive for as long as one script object of a world
// lives, for engine objects that no wrapper holds (a native callback target made for a script
// object, say). ScriptWorld::RegisterObjectHolder makes one and files it in the world's set.
//
//   world->RegisterObjectHolder(isolate, target, script_object);   // target lives while it does
//
// The holder keeps a weak handle of the script object and a root handle of the engine object;
// when the script engine collects the script object, the handle's weak callback takes the holder
// out of its world's set and destroys it, which gives the root back, so the engine object dies in
// the engine heap's next collection. Disposing the world destroys every holder at once. Holders
// and their sets belong to the world's thread (the engine heap's and the instance's thread).

#ifndef ENGINE_BINDINGS_CORE_WORLD_OBJECT_HOLDER_H_
#define ENGINE_BINDINGS_CORE_WORLD_OBJECT_HOLDER_H_

#include <v8.h>

#include <memory>
#include <unordered_map>

#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class WorldObjectHolder {
 public:
  virtual ~WorldObjectHolder();
  WorldObjectHolder(const WorldObjectHolder&) = delete;
  WorldObjectHolder& operator=(const WorldObjectHolder&) = delete;

  ScriptWorld* world() const { return world_; }
  // The script object, or empty once it has been collected.
  v8::Local<v8::Value> script_object(v8::Isolate* isolate) const { return handle_.Get(isolate); }

 protected:
  // Makes the handle of `script_object` weak; its collection destroys this holder.
  WorldObjectHolder(v8::Isolate* isolate, ScriptWorld* world, v8::Local<v8::Value> script_object);

 private:
  static void OnScriptObjectCollected(const v8::WeakCallbackInfo<WorldObjectHolder>& info);

  v8::Global<v8::Value> handle_;
  ScriptWorld* world_;
};

// The holder of one engine object of type T (a collected type); null and the deleted marker are
// held without a root.
template <typename T>
class WorldObjectHolderOf final : public WorldObjectHolder {
 public:
  WorldObjectHolderOf(v8::Isolate* isolate, ScriptWorld* world, T* object,
                      v8::Local<v8::Value> script_object)
      : WorldObjectHolder(isolate, world, script_object), object_(object), root_(object) {}

  T* object() const { return object_; }

 private:
  T* object_;
  GcRootHandle<T> root_;
};

// The holders of one world, owned by it.
class WorldObjectHolderSet {
 public:
  WorldObjectHolderSet() = default;
  ~WorldObjectHolderSet();
  WorldObjectHolderSet(const WorldObjectHolderSet&) = delete;
  WorldObjectHolderSet& operator=(const WorldObjectHolderSet&) = delete;

  void Add(std::unique_ptr<WorldObjectHolder> holder);
  // Destroys `holder` when it is in the set.
  void Remove(WorldObjectHolder* holder);
  size_t size() const { return holders_.size(); }

 private:
  std::unordered_map<WorldObjectHolder*, std::unique_ptr<WorldObjectHolder>> holders_;
};

template <typename T>
void ScriptWorld::RegisterObjectHolder(v8::Isolate* isolate, T* object,
                                       v8::Local<v8::Value> script_object) {
  ObjectHolders()->Add(
      std::make_unique<WorldObjectHolderOf<T>>(isolate, this, object, script_object));
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WORLD_OBJECT_HOLDER_H_
