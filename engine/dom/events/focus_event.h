// FocusEvent: the UI Events focus event: the UIEvent part and the element the focus came from or
// goes to (its related target), with its script interface ("FocusEvent": the constructor from a
// type and a FocusEventInit dictionary, relatedTarget).
//
//   engine::FocusEvent* event = engine::FocusEvent::Create(blur, /*bubbles=*/false, window,
//                                                          next_element, capabilities);
//   event->related_target();   // next_element, or what the listener's tree sees of it
//
// Focus events made by the engine have detail 0, are never cancelable and are composed. While
// the event is dispatched at nodes its related target is the one the listener's node scope sees
// (an element inside a shadow tree shows as its host outside it). Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_FOCUS_EVENT_H_
#define ENGINE_DOM_EVENTS_FOCUS_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/ui_event.h"

namespace engine {

// The members of FocusEventInit beyond UIEventInit.
struct FocusEventInit : UIEventInit {
  EventTarget* related_target = nullptr;
};

class FocusEvent final : public UIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: no view, no related target.
  FocusEvent() = default;
  FocusEvent(const RefString& type, const FocusEventInit& init, int64_t time_stamp);

  // An engine-made focus event of `type`: not cancelable, composed, detail 0, stamped now.
  static FocusEvent* Create(const RefString& type, bool bubbles, EventTarget* view,
                            EventTarget* related_target, InputDeviceCapabilities* capabilities);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "FocusEvent"; }
  bool IsFocusEvent() const override { return true; }
  // The focus kind of dispatch: the related target is adjusted along the event path for the
  // dispatch node first (nodes/focus_event_dispatch.cc).
  EventDispatchRecord* CreateDispatchRecord() override;
  void SetRelatedTargetForScope(EventTarget* target) override { set_related_target(target); }
  void Trace(GcTracer* tracer) const override;

  EventTarget* related_target() const { return related_target_; }
  void set_related_target(EventTarget* target);

 private:
  EventTarget* related_target_ = nullptr;
};

v8::Local<v8::FunctionTemplate> FocusEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_FOCUS_EVENT_H_
