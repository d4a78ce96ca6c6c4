/*
 * Implements the process-wide element-to-observer table: registration goes through the free
 * functions, and a dying element's notification is looked up here.
 */
#include "engine/dom/nodes/element_observer.h"

namespace engine {

void ElementObserver::ElementDestroyed(Element* element) { UnobserveElement(element); }

ElementObserverMap& ElementObserverMap::Get() {
  // Never destroyed: elements may die during the process's last collection.
  static ElementObserverMap* map = new ElementObserverMap();
  return *map;
}

ElementObserver* ElementObserverMap::ObserverOf(const Element* element) const {
  // Uses find so that a query never inserts a null entry.
  auto found = map_.find(element);
  return found != map_.end() ? found->second : nullptr;
}

void ElementObserverMap::NotifyElementDestroyed(Element* element) {
  if (map_.empty()) return;
  // The observer pointer is fetched before the call, so the callback may erase the entry, as the
  // default one does.
  if (ElementObserver* observer = ObserverOf(element)) observer->ElementDestroyed(element);
}

void ObserveElement(Element* element, ElementObserver* observer) {
  ElementObserverMap::Get().Observe(element, observer);
}

void UnobserveElement(Element* element) { ElementObserverMap::Get().Unobserve(element); }

}  // namespace engine
