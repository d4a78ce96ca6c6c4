// ElementObserver and ElementObserverMap: a process-wide table from an element to the one object
// that wants to hear when that element is destroyed. An element's destructor tells its observer,
// if it has one, through ElementObserver::ElementDestroyed.
//
//   class Candidates : public engine::ElementObserver {
//     void ElementDestroyed(engine::Element* element) override { ...forget it... }
//   };
//   engine::ObserveElement(element, &candidates);
//   engine::UnobserveElement(element);   // before the observer goes away
//
// An observer must unobserve its elements before it is destroyed. Main thread only.

#ifndef ENGINE_DOM_NODES_ELEMENT_OBSERVER_H_
#define ENGINE_DOM_NODES_ELEMENT_OBSERVER_H_

#include <stddef.h>

#include <unordered_map>

namespace engine {

class Element;

class ElementObserver {
 public:
  ElementObserver() = default;
  ElementObserver(const ElementObserver&) = delete;
  ElementObserver& operator=(const ElementObserver&) = delete;
  virtual ~ElementObserver() = default;

  // Called while `element` is being destroyed (it is not usable any more): by default the entry
  // is dropped from the map.
  virtual void ElementDestroyed(Element* element);
};

class ElementObserverMap {
 public:
  // The process's map.
  static ElementObserverMap& Get();

  // `observer` replaces whatever observed `element` before.
  void Observe(const Element* element, ElementObserver* observer) { map_[element] = observer; }
  void Unobserve(const Element* element) { map_.erase(element); }
  ElementObserver* ObserverOf(const Element* element) const;
  // The element destructor's call: tells the element's observer, if any.
  void NotifyElementDestroyed(Element* element);
  size_t size() const { return map_.size(); }

 private:
  std::unordered_map<const Element*, ElementObserver*> map_;
};

void ObserveElement(Element* element, ElementObserver* observer);
void UnobserveElement(Element* element);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ELEMENT_OBSERVER_H_
