#include "engine/dom/events/mouse_event.h"

#include <string_view>

#include <math.h>

#include <limits>
#include <string_view>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Set on records synthesized from touch input.
constexpr uint32_t kNativeFromTouch = 0x80000;

// A float rounded to the nearest integer and clamped to the 32-bit range (NaN gives 0).
int32_t RoundedClamped(double value) {
  if (!(value == value)) return 0;
  double rounded = round(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

bool IsEnterOrLeave(const RefString& type) {
  static const InternedString* const kEnter = new InternedString("mouseenter");
  static const InternedString* const kLeave = new InternedString("mouseleave");
  return type == kEnter->string() || type == kLeave->string();
}

MouseEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MouseEvent*>(NativeOfWrapper(info.Holder()));
}

bool ReadNumberMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                      double* out, BindingErrorState& errors) {
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  if (!object->Get(context, EngineStringFromText(isolate, name)).ToLocal(&value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  if (value->IsUndefined()) return true;
  double number = 0;
  if (!value->NumberValue(context).To(&number)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  *out = number;
  return true;
}

// Reads a MouseEventInit (the UIEventInit and modifier members first). False with the error
// recorded.
bool ReadMouseEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, MouseEventInit* init,
                        BindingErrorState& errors) {
  if (!ReadUIEventInit(isolate, value, "MouseEventInit", init, &init->modifiers, errors)) {
    return false;
  }
  if (!value->IsObject()) return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  double movement_x = 0, movement_y = 0, button = 0, buttons = 0;
  bool ok = ReadNumberMember(isolate, object, "screenX", &init->screen_x, errors) &&
            ReadNumberMember(isolate, object, "screenY", &init->screen_y, errors) &&
            ReadNumberMember(isolate, object, "clientX", &init->client_x, errors) &&
            ReadNumberMember(isolate, object, "clientY", &init->client_y, errors) &&
            ReadNumberMember(isolate, object, "movementX", &movement_x, errors) &&
            ReadNumberMember(isolate, object, "movementY", &movement_y, errors) &&
            ReadNumberMember(isolate, object, "button", &button, errors) &&
            ReadNumberMember(isolate, object, "buttons", &buttons, errors);
  if (!ok) return false;
  // Integer members wrap as script integer conversions do.
  init->movement_x = static_cast<int32_t>(static_cast<int64_t>(movement_x));
  init->movement_y = static_cast<int32_t>(static_cast<int64_t>(movement_y));
  init->button = static_cast<int16_t>(static_cast<int64_t>(button));
  init->buttons = static_cast<uint16_t>(static_cast<int64_t>(buttons));
  return true;
}

void MouseEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "MouseEvent", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  MouseEventInit init;
  if (!ReadMouseEventInit(isolate, info[1], &init, errors)) return;
  auto* event = MakeGarbageCollected<MouseEvent>();
  event->ConstructFromInit(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &MouseEvent::kWrapperTypeRecord, info.This()));
}

template <double (MouseEvent::*kField)() const>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) info.GetReturnValue().Set((event->*kField)());
}

template <uint32_t kMask>
void ModifierGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set((event->modifiers() & kMask) != 0);
  }
}

void ButtonGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<int32_t>(event->button()));
  }
}

void ButtonsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(event->buttons()));
  }
}

void RelatedTargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MouseEvent* event = HolderEvent(info);
  if (event == nullptr || event->related_target() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> target =
      WrapNative(event->related_target(), info.Holder(), info.GetIsolate());
  if (!target.IsEmpty()) info.GetReturnValue().Set(target);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"screenX", &NumberGetter<&MouseEvent::screen_x>, nullptr, nullptr, nullptr, kReader},
    {"screenY", &NumberGetter<&MouseEvent::screen_y>, nullptr, nullptr, nullptr, kReader},
    {"clientX", &NumberGetter<&MouseEvent::client_x>, nullptr, nullptr, nullptr, kReader},
    {"clientY", &NumberGetter<&MouseEvent::client_y>, nullptr, nullptr, nullptr, kReader},
    {"x", &NumberGetter<&MouseEvent::client_x>, nullptr, nullptr, nullptr, kReader},
    {"y", &NumberGetter<&MouseEvent::client_y>, nullptr, nullptr, nullptr, kReader},
    {"pageX", &NumberGetter<&MouseEvent::page_x>, nullptr, nullptr, nullptr, kReader},
    {"pageY", &NumberGetter<&MouseEvent::page_y>, nullptr, nullptr, nullptr, kReader},
    {"movementX", &NumberGetter<&MouseEvent::movement_x>, nullptr, nullptr, nullptr, kReader},
    {"movementY", &NumberGetter<&MouseEvent::movement_y>, nullptr, nullptr, nullptr, kReader},
    {"shiftKey", &ModifierGetter<kModifierShift>, nullptr, nullptr, nullptr, kReader},
    {"ctrlKey", &ModifierGetter<kModifierControl>, nullptr, nullptr, nullptr, kReader},
    {"altKey", &ModifierGetter<kModifierAlt>, nullptr, nullptr, nullptr, kReader},
    {"metaKey", &ModifierGetter<kModifierMeta>, nullptr, nullptr, nullptr, kReader},
    {"button", &ButtonGetter, nullptr, nullptr, nullptr, kReader},
    {"buttons", &ButtonsGetter, nullptr, nullptr, nullptr, kReader},
    {"relatedTarget", &RelatedTargetGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallMouseEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MouseEvent", UIEventTemplate(isolate, world), 2);
  t->SetCallHandler(&MouseEventConstructor);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord MouseEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MouseEventTemplate,      nullptr, nullptr, nullptr,
    "MouseEvent",           kWrapperClassIdOther << 1};

