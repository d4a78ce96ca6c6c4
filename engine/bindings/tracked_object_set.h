// TrackedObjectSet: the native objects of one engine instance that may have pending activity
// (work in flight that script may still observe, such as a request that will fire an event), so
// that their wrappers stay alive while WrappableObject::HasPendingActivity says so.
//
//   data->tracked_objects()->Add(request);        // once, when the object is made
//   TraceActiveScriptWrappables(data, visitor);   // in the script engine's final pause
//
// A stand-in for the document engine's tracking of active objects, which replaces it: a plain
// vector of objects, each added once by its maker. Entries of objects that a collection finds
// dead are dropped in its weak processing. The set belongs to its instance's thread.

#ifndef ENGINE_BINDINGS_TRACKED_OBJECT_SET_H_
#define ENGINE_BINDINGS_TRACKED_OBJECT_SET_H_

#include <stddef.h>

#include <algorithm>
#include <vector>

namespace engine {

class WrappableObject;

class TrackedObjectSet {
 public:
  void Add(WrappableObject* object) { objects_.push_back(object); }
  void Remove(WrappableObject* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
  }
  size_t size() const { return objects_.size(); }
  const std::vector<WrappableObject*>& objects() const { return objects_; }

  // Drops the objects for which `is_dead` answers true.
  template <typename IsDead>
  void DropIf(IsDead&& is_dead) {
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), is_dead), objects_.end());
  }

 private:
  std::vector<WrappableObject*> objects_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_TRACKED_OBJECT_SET_H_
