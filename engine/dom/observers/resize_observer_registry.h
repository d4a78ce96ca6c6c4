// ResizeObserverRegistry: a document's resize observers and whether any observed size may have
// changed. The frame view runs its passes once per frame update, after layout:
//
//   uint64_t depth = 0;
//   while ((depth = registry->Gather(depth)) != kResizeObserverDepthBottom) {
//     registry->Deliver();            // the callbacks may change the tree and its sizes
//     ...                             // style and layout are brought up to date
//   }
//   if (registry->HasSkipped()) registry->ClearObservations();   // and the loop error is told
//
// Observers are held weakly (a collected observer drops out); a delivery works on a copy of the
// set, held strongly while it runs, so an observer made or dropped by a callback does not change
// the pass that runs. Made by the document's first observer and kept by the document. Main thread.

#ifndef ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_REGISTRY_H_
#define ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_REGISTRY_H_

#include <stdint.h>

#include "engine/dom/observers/resize_observer.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/linked_hash_set.h"

namespace engine {

class ResizeObserverRegistry final {
 public:
  // The message told on the console when a pass ends with observations it could not deliver.
  static constexpr char kLoopErrorMessage[] =
      "ResizeObserver loop completed with undelivered notifications.";

  void Trace(GcTracer* tracer) const;

  // Adds `observer` (once).
  void Add(ResizeObserver* observer);
  // The smallest depth any observer gathered deeper than `deeper`; kResizeObserverDepthBottom
  // without asking any observer while the changed flag is clear.
  uint64_t Gather(uint64_t deeper);
  // Whether any observer skipped an observation too shallow for its pass.
  bool HasSkipped() const;
  // Delivers every observer present when the delivery starts, in the order they were added; the
  // changed flag is set again when an observer is left with changes.
  void Deliver();
  // Drops every observer's gathered observations and skipped flag.
  void ClearObservations();
  // Marks the observations whose target's size differs from its last report.
  void NoteSizeChanges();

  bool observers_changed() const { return observers_changed_; }
  void set_observers_changed(bool changed) { observers_changed_ = changed; }
  uint32_t observer_count() const { return static_cast<uint32_t>(observers_.size()); }

 private:
  WeakLinkedHashSet<ResizeObserver> observers_;
  // The observers of a running delivery.
  GcHeapVector<ResizeObserver*> delivering_;
  bool observers_changed_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_REGISTRY_H_
