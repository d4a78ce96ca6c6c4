/*
 * Implements the focus event: its construction by script and by the engine, its relatedTarget
 * accessor and its tracing. Both ways of construction fill a FocusEventInit and end in the same
 * constructor, which stores the related target through the setter so that the collector learns of
 * it. The script path first checks the dictionary and stops at the first error, before an event is
 * made. The interface template ties the constructor and the getter to the UIEvent interface.
 */
#include "engine/dom/events/event_node_hooks.h"
#include "engine/dom/events/focus_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

FocusEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FocusEvent*>(NativeOfWrapper(info.Holder()));
}

// Reads a FocusEventInit (the UIEventInit members first); a related target that is not an event
// target is a type error. False with the error recorded.
bool ReadFocusEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, FocusEventInit* init,
                        BindingErrorState& errors) {
  // The inherited members are read first, so an error in one of them ends the read before
  // relatedTarget is touched.
  if (!ReadUIEventInit(isolate, value, "FocusEventInit", init, nullptr, errors)) return false;
  // A non-object that passed the read above, such as an omitted argument, has no members to read;
  // related_target stays null.
  if (!value->IsObject()) return true;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> member;
  if (!value.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "relatedTarget"))
           .ToLocal(&member)) {
    // The lookup can run a script getter that throws. The local try_catch holds that exception, so
    // it has to be handed to errors before the scope ends.
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // A missing member and an explicit null both mean no related target and are no error.
  if (member->IsNullOrUndefined()) return true;
  // This check has to come before the cast below, which would otherwise treat an unrelated script
  // object as an EventTarget.
  if (!member->IsObject() ||
      !EngineInstanceData::From(isolate)->HasInstance(&EventTarget::kWrapperTypeRecord, member)) {
    errors.ThrowTypeError(DictionaryMemberTypeMessage("FocusEventInit", "relatedTarget",
                                                      kMemberObjectOfTypePrefix, "EventTarget")
                              .c_str());
    return false;
  }
  init->related_target = static_cast<EventTarget*>(NativeOfWrapper(member.As<v8::Object>()));
  return true;
}

void FocusEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "FocusEvent", nullptr);
  RefString type;
  // A false result ends the call with no event made. Past this point info[1] may still be absent;
  // V8 then gives undefined, which the reader accepts as an empty dictionary.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  FocusEventInit init;
  if (!ReadFocusEventInit(isolate, info[1], &init, errors)) return;
  auto* event = MakeGarbageCollected<FocusEvent>(type, init, EventTimeNow());
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &FocusEvent::kWrapperTypeRecord, info.This()));
}

void RelatedTargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FocusEvent* event = HolderEvent(info);
  if (event == nullptr || event->related_target() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  // Wrapping can fail and give an empty handle; the return value is then left unset instead of
  // being set from it.
  v8::Local<v8::Value> target =
      WrapNative(event->related_target(), info.Holder(), info.GetIsolate());
  if (!target.IsEmpty()) info.GetReturnValue().Set(target);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"relatedTarget", &RelatedTargetGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallFocusEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "FocusEvent", UIEventTemplate(isolate, world),
                      &FocusEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord FocusEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &FocusEventTemplate,      nullptr, nullptr, nullptr,
    "FocusEvent",           kWrapperClassIdOther << 1};

FocusEvent::FocusEvent(const RefString& type, const FocusEventInit& init, int64_t time_stamp)
    : UIEvent(type, init, time_stamp) {
  // Goes through the setter instead of assigning the field, so the write barrier runs for this
  // store too.
  set_related_target(init.related_target);
}

FocusEvent* FocusEvent::Create(const RefString& type, bool bubbles, EventTarget* view,
                               EventTarget* related_target, InputDeviceCapabilities* capabilities) {
  FocusEventInit init;
  init.bubbles = bubbles;
  init.cancelable = false;
  init.composed = true;
  init.view = view;
  init.detail = 0;
  init.related_target = related_target;
  auto* event = MakeGarbageCollected<FocusEvent>(type, init, EventTimeNow());
  // The capabilities are set on the finished event; the init filled above does not carry them.
  event->set_source_capabilities(capabilities);
  return event;
}

void FocusEvent::set_related_target(EventTarget* target) {
  related_target_ = target;
  // Tells the collector of the new reference: without it, a target stored after this event was
  // marked could be missed by a marking in progress. The target may be null, as when the init
  // names none.
  HeapWriteBarrier(this, target);
}

void FocusEvent::Trace(GcTracer* tracer) const {
  // The field is a raw pointer, so the collector sees the related target through this call only;
  // the base call adds what UIEvent itself refers to.
  tracer->TraceMember(related_target_);
  UIEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> FocusEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FocusEvent::kWrapperTypeRecord,
                                       &InstallFocusEvent);
}

EventDispatchRecord* FocusEvent::CreateDispatchRecord() {
  // The dispatch record comes from a hook, so the hooks must be in place before a focus event is
  // dispatched this way.
  return GetEventNodeHooks().create_focus_record(this);
}

}  // namespace engine
