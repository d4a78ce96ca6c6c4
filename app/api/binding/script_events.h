// Events to scripts: a script-exposed object reports what happens to it by calling its wrapper's
// emitting method with the event name, an event object and a payload; listeners mark the event
// handled, and the emitter answers that mark so the native side can skip its default action.
//
//   bool handled = app::EmitEvent(window, "close");
//   app::EmitEvent(tray, "click", app::EventFlagsToModifiers(isolate, flags), 3, std::string("x"));
//
// The script side calls `event.preventDefault()` or sets `event.defaultPrevented` (the
// EventHandledFlag) to a truthy value; the flag property is read after the call, so either works.
// The event object's `sender` is the emitting wrapper; a message that waits for an answer gets a
// ReplyEvent instead (app/api/binding/reply_event.h). An object whose wrapper is gone (collected
// or destroyed) emits nothing and answers false. Payload values are converted in order by
// EventPayloadToScript: 32-bit integers, booleans, UTF-8 texts, Value trees, script values and
// native callbacks (as one-shot script functions); modules add overloads for their own records.
// Engine-thread only.

#ifndef APP_API_BINDING_SCRIPT_EVENTS_H_
#define APP_API_BINDING_SCRIPT_EVENTS_H_

#include <stdint.h>

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_function_call.h"
#include "base/callback/callback.h"
#include "base/values/value.h"

namespace app {

// The event object's handled flag, its marking member and its sender property.
inline constexpr char kEventHandledFlag[] = "defaultPrevented";
inline constexpr char kEventHandledMember[] = "preventDefault";
inline constexpr char kEventSenderProperty[] = "sender";

// A new plain event object: an instance of the process-wide event template, whose one member
// sets the handled flag on its receiver.
v8::Local<v8::Object> CreatePlainEventObject(v8::Isolate* isolate);
// A plain event object whose sender is `sender`.
v8::Local<v8::Object> CreateEventObject(v8::Isolate* isolate, v8::Local<v8::Value> sender);
// The same with `prototype` as its prototype, so the prototype's properties show through it.
v8::Local<v8::Object> CreateEventObjectWithPrototype(v8::Isolate* isolate,
                                                     v8::Local<v8::Value> sender,
                                                     v8::Local<v8::Object> prototype);
// The modifier keys of an event-flags word: shiftKey (0x02), ctrlKey (0x04), altKey (0x08) and
// metaKey (0x10), set in that order.
v8::Local<v8::Object> EventFlagsToModifiers(v8::Isolate* isolate, uint32_t flags);

// Payload conversions.
inline v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, int32_t value) {
  return v8::Integer::New(isolate, value);
}
inline v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, bool value) {
  return v8::Boolean::New(isolate, value);
}
v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, std::string_view text);
inline v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, const std::string& text) {
  return EventPayloadToScript(isolate, std::string_view(text));
}
inline v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, const char* text) {
  return EventPayloadToScript(isolate, std::string_view(text));
}
inline v8::Local<v8::Value> EventPayloadToScript(v8::Isolate*, v8::Local<v8::Value> value) {
  return value;
}
// A Value tree, converted with the default options (app/api/binding/value_conversion.h).
v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, const base::Value& value);
// A native callback as a one-shot script function (app/api/binding/one_shot_function.h) that
// hands it the call's cursor, or the two-valued choice the script passes as a boolean. The
// payload keeps its own reference to the callback.
v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate,
                                          const base::Callback<void(ArgumentCursor*)>& callback);
v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate,
                                          const base::Callback<void(TwoValuedChoice)>& callback);
template <typename T>
v8::Local<v8::Value> EventPayloadToScript(v8::Isolate*, v8::Local<T> value) requires(
    !std::is_same_v<T, v8::Value>) {
  return value.template As<v8::Value>();
}

// Calls the wrapper's emitting method with (name, event, payload...) and answers the event's
// handled flag. An empty wrapper answers false.
bool EmitToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper, std::string_view name,
                   v8::Local<v8::Object> event, int payload_count, v8::Local<v8::Value>* payload);

// Emits `name` from `object` with an event object the caller made (a reply event, one with a
// prototype) and the converted payload; false when the wrapper is gone.
template <typename... Payload>
bool EmitEventObject(ScriptExposedObject* object, std::string_view name,
                     v8::Local<v8::Object> event, const Payload&... payload) {
  v8::Isolate* isolate = object->isolate();
  if (isolate == nullptr || !object->HasWrapper()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = object->GetWrapper();
  if (wrapper.IsEmpty()) return false;
  std::array<v8::Local<v8::Value>, sizeof...(Payload) + 1> values = {
      EventPayloadToScript(isolate, payload)..., v8::Local<v8::Value>()};
  return EmitToWrapper(isolate, wrapper, name, event, static_cast<int>(sizeof...(Payload)),
                       values.data());
}

// Runs `emit(isolate)` -> bool inside a handle scope and the wrapper's context, so that the
// payload's handles are made there; false, without running it, when the wrapper is gone.
template <typename Emit>
bool WithWrapperScope(ScriptExposedObject* object, Emit emit) {
  v8::Isolate* isolate = object->isolate();
  if (isolate == nullptr || !object->HasWrapper()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = object->GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return false;
  v8::Context::Scope context_scope(context);
  return emit(isolate);
}

// Emits `name` from `object` with a plain event object and the converted payload, in order;
// answers the handled flag, or false when the wrapper is gone.
template <typename... Payload>
bool EmitEvent(ScriptExposedObject* object, std::string_view name, const Payload&... payload) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    return EmitEventObject(object, name, CreateEventObject(isolate, object->GetWrapper()),
                           payload...);
  });
}

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_EVENTS_H_
