// WorldWrapperStore: where one world keeps the wrappers of native objects. The main world's store
// keeps none itself (each object holds its main-world wrapper handle); every other world's store
// has a WorldWrapperMap from native object to wrapper handle.
//
//   v8::Local<v8::Object> wrapper = store->map()->NewLocal(object);   // empty when none
//
// Handles are traced references carrying the wrapper class id; the instance's heap tracer keeps
// them (and so the wrappers) alive, so no entry is removed by a collection yet: the script
// engine's collector joined to the engine heap adds the weak processing that drops dead entries.
// The map is a standard hash map keyed by object address. A store belongs to its world's thread.

#ifndef ENGINE_BINDINGS_WORLD_WRAPPER_STORE_H_
#define ENGINE_BINDINGS_WORLD_WRAPPER_STORE_H_

#include <v8.h>

#include <memory>
#include <unordered_map>

namespace engine {

class WrappableObject;
struct WrapperTypeRecord;

class WorldWrapperMap {
 public:
  explicit WorldWrapperMap(v8::Isolate* isolate) : isolate_(isolate) {}
  ~WorldWrapperMap();

  // A local handle of the object's wrapper in this world, or empty.
  v8::Local<v8::Object> NewLocal(const WrappableObject* object) const;
  // The handle of the object's wrapper in this world, or null when it has none.
  const v8::TracedReference<v8::Object>* Find(const WrappableObject* object) const;
  // Binds `*wrapper` to `object` unless it has one: then `*wrapper` becomes the existing one and
  // the result is false.
  bool Set(const WrappableObject* object, const WrapperTypeRecord* record,
           v8::Local<v8::Object>* wrapper);
  size_t size() const { return table_.size(); }

 private:
  v8::Isolate* isolate_;
  std::unordered_map<const WrappableObject*, v8::TracedReference<v8::Object>> table_;
};

class WorldWrapperStore {
 public:
  WorldWrapperStore(v8::Isolate* isolate, bool is_main_world);

  bool is_main_world() const { return is_main_world_; }
  // Null for the main world's store.
  WorldWrapperMap* map() const { return map_.get(); }

 private:
  bool is_main_world_;
  std::unique_ptr<WorldWrapperMap> map_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_WORLD_WRAPPER_STORE_H_
