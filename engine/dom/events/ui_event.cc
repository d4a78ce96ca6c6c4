/*
 * Reads the dictionaries that describe user interface events, fills the events from them and
 * exposes view, detail and which to script. ReadUIEventInit does the parsing both for plain events
 * and for those with modifier keys; a null modifiers pointer tells it to skip the keys. Its result
 * goes either to the UIEvent constructor or to ConstructFromInit, and both store view and detail
 * through InitUIEvent. Modifier keys are kept as one bit mask, written through one name table and
 * queried through another. The two collected pointers an event holds stay alive through Trace.
 */
#include "engine/dom/events/ui_event.h"

#include <string.h>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Pairs a name with its modifier bit. The two tables are not interchangeable: one holds key names
// for queries, the other dictionary member names.
struct ModifierEntry {
  const char* key;
  uint32_t mask;
};

// Searched in order by getModifierState.
constexpr ModifierEntry ModifierKeyTable[] = {
    {"Shift", kModifierShift},
    {"Control", kModifierControl},
    {"Alt", kModifierAlt},
    {"Meta", kModifierMeta},
    {"AltGraph", kModifierAltGraph},
    {"CapsLock", kModifierCapsLock},
    {"Fn", kModifierFn},
    {"NumLock", kModifierNumLock},
    {"ScrollLock", kModifierScrollLock},
    {"Symbol", kModifierSymbol},
    // The platform's accelerator key, Control on Windows.
    {"Accel", kModifierControl},
};

// The EventModifierInit members, in the order the dictionary stores them.
constexpr ModifierEntry kModifierMembers[] = {
    {"altKey", kModifierAlt},
    {"ctrlKey", kModifierControl},
    {"metaKey", kModifierMeta},
    {"modifierAltGraph", kModifierAltGraph},
    {"modifierCapsLock", kModifierCapsLock},
    {"modifierFn", kModifierFn},
    {"modifierNumLock", kModifierNumLock},
    {"modifierScrollLock", kModifierScrollLock},
    {"modifierSymbol", kModifierSymbol},
    {"shiftKey", kModifierShift},
};

// Reads one property, which may run a script getter. A thrown exception is caught and handed to
// errors, so the caller only has to return on false and must not use the value.
bool GetMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
               v8::Local<v8::Value>* value, BindingErrorState& errors) {
  v8::TryCatch try_catch(isolate);
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// Also serves objects of derived event types, since they are UIEvents too; the cast is unchecked
// and callers test for null.
UIEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<UIEvent*>(NativeOfWrapper(info.Holder()));
}

void UIEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "UIEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  UIEventInit init;
  // The null argument leaves out the modifier members: a plain UIEvent has nowhere to keep them.
  if (!ReadUIEventInit(isolate, info[1], "UIEventInit", &init, nullptr, errors)) return;
  auto* event =
      MakeGarbageCollected<UIEvent>(type, init, base::MonotonicTime::Now().ToMicroseconds());
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &UIEvent::kWrapperTypeRecord, info.This()));
}

void ViewGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  UIEvent* event = HolderEvent(info);
  if (event == nullptr || event->view() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  // A window is seen through its global proxy.
  if (event->view()->IsWindow()) {
    // Without a frame or a proxy for this world, control falls through to the ordinary wrapper
    // below.
    if (const void* frame = FrameOfWindow(event->view())) {
      v8::Local<v8::Value> proxy = GlobalProxyForWorld(frame, info.GetIsolate());
      if (!proxy.IsEmpty()) {
        info.GetReturnValue().Set(proxy);
        return;
      }
    }
  }
  v8::Local<v8::Value> view = WrapNative(event->view(), info.Holder(), info.GetIsolate());
  if (!view.IsEmpty()) info.GetReturnValue().Set(view);
}

void DetailGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (UIEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->detail());
}

void WhichGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The call is virtual, so this single getter returns a derived event's own value and 0 for a
  // plain UIEvent.
  if (UIEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->which());
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"view", &ViewGetter, nullptr, nullptr, nullptr, kReader},
    {"detail", &DetailGetter, nullptr, nullptr, nullptr, kReader},
    {"which", &WhichGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallUIEvent(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "UIEvent", EventTemplate(isolate, world),
                      &UIEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

// Fills init in steps: the shared event flags, detail, view, then the modifiers if asked for. On
// false, init may be partly filled and must be dropped. With no dictionary object it returns true
// early without writing the modifiers, so the caller must start them at 0.
bool ReadUIEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, const char* dictionary_name,
                     UIEventInit* init, uint32_t* modifiers, BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, value, dictionary_name, init, errors, &object)) return false;
  if (object.IsEmpty()) return true;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> member;
  if (!GetMember(isolate, object, "detail", &member, errors)) return false;
  // Wraps as script integer conversion does: 4294967297 gives 1, and NaN gives 0.
  if (!member->IsUndefined()) init->detail = member->Int32Value(context).FromMaybe(0);
  if (!GetMember(isolate, object, "view", &member, errors)) return false;
  // Null and undefined both mean no view; any other value has to be a window.
  if (!member->IsNullOrUndefined()) {
    WrappableObject* window = ToWindowObject(isolate, member);
    if (window == nullptr) {
      errors.ThrowTypeError(
          DictionaryMemberTypeMessage(dictionary_name, "view", kMemberObjectOfTypePrefix, "Window")
              .c_str());
      return false;
    }
    init->view = static_cast<EventTarget*>(window);
  }
  if (modifiers == nullptr) return true;
  *modifiers = 0;
  // Members count by truthiness, so the string "false" sets its bit. For example, altKey and
  // shiftKey true give 0x4 | 0x1 = 0x5.
  for (const ModifierEntry& entry : kModifierMembers) {
    if (!GetMember(isolate, object, entry.key, &member, errors)) return false;
    if (member->BooleanValue(isolate)) *modifiers |= entry.mask;
  }
  return true;
}

const WrapperTypeRecord UIEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &UIEventTemplate, nullptr, nullptr, nullptr, "UIEvent",
    kWrapperClassIdOther << 1};

UIEvent::UIEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
    : Event(type, init.bubbles, init.cancelable, init.composed, time_stamp) {
  InitUIEvent(init);
}

void UIEvent::InitUIEvent(const UIEventInit& init) {
  view_ = init.view;
  detail_ = init.detail;
}

void UIEvent::set_source_capabilities(InputDeviceCapabilities* capabilities) {
  source_capabilities_ = capabilities;
  // Reports the new pointer to the collector after the store; without this, marking already under
  // way could miss the object.
  HeapWriteBarrier(this, capabilities);
}

// The fields are raw pointers, so tracing is what keeps their objects alive. A new collected field
// must be added here, and the base call kept for the fields of Event.
void UIEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(view_);
  tracer->TraceMember(source_capabilities_);
  Event::Trace(tracer);
}

// Sets up an event that already exists. The modifier bits are replaced, not merged, and need their
// own copy because InitUIEvent sees only the UIEventInit part.
void KeyStateUIEvent::ConstructFromInit(const RefString& type, const EventModifierInit& init) {
  InitEvent(type, init.bubbles, init.cancelable);
  // The dictionary's composed member as well: initializing keeps the flag as it was.
  if (init.composed) {
    SetFlag(kEventComposed);
  } else {
    ClearFlag(kEventComposed);
  }
  InitUIEvent(init);
  modifiers_ = init.modifiers;
}

// Names match exactly, case included, and an unknown name gives false; key must not be null. With
// modifiers 0x202, "Control", "Accel" and "CapsLock" are true, while "Shift" and "control" are
// false.
bool KeyStateUIEvent::GetModifierState(const char* key) const {
  for (const ModifierEntry& entry : ModifierKeyTable) {
    if (strcmp(entry.key, key) == 0) return (modifiers_ & entry.mask) != 0;
  }
  return false;
}

v8::Local<v8::FunctionTemplate> UIEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &UIEvent::kWrapperTypeRecord,
                                       &InstallUIEvent);
}

}  // namespace engine