MouseEvent* MouseEvent::Create(const RefString& type, EventTarget* view,
                               const runtime_base::NativeMouseInput& input, int32_t detail,
                               const RefString& region, EventTarget* related_target) {
  bool bubbles_and_cancels = !IsEnterOrLeave(type);
  UIEventInit init;
  init.bubbles = bubbles_and_cancels;
  init.cancelable = bubbles_and_cancels;
  init.composed = true;
  init.view = view;
  init.detail = detail;
  auto* event = MakeGarbageCollected<MouseEvent>(
      type, init, EventTimeFromInputTimeStamp(input.header.time_stamp));
  uint32_t modifiers = static_cast<uint32_t>(input.header.modifiers);
  if (view != nullptr) {
    if (InputCapabilitiesRecord* record = view->GetInputCapabilities()) {
      event->set_source_capabilities(
          record->Get(/*fires_touch_events=*/(modifiers & kNativeFromTouch) != 0, view));
    }
  }
  // The whole native word is kept: the held-button bits stay beside the key states.
  event->set_modifiers(modifiers);
  event->screen_x_ = input.screen_x;
  event->screen_y_ = input.screen_y;
  event->movement_x_ = RoundedClamped(input.movement_x);
  event->movement_y_ = RoundedClamped(input.movement_y);
  event->button_ = static_cast<int16_t>(input.button);
  event->buttons_ = ButtonsOfModifiers(modifiers);
  event->related_target_ = related_target;
  HeapWriteBarrier(event, related_target);
  event->synthetic_source_ =
      (modifiers & kNativeFromTouch) != 0 ? kMouseSourceTouch : kMouseSourceReal;
  event->region_ = region;
  // FIXME: root-frame positions go through the frame view's conversion, its scroll offset and
  // the page zoom once frame views keep them; a main frame's view has neither yet, so the
  // root-frame position is the document's.
  event->InitCoordinates(RoundedClamped(input.x), RoundedClamped(input.y));
  return event;
}

MouseEvent* MouseEvent::CreateSimulated(const RefString& type, EventTarget* view,
                                        Event* underlying) {
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  init.view = view;
  int64_t time_stamp = underlying != nullptr ? underlying->time_stamp() : EventTimeNow();
  auto* event = MakeGarbageCollected<MouseEvent>(type, init, time_stamp);
  event->synthetic_source_ = kMouseSourceSimulated;
  for (Event* at = underlying; at != nullptr; at = at->underlying_event()) {
    bool keyboard = std::string_view(at->InterfaceName()) == "KeyboardEvent";
    if (!at->IsMouseEvent() && !keyboard) continue;
    event->set_modifiers(static_cast<KeyStateUIEvent*>(at)->modifiers());
    break;
  }
  if (underlying != nullptr && underlying->IsMouseEvent()) {
    const auto* mouse = static_cast<const MouseEvent*>(underlying);
    event->screen_x_ = mouse->screen_x_;
    event->screen_y_ = mouse->screen_y_;
    event->InitCoordinates(mouse->client_x_, mouse->client_y_);
  }
  return event;
}

void MouseEvent::CopyInputFrom(const MouseEvent& other) {
  button_ = other.button_;
  buttons_ = other.buttons_;
  set_modifiers(other.modifiers());
  related_target_ = other.related_target_;
  HeapWriteBarrier(this, related_target_);
  screen_x_ = trunc(other.screen_x_);
  screen_y_ = trunc(other.screen_y_);
  InitCoordinates(trunc(other.client_x_), trunc(other.client_y_));
}

void MouseEvent::ConstructFromInit(const RefString& type, const MouseEventInit& init) {
  KeyStateUIEvent::ConstructFromInit(type, init);
  screen_x_ = init.screen_x;
  screen_y_ = init.screen_y;
  movement_x_ = init.movement_x;
  movement_y_ = init.movement_y;
  button_ = init.button;
  buttons_ = init.buttons;
  related_target_ = init.related_target;
  HeapWriteBarrier(this, init.related_target);
  synthetic_source_ = kMouseSourceReal;
  no_position_ = false;
  InitCoordinates(init.client_x, init.client_y);
}

void MouseEvent::InitCoordinates(double client_x, double client_y) {
  client_x_ = client_x;
  client_y_ = client_y;
  // With no scroll offset the page position is the client position; with a zoom of 1 the
  // absolute position is the page position.
  page_x_ = client_x;
  page_y_ = client_y;
  absolute_x_ = page_x_;
  absolute_y_ = page_y_;
}

void MouseEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(related_target_);
  KeyStateUIEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> MouseEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MouseEvent::kWrapperTypeRecord,
                                       &InstallMouseEvent);
}

}  // namespace engine
