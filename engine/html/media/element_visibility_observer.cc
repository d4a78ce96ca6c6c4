/*
 * Reduces the entries of a private intersection observer to a single bool for the callback. Start
 * creates that observer with this object as its delegate, Deliver passes on the newest entry, and
 * Stop lets the observer go, after which Start can run again with a fresh one.
 */
#include "engine/html/media/element_visibility_observer.h"

#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

ElementVisibilityObserver::ElementVisibilityObserver(Element* element, Callback callback,
                                                     EventListener* holder)
    : element_(element), holder_(holder), callback_(std::move(callback)) {}

void ElementVisibilityObserver::Trace(GcTracer* tracer) const {
  tracer->TraceMember(element_);
  tracer->TraceMember(observer_);
  tracer->TraceMember(holder_);
}

void ElementVisibilityObserver::Start() {
  if (observer_ != nullptr) return;
  // One threshold at 0: every change between showing (edges included) and not showing.
  observer_ = IntersectionObserver::Construct(this, nullptr, {}, std::vector<float>{0.0f});
  // The observer is stored into an already existing collected object, so the collector has to be
  // told of the new reference.
  HeapWriteBarrier(this, observer_);
  observer_->Observe(element_);
}

void ElementVisibilityObserver::Stop() {
  if (observer_ == nullptr) return;
  observer_->Disconnect();
  observer_ = nullptr;
}

void ElementVisibilityObserver::Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
                                        IntersectionObserver& observer) {
  // The identity check drops entries from an observer that Stop has already let go, even when
  // Start has since made another.
  if (&observer != observer_ || entries.empty() || !callback_) return;
  // Only the latest state counts.
  callback_(entries.data()[entries.size() - 1]->is_intersecting());
}

ExecutionContext* ElementVisibilityObserver::GetExecutionContext() const {
  Document* document = element_ != nullptr ? element_->document() : nullptr;
  if (document == nullptr || document->IsContextDestroyed()) return nullptr;
  return document;
}

}  // namespace engine
