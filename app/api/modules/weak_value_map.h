// Weak-value maps: script caches of objects keyed by ids that come from other processes, which
// never keep their objects alive. An entry goes by itself when its object is collected.
//
//   v8::Local<v8::Object> cache;
//   if (!app::CreatePairWeakMap(isolate).ToLocal(&cache)) return;   // or CreateIdWeakMap
//   // in script:
//   cache.set([2 ** 40, -1], view);   // a weak handle to view under the key
//   cache.get([2 ** 40, -1]);         // view, or undefined once it was collected
//   cache.has([2 ** 40, -1]); cache.remove([2 ** 40, -1]);
//
// Both classes are named WeakValueMap in script and have the members set, get, has and remove.
// The id-keyed map takes a 32-bit integer key; the pair-keyed one an array of exactly two
// elements, a number taken as its 64-bit integer value (NaN, the infinities and numbers outside
// the 64-bit range are refused) and a 32-bit integer. A wrong key, or a value for set that is no
// object, throws the argument error and changes nothing; a receiver without a native object (made
// with `new` from script) throws the receiver error.
//
// Ownership: each script object owns its native map; the map owns weak handles only. The map's
// destructor clears every weak mark before it disposes the handles, so no weak callback reaches
// a freed entry. Script thread only; the collector runs the weak callbacks on that thread.

#ifndef APP_API_MODULES_WEAK_VALUE_MAP_H_
#define APP_API_MODULES_WEAK_VALUE_MAP_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <unordered_map>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

#include "app/api/binding/script_exposed_object.h"

namespace app {

// The key of the pair-keyed map: equal when both members are.
struct PairKey {
  int64_t first = 0;
  int32_t second = 0;
  bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
  size_t operator()(const PairKey& key) const;
};

// The id-keyed map's hash: FNV-1a over the key's four bytes.
struct IdKeyHash {
  size_t operator()(int32_t key) const;
};

// A script value read as a pair key: false for anything but an array of two whose first element
// is a finite number inside the 64-bit range and whose second is a 32-bit integer.
bool ScriptValueToPairKey(v8::Isolate* isolate, v8::Local<v8::Value> value, PairKey* out);

// Parameter conversions of the maps' members (bound_method_dispatch.h).
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, PairKey* out);
// A stored value must be an object.
struct WeakMapValue {
  v8::Local<v8::Object> object;
};
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, WeakMapValue* out);

// A hash map from Key to weak handles of script objects; an entry is erased when its object is
// collected. Asks for 8 buckets at the start (the standard map rounds that up) and keeps a maximum
// load factor of 1.
template <typename Key, typename Hash>
class WeakObjectStore {
 public:
  WeakObjectStore() : entries_(kInitialBuckets) { entries_.max_load_factor(1.0f); }
  WeakObjectStore(const WeakObjectStore&) = delete;
  WeakObjectStore& operator=(const WeakObjectStore&) = delete;
  virtual ~WeakObjectStore() {
    // No weak callback may come for an entry freed below.
    for (auto& [key, entry] : entries_) entry->handle.ClearWeak();
  }

  // Stores a weak handle to `object` under `key`, disposing the handle it replaces.
  void Set(v8::Isolate* isolate, const Key& key, v8::Local<v8::Object> object) {
    std::unique_ptr<Entry>& entry = entries_[key];
    if (entry == nullptr) entry = std::make_unique<Entry>();
    entry->key = key;
    entry->owner = this;
    entry->handle.Reset(isolate, object);
    entry->handle.SetWeak(entry.get(), &OnCollected, v8::WeakCallbackType::kParameter);
  }
  // The object under `key`, or an empty handle.
  v8::Local<v8::Object> Get(v8::Isolate* isolate, const Key& key) const {
    auto found = entries_.find(key);
    if (found == entries_.end() || found->second->handle.IsEmpty()) return {};
    return found->second->handle.Get(isolate);
  }
  bool Has(const Key& key) const { return entries_.count(key) == 1; }
  void Remove(const Key& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return;
    found->second->handle.ClearWeak();
    entries_.erase(found);
  }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr size_t kInitialBuckets = 8;

  struct Entry {
    Key key{};
    WeakObjectStore* owner = nullptr;
    v8::Global<v8::Object> handle;
  };

  // First weak pass: the entry's object is dead, so the entry goes (disposing its handle).
  static void OnCollected(const v8::WeakCallbackInfo<Entry>& info) {
    Entry* entry = info.GetParameter();
    WeakObjectStore* owner = entry->owner;
    auto found = owner->entries_.find(entry->key);
    if (found == owner->entries_.end() || found->second.get() != entry) {
      entry->handle.Reset();
      return;
    }
    found->second->handle.ClearWeak();
    owner->entries_.erase(found);
  }

  std::unordered_map<Key, std::unique_ptr<Entry>, Hash> entries_;
};

using PairKeyedObjectMap = WeakObjectStore<PairKey, PairKeyHash>;
using IdKeyedObjectMap = WeakObjectStore<int32_t, IdKeyHash>;

// The native object behind a pair-keyed WeakValueMap.
class PairKeyedWeakMap final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  PairKeyedWeakMap() : ScriptExposedObject(&kScriptClass) {}

  void Set(v8::Isolate* isolate, const PairKey& key, const WeakMapValue& value);
  v8::Local<v8::Value> Get(v8::Isolate* isolate, const PairKey& key);
  bool Has(const PairKey& key);
  void Remove(const PairKey& key);

  const PairKeyedObjectMap& map() const { return map_; }

 private:
  PairKeyedObjectMap map_;
};

// The native object behind an id-keyed WeakValueMap.
class IdKeyedWeakMap final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  IdKeyedWeakMap() : ScriptExposedObject(&kScriptClass) {}

  void Set(v8::Isolate* isolate, int32_t key, const WeakMapValue& value);
  v8::Local<v8::Value> Get(v8::Isolate* isolate, int32_t key);
  bool Has(int32_t key);
  void Remove(int32_t key);

  const IdKeyedObjectMap& map() const { return map_; }

 private:
  IdKeyedObjectMap map_;
};

// The script class of each map, made once per isolate. Its constructor makes objects without a
// native map.
v8::Local<v8::FunctionTemplate> GetPairWeakMapTemplate(v8::Isolate* isolate);
v8::Local<v8::FunctionTemplate> GetIdWeakMapTemplate(v8::Isolate* isolate);

// A new, empty map in the current context; nothing when the engine cannot make the object.
v8::MaybeLocal<v8::Object> CreatePairWeakMap(v8::Isolate* isolate);
v8::MaybeLocal<v8::Object> CreateIdWeakMap(v8::Isolate* isolate);

}  // namespace app

#endif  // APP_API_MODULES_WEAK_VALUE_MAP_H_
