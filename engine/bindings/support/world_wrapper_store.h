// WorldWrapperStore: where one world keeps the wrappers of native objects. The main world's store
// keeps none itself (each object holds its main-world wrapper handle); every other world's store
// has a WorldWrapperMap from native object to wrapper handle.
//
//   v8::Local<v8::Object> wrapper = store->map()->NewLocal(object);   // empty when none
//
// Handles are traced references carrying the wrapper class id. The instance's wrapper marking
// visitor reports the entries of live natives in every tracing collection and, in the heap's weak
// processing, drops the entries of dead ones without resetting them (the script engine has
// reclaimed those handles already).
// The map is a standard hash map keyed by object address. A store belongs to its world's thread.

#ifndef ENGINE_BINDINGS_SUPPORT_WORLD_WRAPPER_STORE_H_
#define ENGINE_BINDINGS_SUPPORT_WORLD_WRAPPER_STORE_H_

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

  // Calls visit(object, handle) for every entry.
  template <typename Visit>
  void ForEachEntry(Visit&& visit) const {
    for (const auto& [object, handle] : table_) visit(object, handle);
  }
  // Forgets the entries whose object `is_dead` names (their handles are not reset); returns how
  // many had a handle.
  template <typename IsDead>
  size_t DropEntriesOf(IsDead&& is_dead) {
    size_t dropped = 0;
    for (auto it = table_.begin(); it != table_.end();) {
      if (!is_dead(it->first)) {
        ++it;
        continue;
      }
      if (!it->second.IsEmpty()) ++dropped;
      it = table_.erase(it);
    }
    return dropped;
  }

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

#endif  // ENGINE_BINDINGS_SUPPORT_WORLD_WRAPPER_STORE_H_
