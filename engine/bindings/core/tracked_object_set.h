// Tracked objects: engine objects that must outlive the last script reference while they still
// have work to do (observers, media, pending loads). Each includes a TrackedObjectMixin, whose
// construction registers it in the TrackedObjectSet of the calling thread's engine instance;
// while the script engine marks wrappers, the wrappers of tracked objects with pending activity
// that are not finished are marked too (TraceTrackedObjectWrappers, script_gc_hooks.h).
//
//   class Watcher final : public WrappableObject, public TrackedObjectMixin {
//    public:
//     Watcher() { TrackedObjectMixin::Construct(); }
//     bool HasPendingActivity() const override { return busy_; }
//     WrappableObject* TrackedWrappable() override { return this; }
//   };
//
// The set is an open hash set of mixin pointers whose entries are weak: a collection of the
// engine heap (through the set's root node) and the weak processing of a script engine
// collection drop the entries whose objects died. The set never shrinks while the heap forbids
// backing changes (during a collection). Everything belongs to the instance's thread.

#ifndef ENGINE_BINDINGS_CORE_TRACKED_OBJECT_SET_H_
#define ENGINE_BINDINGS_CORE_TRACKED_OBJECT_SET_H_

#include <stddef.h>

#include <utility>

#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_root_nodes.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

class WrappableObject;

// The mixin part of a tracked object. The wrappable form must be the start of the object's
// collected allocation (list WrappableObject first among the bases), since liveness is read from
// the heap's mark of that address.
class TrackedObjectMixin {
 public:
  virtual ~TrackedObjectMixin() = default;

  // False once the object is dead: its allocation was not marked by the collection under way.
  // Asked only in weak processing.
  virtual bool IsTrackedObjectAlive() const;
  // True once the object can do nothing more (its context is gone): its wrapper is then no longer
  // kept alive, even while it reports pending activity.
  virtual bool IsTrackedObjectFinished() const { return false; }
  virtual bool HasPendingActivity() const = 0;
  // The object as scripts hold it.
  virtual WrappableObject* TrackedWrappable() = 0;
  const WrappableObject* TrackedWrappable() const {
    return const_cast<TrackedObjectMixin*>(this)->TrackedWrappable();
  }

 protected:
  // Adds the object to the set of the calling thread's engine instance, made on first use;
  // nothing happens on a thread without an entered instance (nothing there can wrap it).
  void Construct();
};

class TrackedObjectSet {
 public:
  using Table = OpenHashTable<PointerKeyTraits<TrackedObjectMixin>>;
  using Bucket = Table::Bucket;

  TrackedObjectSet() = default;
  ~TrackedObjectSet();
  TrackedObjectSet(const TrackedObjectSet&) = delete;
  TrackedObjectSet& operator=(const TrackedObjectSet&) = delete;

  // Inserts `object` (once). An insert that needed no rebuild halves a table of more than 8
  // buckets in which fewer than a sixth hold keys, unless the heap forbids backing changes now.
  std::pair<Bucket*, bool> Add(TrackedObjectMixin* object);
  // Removes `object` when present (an owner that ends its tracking early).
  void Remove(TrackedObjectMixin* object) { table_.RemoveKey(object); }
  bool Contains(TrackedObjectMixin* object) const { return table_.Contains(object); }
  size_t size() const { return table_.size(); }
  uint32_t table_size() const { return table_.table_size(); }

  // Calls `visit` with every live entry.
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    const Bucket* buckets = table_.buckets();
    for (uint32_t i = 0; i < table_.table_size(); ++i) {
      if (Table::IsLive(buckets[i])) visit(buckets[i].key);
    }
  }

  // Weak processing: from the last bucket to the first, entries whose objects are dead become
  // deleted buckets (the table keeps its size). Nothing is asked on a thread without heap data.
  void DropDeadEntries();
  // The trace callback of the set's root node: registers DropDeadEntries with the marking pass
  // (not in the mode that skips weak registrations).
  static void TraceRoot(runtime_base::GcTracer* tracer, void* set);

 private:
  Table table_;
  runtime_base::GcRootNode* root_node_ = nullptr;
  runtime_base::GcThreadData* root_owner_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TRACKED_OBJECT_SET_H_
