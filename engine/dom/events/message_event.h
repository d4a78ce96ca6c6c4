// MessageEvent: the event a posted message arrives as: its data (a structured clone, read back
// into each world that asks), the origin of the poster, the poster's window (its source, null
// for a port's message) and an empty last event id; with its script interface ("MessageEvent":
// data, origin, lastEventId, source, ports). A window source reads as its global proxy.
//
//   engine::MessageEvent* event = engine::MessageEvent::Create(std::move(data),
//   "https://a.example", {}, poster_window); window->DispatchTrustedEvent(event);
//
// The data keeps the form it came in (a script value, a structured clone, a text, an engine object
// or an array buffer) and is converted only when a script reads it: once per wrapper, kept on it,
// so one world sees one object (a text and an array buffer are put on the wrapper as it is made).
// A script's initMessageEvent replaces the data by a script value (itself in the world that gave
// it, a copy in any other), the origin, the last event id, the source and the ports, unless the
// event is being dispatched; InitMessageEvent does the same natively with a clone or a text. An
// event may carry transferred channels instead of ports: EntanglePorts turns them into ports of a
// context. What needs the ports' class (their trace, the ports as wrappable objects and
// the conversion of a script's port sequence) is defined with the ports (workers/). Collected;
// main thread only.

#ifndef ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_
#define ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_

#include <v8.h>

#include <string>
#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace engine {

class ArrayBufferObject;
class BindingErrorState;
class ExecutionContext;
class MessagePort;
class ScriptWorld;

// The ports' class is only declared here; the port's file defines the trace of a pointer to it.
KILN_DECLARE_DECLARED_MEMBER_TRACE(MessagePort);

class MessageEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A trusted-to-be message event (type "message", not bubbling, not cancelable, stamped with
  // the current time) carrying `ports` (the ports transferred with the message) and `source`
  // (the window that posted it; may be null).
  static MessageEvent* Create(PlainRefPointer<ClonedValueData> data, std::string origin,
                              std::vector<MessagePort*> ports = {}, EventTarget* source = nullptr);
  // The same carrying transferred `channels`, made into ports by EntanglePorts, and a last event
  // id; the extra text rides along unread.
  static MessageEvent* Create(PlainRefPointer<ClonedValueData> data, std::string origin,
                              std::string last_event_id, EventTarget* source,
                              runtime_base::MessageChannelEndpointVector channels,
                              RefString extra_text);
  // Events whose data is a text, an engine object (a script reads its wrapper) or an array
  // buffer (null reads as null).
  static MessageEvent* CreateWithText(RefString text, std::string origin);
  static MessageEvent* CreateWithObject(WrappableObject* object, std::string origin);
  static MessageEvent* CreateWithArrayBuffer(ArrayBufferObject* buffer, std::string origin);
  using Event::Event;

  // The forms of the data, in the order of their codes.
  enum class DataKind : int32_t {
    kScriptValue = 0,
    kSerialized = 1,
    kText = 2,
    kObject = 3,
    kArrayBuffer = 4,
  };

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MessageEvent"; }

  void Trace(GcTracer* tracer) const override;
  // Binds the wrapper, then puts a text's script string or an array buffer's wrapper on it.
  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) override;

  DataKind data_kind() const { return data_kind_; }
  ClonedValueData* data() const { return data_.get(); }
  const RefString& text_data() const { return text_data_; }
  WrappableObject* object_data() const { return object_data_; }
  ArrayBufferObject* array_buffer_data() const { return array_buffer_data_; }
  const RefString& extra_text() const { return extra_text_; }
  size_t channel_count() const { return channels_.size(); }
  const std::string& origin() const { return origin_; }
  const std::string& last_event_id() const { return last_event_id_; }
  EventTarget* source() const { return source_; }
  const std::vector<MessagePort*>& ports() const { return ports_; }
  // The ports as the wrappable objects they are, in order.
  std::vector<WrappableObject*> PortObjects() const;

  // Replaces the message (not the event members) by a script value of `state`'s context and
  // the given texts, source (may be null) and ports. The caller checks that the event is not
  // being dispatched.
  void InitMessage(ScriptContextState* state, v8::Local<v8::Value> data, std::string origin,
                   std::string last_event_id, EventTarget* source, std::vector<MessagePort*> ports);
  // initMessageEvent with a structured clone (kind 1) or a text (kind 2): nothing while the
  // event is being dispatched; else the event part and these members are set anew and the extra
  // text becomes empty.
  void InitMessageEvent(const RefString& type, bool bubbles, bool cancelable,
                        PlainRefPointer<ClonedValueData> data, std::string origin,
                        std::string last_event_id, EventTarget* source,
                        std::vector<MessagePort*> ports);
  void InitMessageEvent(const RefString& type, bool bubbles, bool cancelable, RefString data,
                        std::string origin, std::string last_event_id, EventTarget* source,
                        std::vector<MessagePort*> ports);
  // Moves the channels out of the event (none are left) and makes them ports of `context`,
  // which become the event's ports.
  void EntanglePorts(ExecutionContext* context);
  // The script value given to InitMessage as `reader` reads it: itself in the giver's world, a
  // copy in any other; empty when none was given.
  v8::Local<v8::Value> GivenDataFor(ScriptContextState* reader) const;

 private:
  // Drops every form of the data.
  void ClearData();
  // Counts the clone's memory against the current engine instance (none: nothing).
  static void ReportDataMemory(ClonedValueData* data);

  DataKind data_kind_ = DataKind::kSerialized;
  PlainRefPointer<ClonedValueData> data_;
  RefString text_data_;
  WrappableObject* object_data_ = nullptr;
  ArrayBufferObject* array_buffer_data_ = nullptr;
  runtime_base::MessageChannelEndpointVector channels_;
  RefString extra_text_;
  std::string origin_;
  std::string last_event_id_;
  EventTarget* source_ = nullptr;
  std::vector<MessagePort*> ports_;
  PlainRefPointer<ScriptContextState> giver_state_;
  TracedScriptHandle given_data_{this};
};

// Reads a script's sequence of MessagePort objects, argument `argument_index` of the operation
// `errors` reports for, into `ports` (replaced). False with the error recorded; `ports` is then
// untouched.
bool ReadMessagePortSequence(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             int32_t argument_index, BindingErrorState& errors,
                             std::vector<MessagePort*>* ports);

v8::Local<v8::FunctionTemplate> MessageEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MESSAGE_EVENT_H_
