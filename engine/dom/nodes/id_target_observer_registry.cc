/*
 * Keeps pairs of id and observer in one vector, which Remove and NotifyObservers scan from the
 * front, so the order of adding is the order of telling. A pair added twice has two entries, and
 * Remove takes out one of them.
 */
#include "engine/dom/nodes/id_target_observer_registry.h"

#include <algorithm>

namespace engine {

void IdTargetObserverRegistry::Add(const InternedString& id, IdTargetObserver* observer) {
  if (id.IsNull() || observer == nullptr) return;
  entries_.emplace_back(id, observer);
}

void IdTargetObserverRegistry::Remove(const InternedString& id, IdTargetObserver* observer) {
  auto found = std::find(entries_.begin(), entries_.end(), std::make_pair(id, observer));
  if (found != entries_.end()) entries_.erase(found);
}

void IdTargetObserverRegistry::NotifyObservers(const InternedString& id) {
  if (id.IsNull() || entries_.empty()) return;
  // The observers told may change the registry: tell those of a copy that are still registered.
  std::vector<IdTargetObserver*> observers;
  for (const auto& [observed, observer] : entries_) {
    if (observed == id) observers.push_back(observer);
  }
  for (IdTargetObserver* observer : observers) {
    // An observer told earlier in this loop may have removed this one and destroyed it, so the
    // pointer is only compared until its entry is found.
    bool still_registered = std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
      return entry.first == id && entry.second == observer;
    });
    if (still_registered) observer->IdTargetChanged();
  }
}

}  // namespace engine
