/*
 * Reads and writes one target's attribute listener for one event type. Both entry points find the
 * current function through HandlerObject; the setter then swaps the listener and moves the
 * wrapper's hidden reference from the old function to the new one. The old function is looked up
 * before the swap, because afterwards the target no longer leads to it.
 */
#include "engine/dom/script_interfaces/event_handler_property.h"

#include <string>

#include "engine/bindings/callbacks/hidden_references.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/dom/events/event_target.h"

namespace engine {
namespace {

InternedString TypeOf(const char* type) {
  RefString text;
  MakeRefString(&text, type);
  return InternedString(text);
}

// The function the handler runs, or an empty handle.
v8::Local<v8::Object> HandlerObject(EventTarget* target, const InternedString& type) {
  EventListener* listener = target->FindAttributeListener(type);
  // The cast below relies on this check; any other listener counts as no handler, so the getter
  // answers null.
  if (listener == nullptr || !listener->IsAttributeListener()) return {};
  return static_cast<ScriptEventListener*>(listener)->GetListenerObject();
}

}  // namespace

void GetEventHandlerProperty(const v8::FunctionCallbackInfo<v8::Value>& info, EventTarget* target,
                             const char* type) {
  if (target == nullptr) return;
  v8::Local<v8::Object> object = HandlerObject(target, TypeOf(type));
  if (object.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(object);
}

void SetEventHandlerProperty(const v8::FunctionCallbackInfo<v8::Value>& info, EventTarget* target,
                             const char* type) {
  if (target == nullptr || info.Length() < 1) return;
  v8::Isolate* isolate = info.GetIsolate();
  const InternedString event_type = TypeOf(type);
  // For "change" the key is "handler#change". With a name per type, a function serving two types
  // is held under two keys, and clearing one leaves the other.
  const std::string key_name = std::string("handler#") + type;
  v8::Local<v8::Private> key = CreateRegisteredPrivateSymbol(isolate, key_name.c_str());
  // The wrapper lets go of the function it kept for the handler being replaced.
  v8::Local<v8::Object> old_object = HandlerObject(target, event_type);
  if (!old_object.IsEmpty()) RemoveHiddenReference(isolate, info.Holder(), old_object, key);
  ScriptEventListener* listener =
      info[0]->IsFunction() ? GetScriptEventListener(isolate->GetCurrentContext(), info[0],
                                                     /*is_attribute=*/true, kFindOrCreateListener)
                            : nullptr;
  (void)target->SetAttributeListener(event_type, listener);
  // Adding comes after the removal above, so assigning the same function again still ends with it
  // held.
  if (listener != nullptr) (void)AddHiddenReference(isolate, info.Holder(), info[0], key);
}

}  // namespace engine
