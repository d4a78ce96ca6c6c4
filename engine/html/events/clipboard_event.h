// ClipboardEvent: the event of a cut, copy or paste (and of the two asks whether cutting or
// copying is available, "beforecut" and "beforecopy"), carrying the data transfer a page reads the
// pasted data from or fills with what it wants copied; with its script interface
// ("ClipboardEvent": the constructor from a type and an init dictionary, and clipboardData).
//
//   engine::ClipboardEvent* event = engine::CreateClipboardEvent(
//       engine::ClipboardEventTypeCopy(), transfer);       // bubbling, cancelable, composed
//   editing_target->DispatchEventInternal(event);
//
// The data transfer is the editing layer's object, held here as the wrapped object it is (null
// for a script-made event). Collected heap; main thread only.

#ifndef ENGINE_HTML_EVENTS_CLIPBOARD_EVENT_H_
#define ENGINE_HTML_EVENTS_CLIPBOARD_EVENT_H_

#include <v8.h>

#include "engine/dom/events/event.h"

namespace engine {

// The event types.
const RefString& ClipboardEventTypeCopy();
const RefString& ClipboardEventTypeCut();
const RefString& ClipboardEventTypePaste();
const RefString& ClipboardEventTypeBeforeCopy();
const RefString& ClipboardEventTypeBeforeCut();

class ClipboardEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  ClipboardEvent(const RefString& type, const EventInit& init, WrappableObject* data_transfer,
                 int64_t time_stamp);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "ClipboardEvent"; }
  void Trace(GcTracer* tracer) const override;

  WrappableObject* clipboard_data() const { return clipboard_data_; }

 private:
  WrappableObject* clipboard_data_ = nullptr;
};

// A bubbling, cancelable, composed event of `type` carrying `data_transfer` (may be null).
ClipboardEvent* CreateClipboardEvent(const RefString& type, WrappableObject* data_transfer);

v8::Local<v8::FunctionTemplate> ClipboardEventTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_CLIPBOARD_EVENT_H_
