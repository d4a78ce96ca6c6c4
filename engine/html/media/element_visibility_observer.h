// ElementVisibilityObserver: tells a function whenever an element starts or stops showing in the
// viewport of its top frame (any part of it, edges included), through an intersection observer
// of its own.
//
//   auto* observer = engine::MakeGarbageCollected<engine::ElementVisibilityObserver>(
//       element, [](bool visible) { ... });
//   observer->Start();   // the first frame update reports the element's visibility
//   observer->Stop();
//
// The function runs in a task of the element's document after the frame update that measured the
// change; it is not called after Stop. Collected: the intersection observer it runs holds it as
// its delegate while started, and it holds `holder` (the collected listener its function belongs
// to, if any), so that the function's object lives as long as it may be called. Main thread only.

#ifndef ENGINE_HTML_MEDIA_ELEMENT_VISIBILITY_OBSERVER_H_
#define ENGINE_HTML_MEDIA_ELEMENT_VISIBILITY_OBSERVER_H_

#include <functional>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/observers/intersection_observer.h"

namespace engine {

class ElementVisibilityObserver final : public IntersectionObserverCallbackHolder {
  KILN_GC_MIXIN(ElementVisibilityObserver)

 public:
  using Callback = std::function<void(bool visible)>;

  ElementVisibilityObserver(Element* element, Callback callback, EventListener* holder = nullptr);
  void Trace(GcTracer* tracer) const;

  void Start();
  void Stop();
  bool running() const { return observer_ != nullptr; }

  void Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
               IntersectionObserver& observer) override;
  ExecutionContext* GetExecutionContext() const override;

 private:
  Element* element_;
  IntersectionObserver* observer_ = nullptr;
  EventListener* holder_;
  Callback callback_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_ELEMENT_VISIBILITY_OBSERVER_H_
