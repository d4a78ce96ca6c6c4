// IdTargetObserverRegistry: the observers of a node scope that watch which element carries an id
// there. The scope tells the registry whenever an element takes or gives up an id, and every
// observer of that id hears of it.
//
//   class FollowsId : public engine::IdTargetObserver {
//     void IdTargetChanged() override { ... scope->GetElementById(id) ... }
//   };
//   scope->EnsureIdTargetObservers().Add(id, &observer);
//   ...
//   scope->EnsureIdTargetObservers().Remove(id, &observer);   // before the observer goes
//
// Observers are not owned: each removes itself before it dies. An observer may add or remove
// observers while it is told. Main thread only.

#ifndef ENGINE_DOM_NODES_ID_TARGET_OBSERVER_REGISTRY_H_
#define ENGINE_DOM_NODES_ID_TARGET_OBSERVER_REGISTRY_H_

#include <utility>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class IdTargetObserver {
 public:
  virtual ~IdTargetObserver() = default;
  // The element carrying the observed id may have changed.
  virtual void IdTargetChanged() = 0;
};

class IdTargetObserverRegistry {
 public:
  void Add(const InternedString& id, IdTargetObserver* observer);
  void Remove(const InternedString& id, IdTargetObserver* observer);
  // Tells every observer of `id`, in the order they were added.
  void NotifyObservers(const InternedString& id);
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<InternedString, IdTargetObserver*>> entries_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ID_TARGET_OBSERVER_REGISTRY_H_
