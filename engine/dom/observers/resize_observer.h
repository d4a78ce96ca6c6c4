// ResizeObserver: tells a callback when the content-box size of observed elements changes.
// ResizeObservation is one (observer, target) pair with the size last reported; ResizeObserverEntry
// is what a delivery hands the callback (the target and its content rectangle); ResizeObserverMap
// is an element's observations by observer.
//
//   auto* observer = ResizeObserver::Create(callback, document);   // joins the document's registry
//   observer->Observe(element);          // reported at the next frame update unless 0 x 0
//   ...                                  // the frame's pass gathers, then delivers the entries
//   observer->Disconnect();              // every target forgets the observer
//
// Ownership: an element holds its observations (and through them their observers); an observer
// holds its observations weakly, so observing never keeps a target alive: a collected target's
// observation drops out of the observer's set. The observations gathered for the next delivery
// are held strongly until it ends. The document's registry holds its observers weakly.
// Sizes are in 1/64 px. Main thread only.

#ifndef ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_H_
#define ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/linked_hash_set.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Document;
class Element;
class ResizeObserver;
class ResizeObserverEntry;
class ResizeObserverRegistry;

using runtime_base::SubpixelLength;
using runtime_base::SubpixelSize;

// The depth that means "no observation": gathering answers it when it took nothing.
inline constexpr uint64_t kResizeObserverDepthBottom = 4096;

class ResizeObservation final {
 public:
  ResizeObservation(Element* target, ResizeObserver* observer);
  void Trace(GcTracer* tracer) const;

  // The size observation reports for `target`: the scaled bounding box of a graphics element
  // (flag 0x20), else the content box of its box layout node, else (0, 0). Null: (0, 0).
  static SubpixelSize ComputeTargetSize(Element* target);
  // The number of elements from the target up to the first parent that is not one (a document,
  // a shadow root, or none), the target included; at most kResizeObserverDepthBottom - 1.
  uint64_t TargetDepth() const;

  Element* target() const { return target_; }
  ResizeObserver* observer() const { return observer_; }
  SubpixelSize last_reported_size() const { return last_reported_size_; }
  void set_last_reported_size(SubpixelSize size) { last_reported_size_ = size; }
  bool size_changed() const { return size_changed_; }
  void set_size_changed(bool changed) { size_changed_ = changed; }
  // The target's size may have changed: the observation, its observer and the registry are
  // marked so that the next gathering looks at it.
  void ElementSizeChanged();

 private:
  Element* target_;
  ResizeObserver* observer_;
  SubpixelSize last_reported_size_;
  bool size_changed_ = true;
};

// An element's observations by observer (kept in its extra data; traced strongly).
class ResizeObserverMap final {
 public:
  void Trace(GcTracer* tracer) const;
  ResizeObservation* Find(ResizeObserver* observer) const;
  // Stores `observation` under `observer`, replacing any value there.
  void Set(ResizeObserver* observer, ResizeObservation* observation);
  void Remove(ResizeObserver* observer);
  bool Contains(ResizeObserver* observer) const { return Find(observer) != nullptr; }
  uint32_t size() const { return table_.size(); }
  // The element's box changed size: every observation of it is marked (ElementSizeChanged).
  void MarkEveryObservationSizeChanged();

 private:
  GcOpenHashTable<PointerKeyTraits<ResizeObserver>, ResizeObservation*> table_;
};

class ResizeObserverEntry final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  ResizeObserverEntry(Element* target, DomRectReadOnly* content_rect)
      : target_(target), content_rect_(content_rect) {}
  void Trace(GcTracer* tracer) const override;

  Element* target() const { return target_; }
  DomRectReadOnly* content_rect() const { return content_rect_; }

 private:
  Element* target_;
  DomRectReadOnly* content_rect_;
};

// What receives an observer's entries: the script callback, or native code.
class ResizeObserverCallback : public GcMixin {
 public:
  // Called with the entries of one delivery, in gathering order.
  virtual void Invoke(const GcHeapVector<ResizeObserverEntry*>& entries,
                      ResizeObserver& observer) = 0;

 protected:
  ~ResizeObserverCallback() = default;
};

class ResizeObserver final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // An observer of `document` (which must not be null): the document's registry is made on first
  // use and the observer joins it.
  static ResizeObserver* Create(ResizeObserverCallback* callback, Document* document);
  ResizeObserver(ResizeObserverCallback* callback, Document* document);
  void Trace(GcTracer* tracer) const override;

  // Starts observing `element` (a repeated observe keeps the one observation and its place).
  void Observe(Element* element);
  // Stops observing `element` (nothing when it is not observed by this observer).
  void Unobserve(Element* element);
  // Stops observing every target and drops the gathered observations.
  void Disconnect();

  // Appends to the active observations every observation whose size changed since its last
  // report and whose target is deeper than `depth`; a changed one not deeper sets the skipped
  // flag. The smallest depth taken, kResizeObserverDepthBottom when none (or when nothing
  // changed since the last delivery).
  uint64_t GatherActiveObservationsAtDepth(uint64_t depth);
  // Hands an entry per active observation to the callback, storing the reported sizes; the
  // changed flag keeps whether any observation was skipped.
  void DeliverObservations();
  // Empties the active observations and clears the skipped flag.
  void ClearObservations();

  // Every observation whose target's size differs from its last report is marked changed, with
  // the observer and the registry (the frame's pass asks this before each gathering).
  void NoteSizeChanges();

  bool skipped() const { return skipped_; }
  bool element_size_changed() const { return changed_; }
  void set_element_size_changed(bool changed) { changed_ = changed; }
  uint32_t active_count() const { return active_.size(); }
  uint32_t observation_count() const { return static_cast<uint32_t>(observations_.size()); }
  ResizeObserverRegistry* registry() const { return registry_; }
  ResizeObserverCallback* callback() const { return callback_; }

 private:
  ResizeObserverCallback* callback_;
  WeakLinkedHashSet<ResizeObservation> observations_;
  GcHeapVector<ResizeObservation*> active_;
  // The entries of a running delivery, traced while the callback runs.
  GcHeapVector<ResizeObserverEntry*> delivering_;
  bool skipped_ = false;
  bool changed_ = false;
  ResizeObserverRegistry* registry_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_RESIZE_OBSERVER_H_
