// CompositionEvent: the UI Events standard's event of an input method's composition
// (`compositionstart`, `compositionupdate`, `compositionend`) with the text it carries; script
// interface "CompositionEvent" (data).
//
//   engine::CompositionEvent* event =
//       engine::CompositionEvent::Construct(type, window, text);   // bubbling, cancelable
//   event->SetTrusted();   // callers mark what they dispatch
//
// Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_COMPOSITION_EVENT_H_
#define ENGINE_DOM_EVENTS_COMPOSITION_EVENT_H_

#include <v8.h>

#include "engine/dom/events/ui_event.h"

namespace engine {

class CompositionEvent final : public UIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: no type, neither bubbling nor cancelable.
  CompositionEvent() = default;
  CompositionEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : UIEvent(type, init, time_stamp) {}

  // An event of `type` for `view` (may be null) carrying `data`: bubbling, cancelable and
  // composed, stamped with the current time.
  static CompositionEvent* Construct(const RefString& type, EventTarget* view,
                                     const RefString& data);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "CompositionEvent"; }

  const RefString& data() const { return data_; }

 private:
  RefString data_;
};

v8::Local<v8::FunctionTemplate> CompositionEventTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_COMPOSITION_EVENT_H_
