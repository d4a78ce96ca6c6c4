/*
 * Measures observed elements and gives their observers an entry for each size that differs from
 * the one last reported. Every pair of observer and target is recorded in two places, strongly in
 * the target's map and weakly in the observer's set, and observing or unobserving must change
 * both. A pass notes size changes, gathers the observations that are deep enough, then delivers
 * them. Changed flags on the registry, the observer and the observation gate the gathering at each
 * level. A caller that feeds the depth returned by one gathering into the next moves strictly
 * deeper each time, so its rounds come to an end.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/observers/resize_observer.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/observers/resize_observer_registry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Bit 16 of a layout node's first flag word: the node is a box.
constexpr uint32_t kLayoutNodeIsBox = 0x10000;

// The null test has to come first, as an element without a layout node has no flags to read.
bool HasBoxLayoutNode(Element* target) {
  LayoutNode* layout_node = target->GetLayoutNode();
  return layout_node != nullptr &&
         (DomServices::Current().layout->LayoutNodeFlags(layout_node) & kLayoutNodeIsBox) != 0;
}

float ToFloat(SubpixelLength length) { return length.ToFloat(); }

}  // namespace

// ResizeObservation ------------------------------------------------------------------------------

ResizeObservation::ResizeObservation(Element* target, ResizeObserver* observer)
    : target_(target), observer_(observer) {}

// Both references are strong, so an observation that is reachable keeps its target alive. That is
// why the observer's own set of observations has to be weak.
void ResizeObservation::Trace(GcTracer* tracer) const {
  tracer->TraceMember(target_);
  tracer->TraceMember(observer_);
}

SubpixelSize ResizeObservation::ComputeTargetSize(Element* target) {
  if (target == nullptr) return {};
  // Graphics elements report their bounding box and need no layout node for it.
  if (target->IsSecondKindElement() && target->IsGraphicsElement()) {
    FloatRect box = target->GraphicsBoundingBox();
    // Sizes are held in steps of 1/64 px, so a box 10.5 wide becomes 672 steps, and comparisons
    // with the last report are made on such values.
    return {SubpixelLength::FromFloat(box.width), SubpixelLength::FromFloat(box.height)};
  }
  // An element that loses its box measures 0 x 0, which counts as a change if its last report was
  // anything else.
  if (!HasBoxLayoutNode(target)) return {};
  return DomServices::Current().layout->BoxContentSize(target->GetLayoutNode());
}

// For html > body > div in a document the div has depth 3; an element directly under a shadow root
// has depth 1. A null target gives 0, which is never greater than a gathering depth and so is
// never taken.
uint64_t ResizeObservation::TargetDepth() const {
  // Note: counting stops at a shadow root, so depth starts again inside every shadow tree. A
  // target deeper than the bottom depth counts as just above it, so that it is still delivered.
  uint64_t depth = 0;
  for (Node* node = target_; node != nullptr && node->IsElementNode(); node = node->parentNode()) {
    // The count stops at 4096 - 1 = 4095, because 4096 is the answer for "nothing gathered". A
    // target 5000 levels down gives 4095 and is taken by any gathering whose depth is below that.
    if (++depth == kResizeObserverDepthBottom - 1) break;
  }
  return depth;
}

// All three levels are marked because gathering tests them from the registry down: one unset flag
// and the change is not looked at. The registry is held weakly and may be gone.
void ResizeObservation::ElementSizeChanged() {
  size_changed_ = true;
  observer_->set_element_size_changed(true);
  if (ResizeObserverRegistry* registry = observer_->registry()) {
    registry->set_observers_changed(true);
  }
}

// ResizeObserverMap ------------------------------------------------------------------------------

void ResizeObserverMap::Trace(GcTracer* tracer) const { TraceHashTableBacking(table_, tracer); }

ResizeObservation* ResizeObserverMap::Find(ResizeObserver* observer) const {
  auto* bucket = table_.Find(observer);
  return bucket != nullptr ? bucket->value : nullptr;
}

void ResizeObserverMap::Set(ResizeObserver* observer, ResizeObservation* observation) {
  // Add hands back the existing bucket when the observer is already a key, so the value is written
  // again to replace the old one.
  auto [bucket, added] = table_.Add(observer, observation);
  bucket->value = observation;
  HeapWriteBarrier(this, observer);
  HeapWriteBarrier(this, observation);
}

void ResizeObserverMap::Remove(ResizeObserver* observer) { table_.RemoveKey(observer); }

void ResizeObserverMap::MarkEveryObservationSizeChanged() {
  table_.ForEach([](auto& bucket) {
    if (bucket.value != nullptr) bucket.value->ElementSizeChanged();
  });
}

// ResizeObserverEntry ----------------------------------------------------------------------------

void ResizeObserverEntry::Trace(GcTracer* tracer) const {
  tracer->TraceMember(target_);
  tracer->TraceMember(content_rect_);
}

DomRectReadOnly* DomRectReadOnly::Create(double x, double y, double width, double height) {
  return MakeGarbageCollected<DomRectReadOnly>(x, y, width, height);
}

// Element side -----------------------------------------------------------------------------------

ResizeObserverMap* ElementExtraData::EnsureResizeObservers() {
  if (resize_observers_ == nullptr) {
    resize_observers_ = MakeGarbageCollected<ResizeObserverMap>();
    HeapWriteBarrier(this, resize_observers_);
  }
  return resize_observers_;
}

// The cast relies on an element's extra data being an ElementExtraData.
ResizeObserverMap* Element::EnsureResizeObserverMap() {
  return static_cast<ElementExtraData*>(EnsureExtraData())->EnsureResizeObservers();
}

// Creates nothing, so unobserving an element that was never observed allocates no map.
ResizeObserverMap* Element::ResizeObservers() const {
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->resize_observers() : nullptr;
}

// ResizeObserver ---------------------------------------------------------------------------------

ResizeObserver* ResizeObserver::Create(ResizeObserverCallback* callback, Document* document) {
  return MakeGarbageCollected<ResizeObserver>(callback, document);
}

ResizeObserver::ResizeObserver(ResizeObserverCallback* callback, Document* document)
    : callback_(callback) {
  KILN_CHECK(document != nullptr, "a resize observer belongs to a document");
  registry_ = document->EnsureResizeObserverRegistry();
  registry_->Add(this);
}

// The gathered observations and the entries being delivered are traced strongly, which keeps their
// targets alive until the callback is done. The registry is weak, so code that uses it tests for
// null first.
void ResizeObserver::Trace(GcTracer* tracer) const {
  if (callback_ != nullptr) TraceGcElement(tracer, callback_);
  observations_.Trace(tracer);
  TraceVectorMember(active_, tracer);
  TraceVectorMember(delivering_, tracer);
  tracer->TraceWeakMember(&registry_);
}

void ResizeObserver::Observe(Element* element) {
  ResizeObserverMap* map = element->EnsureResizeObserverMap();
  if (map->Contains(this)) return;
  auto* observation = MakeGarbageCollected<ResizeObservation>(element, this);
  // A new observation starts out marked as changed, but its constructor marks neither the observer
  // nor the registry, so both are marked here.
  changed_ = true;
  if (registry_ != nullptr) registry_->set_observers_changed(true);
  observations_.Add(observation);
  HeapWriteBarrier(this, observation);
  // This map entry keeps the observation alive between deliveries, since the observer's set holds
  // it weakly.
  map->Set(this, observation);
  // A frame update must come for the first report.
  Document* document = element->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  // Without a frame the element is still observed; there is just no view to schedule an update
  // for.
  if (frame == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (FrameView* view = frames.ViewOf(frame)) frames.ScheduleVisualUpdate(view);
}

// Removes the pair from both sides, and does nothing when either the map or the entry is missing.
void ResizeObserver::Unobserve(Element* element) {
  ResizeObserverMap* map = element->ResizeObservers();
  if (map == nullptr) return;
  ResizeObservation* observation = map->Find(this);
  if (observation == nullptr) return;
  observations_.Remove(observation);
  map->Remove(this);
}

void ResizeObserver::Disconnect() {
  // Each target forgets this observer; the set is emptied first, as the targets' maps change.
  GcHeapVector<ResizeObservation*> moved;
  for (ResizeObservation* observation : observations_) moved.Append(observation);
  for (ResizeObservation* observation : moved) observations_.Remove(observation);
  for (ResizeObservation* observation : moved) {
    if (Element* target = observation->target()) target->EnsureResizeObserverMap()->Remove(this);
  }
  moved.Clear();
  // Drops what was gathered but leaves the entries of a running delivery alone, so a callback that
  // disconnects can go on reading them.
  ClearObservations();
}

// With changed targets at depths 2 and 5, a call with depth 0 takes both and returns 2; a later
// call with depth 2 can take only the one at 5, and a fresh change at 2 sets the skipped flag. The
// active list is not emptied first, so a delivery or ClearObservations must come between two
// gatherings, or an observation would be listed twice.
uint64_t ResizeObserver::GatherActiveObservationsAtDepth(uint64_t depth) {
  uint64_t result = kResizeObserverDepthBottom;
  if (!changed_) return result;
  for (ResizeObservation* observation : observations_) {
    if (!observation->size_changed()) continue;
    SubpixelSize size = ResizeObservation::ComputeTargetSize(observation->target());
    // The mark stays set when the size turns out equal, so a target still at 0 x 0 is looked at
    // again later.
    if (size == observation->last_reported_size()) continue;
    uint64_t target_depth = observation->TargetDepth();
    if (target_depth > depth) {
      active_.Append(observation);
      HeapWriteBarrier(this, observation);
      result = std::min(result, target_depth);
    } else {
      skipped_ = true;
    }
  }
  return result;
}

void ResizeObserver::DeliverObservations() {
  // Has to come before the callback, which may observe something and set the flag again, and
  // before ClearObservations, which resets the skipped flag. A skipped observation thus keeps the
  // observer marked.
  changed_ = skipped_;
  // Leaves the skipped flag set when nothing was gathered, so HasSkipped can still see it.
  if (active_.empty()) return;
  KILN_CHECK(delivering_.empty(), "a resize observer delivers inside its own delivery");
  for (ResizeObservation* observation : active_) {
    Element* target = observation->target();
    SubpixelLength x, y;
    // Other targets keep x and y at their defaults; only a box supplies a padding origin.
    if (!target->IsSecondKindElement() && HasBoxLayoutNode(target)) {
      runtime_base::SubpixelPoint origin =
          DomServices::Current().layout->BoxPaddingOrigin(target->GetLayoutNode());
      x = origin.x();
      y = origin.y();
    }
    // Measured afresh, so the entry carries the size at delivery, not at gathering. It is stored
    // before the callback runs, so a resize made by the callback is compared with what was just
    // reported.
    SubpixelSize size = ResizeObservation::ComputeTargetSize(target);
    observation->set_last_reported_size(size);
    observation->set_size_changed(false);
    DomRectReadOnly* rect = DomRectReadOnly::Create(ToFloat(x), ToFloat(y), ToFloat(size.width()),
                                                    ToFloat(size.height()));
    auto* entry = MakeGarbageCollected<ResizeObserverEntry>(target, rect);
    delivering_.Append(entry);
    HeapWriteBarrier(this, entry);
  }
  // One call covers all the entries of this observer. With no callback the sizes still count as
  // reported.
  if (callback_ != nullptr) callback_->Invoke(delivering_, *this);
  delivering_.Clear();
  ClearObservations();
}

void ResizeObserver::ClearObservations() {
  active_.Clear();
  skipped_ = false;
}

void ResizeObserver::NoteSizeChanges() {
  // Note: an observation still marked from before (a 0 x 0 target never reported) is compared
  // too, as its observer and the registry may have been cleared since.
  for (ResizeObservation* observation : observations_) {
    if (ResizeObservation::ComputeTargetSize(observation->target()) !=
        observation->last_reported_size()) {
      observation->ElementSizeChanged();
    }
  }
}

// ResizeObserverRegistry -------------------------------------------------------------------------

ResizeObserverRegistry* Document::EnsureResizeObserverRegistry() {
  if (resize_observer_registry_ == nullptr) {
    resize_observer_registry_ = MakeGarbageCollected<ResizeObserverRegistry>();
    HeapWriteBarrier(this, resize_observer_registry_);
  }
  return resize_observer_registry_;
}

// The delivery copy is traced strongly, so an observer waiting its turn can't be collected while
// another's callback runs.
void ResizeObserverRegistry::Trace(GcTracer* tracer) const {
  observers_.Trace(tracer);
  TraceVectorMember(delivering_, tracer);
}

void ResizeObserverRegistry::Add(ResizeObserver* observer) {
  observers_.Add(observer);
  HeapWriteBarrier(this, observer);
}

// Every observer is asked, even after a small depth is found, because each call also fills that
// observer's active list. Results of 3, 4096 and 2 give 2.
uint64_t ResizeObserverRegistry::Gather(uint64_t deeper) {
  uint64_t result = kResizeObserverDepthBottom;
  if (!observers_changed_) return result;
  for (ResizeObserver* observer : observers_) {
    result = std::min(result, observer->GatherActiveObservationsAtDepth(deeper));
  }
  return result;
}

bool ResizeObserverRegistry::HasSkipped() const {
  for (ResizeObserver* observer : observers_) {
    if (observer->skipped()) return true;
  }
  return false;
}

void ResizeObserverRegistry::Deliver() {
  // Cleared before any callback runs, so that changes marked during delivery aren't lost.
  observers_changed_ = false;
  // A copy: callbacks may make or drop observers, and those wait for the next pass.
  KILN_CHECK(delivering_.empty(), "a resize observer delivery runs inside another");
  for (ResizeObserver* observer : observers_) delivering_.Append(observer);
  for (uint32_t i = 0; i < delivering_.size(); ++i) {
    ResizeObserver* observer = delivering_.At(i);
    observer->DeliverObservations();
    // True after a skipped observation or a change made in the callback. Without this the next
    // Gather would return at once and miss it.
    if (observer->element_size_changed()) observers_changed_ = true;
  }
  delivering_.Clear();
}

void ResizeObserverRegistry::ClearObservations() {
  for (ResizeObserver* observer : observers_) observer->ClearObservations();
}

void ResizeObserverRegistry::NoteSizeChanges() {
  for (ResizeObserver* observer : observers_) observer->NoteSizeChanges();
}

// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord ResizeObserver::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "ResizeObserver", kWrapperClassIdOther << 1};
// Being constinit, the records are ready before any dynamic initialiser runs; they are not const,
// so the bindings can still write to them.
constinit WrapperTypeRecord ResizeObserverEntry::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "ResizeObserverEntry", kWrapperClassIdOther << 1};

}  // namespace engine
