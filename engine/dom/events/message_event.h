// MessageEvent: the event a posted message arrives as: its data (a structured clone, read back
// into each world that asks), the origin of the poster, and an empty last event id; with its
// script interface ("MessageEvent": data, origin, lastEventId, source, which is null here).
//
//   engine::MessageEvent* event = engine::MessageEvent::Create(std::move(data),
//   "https://a.example"); window->DispatchTrustedEvent(event);
//
// The data is read back once per wrapper and kept on it, so one world sees one object. Message
// ports and the source window come with channel messaging. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_
#define ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_

#include <v8.h>

#include <string>

#include "engine/bindings/cloned_value_data.h"
#include "engine/bindings/plain_counted.h"
#include "engine/dom/events/event.h"

namespace engine {

class ScriptWorld;

class MessageEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A trusted-to-be message event (type "message", not bubbling, not cancelable).
  static MessageEvent* Create(PlainCountedPtr<ClonedValueData> data, std::string origin);
  using Event::Event;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MessageEvent"; }

  ClonedValueData* data() const { return data_.get(); }
  const std::string& origin() const { return origin_; }

 private:
  PlainCountedPtr<ClonedValueData> data_;
  std::string origin_;
};

v8::Local<v8::FunctionTemplate> MessageEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_
