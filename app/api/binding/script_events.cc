/*
 * Builds event objects, converts payload values and makes the call that carries an event into
 * script. An event starts as an instance of a template cached per isolate, to which a sender and a
 * prototype may be added. The header's emitting templates convert the payload first, then hand
 * event and values to EmitToWrapper, which calls the wrapper's emitting method and afterwards
 * reads the handled flag from that same event object.
 */
#include "app/api/binding/script_events.h"

#include <v8-exception.h>
#include <v8-function-callback.h>
#include <v8-template.h>

#include <vector>

#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/value_conversion.h"

namespace app {

namespace {

// The handled member: marks its receiver's event as handled.
void MarkEventHandled(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The receiver decides which event is marked, so one function serves every instance; called
  // detached from its event, it leaves that event unmarked.
  ScriptDictionary(isolate, info.This()).SetBoolean(kEventHandledFlag, true);
}

// The key of the event template in the per-isolate template cache.
const char kEventTemplateKey = 0;

v8::Local<v8::ObjectTemplate> EventTemplate(v8::Isolate* isolate) {
  // The address of the key identifies the entry, not the zero stored there.
  return GetCachedTemplate<v8::ObjectTemplate>(isolate, &kEventTemplateKey, [isolate] {
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate);
    // Set on the instance template, the member is an own property of each event, so replacing the
    // prototype later does not remove it.
    tmpl->Set(v8::String::NewFromUtf8Literal(isolate, kEventHandledMember,
                                             v8::NewStringType::kInternalized),
              v8::FunctionTemplate::New(isolate, &MarkEventHandled));
    return tmpl;
  });
}

// A one-shot function of the callback; null when the engine refuses to make one.
template <typename Argument>
v8::Local<v8::Value> CallbackPayload(v8::Isolate* isolate,
                                     const base::Callback<void(Argument)>& callback) {
  v8::Local<v8::Function> function =
      WrapCallbackAsScriptFunction(isolate->GetCurrentContext(), callback);
  // Null keeps the payload's position, so later arguments don't shift and no empty handle reaches
  // the call.
  if (function.IsEmpty()) return v8::Null(isolate);
  return function;
}

}  // namespace

v8::Local<v8::Object> CreatePlainEventObject(v8::Isolate* isolate) {
  // Needs an entered context and aborts the process if instantiation fails; WithWrapperScope
  // enters the wrapper's context before EmitEvent gets here.
  return EventTemplate(isolate)->NewInstance(isolate->GetCurrentContext()).ToLocalChecked();
}

v8::Local<v8::Object> CreateEventObject(v8::Isolate* isolate, v8::Local<v8::Value> sender) {
  v8::Local<v8::Object> event = CreatePlainEventObject(isolate);
  ScriptDictionary(isolate, event).SetValue(kEventSenderProperty, sender);
  return event;
}

v8::Local<v8::Object> CreateEventObjectWithPrototype(v8::Isolate* isolate,
                                                     v8::Local<v8::Value> sender,
                                                     v8::Local<v8::Object> prototype) {
  v8::Local<v8::Object> event = CreatePlainEventObject(isolate);
  v8::Local<v8::Context> context;
  if (!prototype->GetCreationContext().ToLocal(&context)) context = isolate->GetCurrentContext();
  // When the prototype can't be set, the caller still gets a usable event, but one without a
  // sender.
  if (event->SetPrototype(context, prototype).IsNothing()) return event;
  ScriptDictionary(isolate, event).SetValue(kEventSenderProperty, sender);
  return event;
}

v8::Local<v8::Object> EventFlagsToModifiers(v8::Isolate* isolate, uint32_t flags) {
  ScriptDictionary modifiers = ScriptDictionary::Create(isolate);
  // Each key is set even when its bit is clear, so scripts read false, not undefined: flags 0x06
  // give shiftKey and ctrlKey true, altKey and metaKey false. Other bits are ignored.
  modifiers.SetBoolean("shiftKey", (flags & 0x02) != 0);
  modifiers.SetBoolean("ctrlKey", (flags & 0x04) != 0);
  modifiers.SetBoolean("altKey", (flags & 0x08) != 0);
  modifiers.SetBoolean("metaKey", (flags & 0x10) != 0);
  return modifiers.GetHandle();
}

v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, std::string_view text) {
  return MakeScriptString(isolate, text);
}

v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate, const base::Value& value) {
  v8::Local<v8::Value> converted = ToScriptValue(isolate, value);
  if (converted.IsEmpty()) return v8::Null(isolate);
  return converted;
}

v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate,
                                          const base::Callback<void(ArgumentCursor*)>& callback) {
  return CallbackPayload(isolate, callback);
}

v8::Local<v8::Value> EventPayloadToScript(v8::Isolate* isolate,
                                          const base::Callback<void(TwoValuedChoice)>& callback) {
  return CallbackPayload(isolate, callback);
}

bool EmitToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper, std::string_view name,
                   v8::Local<v8::Object> event, int payload_count, v8::Local<v8::Value>* payload) {
  if (wrapper.IsEmpty()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!wrapper->GetCreationContext().ToLocal(&context)) return false;
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> arguments;
  // Two extra slots hold the name and the event: a payload of 3 makes 5 arguments.
  arguments.reserve(static_cast<size_t>(payload_count) + 2);
  arguments.push_back(MakeScriptString(isolate, name));
  arguments.push_back(event);
  // EmitEventObject's array ends with one spare empty handle, so the count, not the array's size,
  // bounds this loop.
  for (int i = 0; i < payload_count; ++i) arguments.push_back(payload[i]);
  (void)CallScriptFunction(isolate, wrapper, kEmitMethodName, static_cast<int>(arguments.size()),
                           arguments.data());
  v8::Local<v8::Value> handled;
  // Reading the flag can run a script getter; if that throws, the exception stops here and the
  // answer is false.
  v8::TryCatch ignore(isolate);
  if (!event->Get(context, MakeScriptString(isolate, kEventHandledFlag)).ToLocal(&handled)) {
    return false;
  }
  // Truthiness decides: 1 counts as handled, while 0 and a flag that was never set do not.
  return handled->BooleanValue(isolate);
}

}  // namespace app
