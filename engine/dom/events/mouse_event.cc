/*
 * Fills mouse events from four kinds of input (a native input record, a script's init dictionary,
 * plain values, another event) and exposes them to script. All paths set the UI event part first
 * and the coordinates last, because positions are derived with the scroll offset and zoom of the
 * event's view. Page, layer and offset positions start out equal; the offset within the target is
 * worked out at the first read, when a target is known, and then kept until the coordinates are
 * set anew. Layout and frame questions go through the event node hooks. Script callbacks convert
 * and check their arguments before they touch an event.
 */
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/event_node_hooks.h"

#include <string_view>

#include <math.h>

#include <atomic>
#include <limits>
#include <string>
#include <string_view>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Set on records synthesized from touch input.
constexpr uint32_t kNativeFromTouch = 0x80000;

// Set once a script of an isolated world passed ctrlKey to initMouseEvent.
std::atomic<bool> g_isolated_world_used_ctrl_key{false};

// A float rounded to the nearest integer and clamped to the 32-bit range (NaN gives 0).
int32_t RoundedClamped(double value) {
  // NaN is the one value that differs from itself. It must go first, since it would pass both
  // range tests below and reach the cast.
  if (!(value == value)) return 0;
  double rounded = round(value);
  // The limits are tested before the cast because casting a double outside the target's range is
  // undefined. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, while 3e9 gives
  // 2147483647.
  if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// A script number as an integer conversion takes it: truncated, modulo 2^32 (NaN and infinities
// give 0); the callers narrow it further. Dictionary values may be any number.
uint32_t WrappedInteger(double value) {
  if (!isfinite(value)) return 0;
  // fmod keeps the sign of its first operand, so a negative remainder is moved up by 2^32. For -1
  // the remainder is -1 and the result 4294967295, which narrows to -1 as int32_t or int16_t and
  // to 65535 as uint16_t.
  double wrapped = fmod(trunc(value), 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<uint32_t>(wrapped);
}

// These two types neither bubble nor can be cancelled; CreateFromPlatformEvent sets both flags
// from this answer.
bool IsEnterOrLeave(const RefString& type) {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const InternedString kEnter("mouseenter");
  static thread_local const InternedString kLeave("mouseleave");
  return type == kEnter.string() || type == kLeave.string();
}

// The native event behind a callback's holder. The cast relies on the signature the members are
// installed with, which admits receivers made from this interface's template or one derived from
// it. The callbacks test the result for null before use.
MouseEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MouseEvent*>(NativeOfWrapper(info.Holder()));
}

}  // namespace

// Reads one numeric dictionary member. An undefined member leaves `*out` as it was, so the
// caller's initial value acts as the default; null is not undefined and converts to 0. Both the
// property read and the number conversion can run script and throw; the exception is then passed
// to `errors`, the result is false and `*out` is untouched.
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

// Reads the UI event members first, then the mouse members. On false `init` may be partly filled,
// so callers must drop it. A value the first step accepts that is no object leaves the mouse
// members at their defaults.
bool ReadMouseEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, MouseEventInit* init,
                        BindingErrorState& errors, const char* dictionary_name) {
  if (!ReadUIEventInit(isolate, value, dictionary_name, init, &init->modifiers, errors)) {
    return false;
  }
  if (!value->IsObject()) return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // The integer members are read into doubles first, as they have to wrap by script rules; a
  // direct cast of a large double would be undefined. Coordinates stay doubles and go straight
  // into `init`, fractions included.
  double movement_x = 0, movement_y = 0, button = 0, buttons = 0;
  // The && chain stops at the first failure, so no later getter of the script's object runs once
  // an exception is recorded. The order of the reads is visible to script.
  bool ok = ReadNumberMember(isolate, object, "screenX", &init->screen_x, errors) &&
            ReadNumberMember(isolate, object, "screenY", &init->screen_y, errors) &&
            ReadNumberMember(isolate, object, "clientX", &init->client_x, errors) &&
            ReadNumberMember(isolate, object, "clientY", &init->client_y, errors) &&
            ReadNumberMember(isolate, object, "movementX", &movement_x, errors) &&
            ReadNumberMember(isolate, object, "movementY", &movement_y, errors) &&
            ReadNumberMember(isolate, object, "button", &button, errors) &&
            ReadNumberMember(isolate, object, "buttons", &buttons, errors);
  if (!ok) return false;
  // relatedTarget: null, undefined or an EventTarget.
  {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> related;
    if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "relatedTarget"))
             .ToLocal(&related)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    if (!related->IsNullOrUndefined()) {
      // The instance check must come before the cast below: NativeOfWrapper gives an untyped
      // answer, and an ordinary object has no EventTarget behind it.
      if (!related->IsObject() || !EngineInstanceData::From(isolate)->HasInstance(
                                      &EventTarget::kWrapperTypeRecord, related)) {
        errors.ThrowTypeError(DictionaryMemberTypeMessage("MouseEventInit", "relatedTarget",
                                                          kMemberObjectOfTypePrefix, "EventTarget")
                                  .c_str());
        return false;
      }
      init->related_target = static_cast<EventTarget*>(NativeOfWrapper(related.As<v8::Object>()));
    }
  }
  // Integer members wrap as script integer conversions do.
  init->movement_x = static_cast<int32_t>(WrappedInteger(movement_x));
  init->movement_y = static_cast<int32_t>(WrappedInteger(movement_y));
  // Narrowing keeps the low 16 bits: a button of 65535 becomes -1, and a buttons value of 65537
  // becomes 1.
  init->button = static_cast<int16_t>(WrappedInteger(button));
  init->buttons = static_cast<uint16_t>(WrappedInteger(buttons));
  return true;
}

namespace {

// `new MouseEvent(type, init)`. The type is converted before the dictionary is read, and the event
// is allocated only after both succeed, so a throwing getter leaves no half-made event behind. The
// object script is constructing, info.This(), becomes the wrapper.
void MouseEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "MouseEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  MouseEventInit init;
  if (!ReadMouseEventInit(isolate, info[1], &init, errors)) return;
  auto* event = MakeGarbageCollected<MouseEvent>();
  event->ConstructFromInit(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &MouseEvent::kWrapperTypeRecord, info.This()));
}

// One callback per attribute, stamped out from the accessor given as the template argument.
// Without a native event the return value stays undefined.
template <double (MouseEvent::*kField)() const>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) info.GetReturnValue().Set((event->*kField)());
}

// Tests one key in the modifier word. The word may also hold other bits of a native input, hence
// the mask.
template <uint32_t kMask>
void ModifierGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set((event->modifiers() & kMask) != 0);
  }
}

void ButtonGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    // Widened with its sign, so a button of -1 reads as -1 in script.
    info.GetReturnValue().Set(static_cast<int32_t>(event->button()));
  }
}

void ButtonsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(event->buttons()));
  }
}

// The counterpart of NumberGetter for accessors that are not const: a read may first compute the
// relative position and store it in the event.
template <double (MouseEvent::*kField)()>
void ComputedNumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MouseEvent* event = HolderEvent(info)) info.GetReturnValue().Set((event->*kField)());
}

// An EventTarget argument that may be null; false with a type error for anything else.
bool OptionalEventTarget(v8::Isolate* isolate, v8::Local<v8::Value> value, const char* type,
                         int index, EventTarget** out, BindingErrorState& errors) {
  *out = nullptr;
  if (value->IsNullOrUndefined()) return true;
  // A window is looked up with ToWindowObject instead of the instance check used for other
  // targets. `type` thus chooses the test as well as the wording of the error, and must be exactly
  // "Window" for this branch.
  if (std::string_view(type) == "Window") {
    if (WrappableObject* window = ToWindowObject(isolate, value)) {
      *out = static_cast<EventTarget*>(window);
      return true;
    }
  } else if (value->IsObject() && EngineInstanceData::From(isolate)->HasInstance(
                                      &EventTarget::kWrapperTypeRecord, value)) {
    *out = static_cast<EventTarget*>(NativeOfWrapper(value.As<v8::Object>()));
    return true;
  }
  // `index` counts from one for the message: info[3] is reported as argument 4 and info[14] as
  // argument 15.
  errors.ThrowTypeError(ArgumentTypeMessage(index, type).c_str());
  return false;
}

// initMouseEvent(type, bubbles, cancelable, view, detail, screenX, screenY, clientX, clientY,
// ctrlKey, altKey, shiftKey, metaKey, button, relatedTarget): every argument but the type may be
// left out.
void InitMouseEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "MouseEvent", "initMouseEvent");
  MouseEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // Checked before any conversion, so a call without arguments throws and leaves the event alone.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  // Converting an object to text can run its toString, which can throw. The event is changed only
  // at the end of this function, once all conversions that can fail are done.
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // Conversion to a boolean neither throws nor runs script, so the flags can be read late, in the
  // final call. An argument left out is undefined and reads as false.
  auto flag = [&](int i) { return info[i]->BooleanValue(isolate); };
  int32_t numbers[5];
  // Arguments 4 to 8: detail, screenX, screenY, clientX and clientY, in that order. Those left out
  // are undefined and give 0. The error test inside the loop keeps a later argument's valueOf from
  // running after one has thrown.
  for (int i = 0; i < 5; ++i) {
    numbers[i] = ToInt32Fast(isolate, info[4 + i], errors, kWrapConversion);
    if (errors.HadError()) return;
  }
  // Converted ahead of the view and related target checks, so with both a throwing button and a
  // wrong view, script sees the button's exception. The cast to 16 bits below turns 65535 into -1.
  int32_t button = ToInt32Fast(isolate, info[13], errors, kWrapConversion);
  if (errors.HadError()) return;
  EventTarget* view = nullptr;
  EventTarget* related_target = nullptr;
  if (!OptionalEventTarget(isolate, info[3], "Window", 4, &view, errors) ||
      !OptionalEventTarget(isolate, info[14], "EventTarget", 15, &related_target, errors)) {
    return;
  }
  // The world of the calling script matters only for the record of isolated worlds passing
  // ctrlKey. A context without a state counts as not isolated.
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  bool isolated = state != nullptr && state->world().kind() == kScriptWorldKindIsolated;
  event->InitMouseEvent(type, flag(1), flag(2), view, numbers[0], numbers[1], numbers[2],
                        numbers[3], numbers[4], flag(9), flag(10), flag(11), flag(12),
                        static_cast<int16_t>(button), related_target, isolated);
}

// Null both without a native event and without a related target. Otherwise the target's wrapper is
// returned; an empty one is not handed on.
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

// Shared by all the accessors below: on the prototype, in the main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// x and y use the same getters as clientX and clientY, so the pairs cannot disagree. offsetX,
// offsetY, layerX and layerY need ComputedNumberGetter, because their accessors may compute on
// reading.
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
    {"offsetX", &ComputedNumberGetter<&MouseEvent::OffsetX>, nullptr, nullptr, nullptr, kReader},
    {"offsetY", &ComputedNumberGetter<&MouseEvent::OffsetY>, nullptr, nullptr, nullptr, kReader},
    {"layerX", &ComputedNumberGetter<&MouseEvent::LayerX>, nullptr, nullptr, nullptr, kReader},
    {"layerY", &ComputedNumberGetter<&MouseEvent::LayerY>, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"initMouseEvent", &InitMouseEventMethod, 1,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

// Builds the interface on top of UIEvent's template for the same world. The signature returned by
// the set-up is passed on to the method, so that initMouseEvent too is limited to matching
// receivers, which HolderEvent depends on.
void InstallMouseEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "MouseEvent", UIEventTemplate(isolate, world),
                          &MouseEventConstructor, 1, kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

// The address of this record identifies the interface: the constructor hands it over when binding
// a wrapper, and MouseEventTemplate looks the template up by it.
const WrapperTypeRecord MouseEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MouseEventTemplate,      nullptr, nullptr, nullptr,
    "MouseEvent",           kWrapperClassIdOther << 1};

// Makes an event from a native input record. The view has to be in the init, as
// FillFromNativeInput reads it back from the event for the device capabilities and the scroll
// offset. A "mousedown" bubbles and can be cancelled, a "mouseenter" does neither; both are
// composed.
MouseEvent* MouseEvent::CreateFromPlatformEvent(const RefString& type, EventTarget* view,
                                                const runtime_base::NativeMouseInput& input,
                                                int32_t detail, const RefString& region,
                                                EventTarget* related_target) {
  bool bubbles_and_cancels = !IsEnterOrLeave(type);
  UIEventInit init;
  init.bubbles = bubbles_and_cancels;
  init.cancelable = bubbles_and_cancels;
  init.composed = true;
  init.view = view;
  init.detail = detail;
  auto* event = MakeGarbageCollected<MouseEvent>(
      type, init, EventTimeFromInputTimeStamp(input.header.time_stamp));
  event->FillFromNativeInput(input, region, related_target);
  return event;
}

// Expects the UI event part, above all the view, to be set already. Without a view, or when the
// view has no capabilities record, the source capabilities are left as they were.
void MouseEvent::FillFromNativeInput(const runtime_base::NativeMouseInput& input,
                                     const RefString& region, EventTarget* related_target) {
  uint32_t modifiers = static_cast<uint32_t>(input.header.modifiers);
  if (view() != nullptr) {
    if (InputDeviceCapabilitiesPair* record = view()->GetInputCapabilities()) {
      set_source_capabilities(
          record->Get(/*fires_touch_events=*/(modifiers & kNativeFromTouch) != 0, view()));
    }
  }
  // The whole native word is kept: the held-button bits stay beside the key states.
  set_modifiers(modifiers);
  screen_x_ = input.screen_x;
  screen_y_ = input.screen_y;
  // The native movement may be fractional; it is rounded and clamped, whereas a script's init
  // value is truncated and wrapped.
  movement_x_ = RoundedClamped(input.movement_x);
  movement_y_ = RoundedClamped(input.movement_y);
  button_ = static_cast<int16_t>(input.button);
  // The held buttons come from the modifier word, not from `input.button`, which names the single
  // button this event is about.
  buttons_ = ButtonsOfModifiers(modifiers);
  related_target_ = related_target;
  // The member is a plain pointer to a collected object, so the collector has to be told of the
  // store; otherwise marking already in progress could miss the target. The same pairing follows
  // the other stores of a related target here.
  HeapWriteBarrier(this, related_target);
  synthetic_source_ = (modifiers & kNativeFromTouch) != 0 ? kMouseSourceTouch : kMouseSourceReal;
  region_ = region;
  // The root-frame position is rounded to whole pixels first, so a native x of 10.6 becomes 11
  // before the scroll offset is added.
  SetCoordinatesFromRootFrame(RoundedClamped(input.x), RoundedClamped(input.y));
}

// Makes a bubbling, composed event from plain values. Detail, button and related target are not
// among the parameters and keep what construction gave them. `root_x` and `root_y` are ignored for
// a simulated source, which has no position.
MouseEvent* MouseEvent::ConstructFromValues(const RefString& type, bool cancelable,
                                            EventTarget* view, int32_t screen_x, int32_t screen_y,
                                            int32_t root_x, int32_t root_y, int32_t movement_x,
                                            int32_t movement_y, uint32_t modifiers,
                                            uint16_t buttons, int64_t time_stamp,
                                            int32_t synthetic_source, const RefString& region) {
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = cancelable;
  init.composed = true;
  init.view = view;
  auto* event = MakeGarbageCollected<MouseEvent>(type, init, time_stamp);
  if (view != nullptr) {
    if (InputDeviceCapabilitiesPair* record = view->GetInputCapabilities()) {
      // Here the touch question is answered by `synthetic_source`, not by the touch bit of
      // `modifiers`, so callers must pass the source that fits.
      event->set_source_capabilities(
          record->Get(/*fires_touch_events=*/synthetic_source == kMouseSourceTouch, view));
    }
  }
  event->set_modifiers(modifiers);
  event->screen_x_ = screen_x;
  event->screen_y_ = screen_y;
  event->movement_x_ = movement_x;
  event->movement_y_ = movement_y;
  event->buttons_ = buttons;
  event->synthetic_source_ = synthetic_source;
  // Must be set before the coordinates: SetCoordinatesFromRootFrame checks it and puts everything
  // at 0 when it is true.
  event->no_position_ = synthetic_source == kMouseSourceSimulated;
  event->region_ = region;
  event->SetCoordinatesFromRootFrame(root_x, root_y);
  return event;
}

// Makes an event such as a click that follows from another event. If `underlying` is itself a
// mouse event, the new one counts as real and takes over its screen and client position in whole
// pixels; otherwise it is simulated and has no position. The time stamp is the underlying event's,
// or the present without one.
MouseEvent* MouseEvent::CreateSimulated(const RefString& type, EventTarget* view, Event* underlying,
                                        int32_t creation_scope) {
  // The modifiers of the first event down the chain that has key states.
  uint32_t modifiers = 0;
  // Only the nearest event with key states counts; those further down the chain are not merged in.
  // With none, no modifier is set.
  for (Event* event = underlying; event != nullptr; event = event->underlying_event()) {
    if (event->IsMouseEvent() || event->HasKeyStates()) {
      modifiers = static_cast<KeyStateUIEvent*>(event)->modifiers();
      break;
    }
  }
  int32_t source = kMouseSourceSimulated;
  int32_t screen_x = 0;
  int32_t screen_y = 0;
  int64_t time_stamp = EventTimeNow();
  MouseEvent* mouse = nullptr;
  if (underlying != nullptr) {
    time_stamp = underlying->time_stamp();
    if (underlying->IsMouseEvent()) {
      mouse = static_cast<MouseEvent*>(underlying);
      source = kMouseSourceReal;
      // The casts drop fractions toward zero: a screen x of 100.9 becomes 100.
      screen_x = static_cast<int32_t>(mouse->screen_x_);
      screen_y = static_cast<int32_t>(mouse->screen_y_);
    }
  }
  // The root position 0, 0 is a placeholder when a mouse event lies underneath: InitCoordinates
  // replaces it at the end. The held buttons are passed as 0 even then.
  MouseEvent* event = ConstructFromValues(type, /*cancelable=*/true, view, screen_x, screen_y, 0, 0,
                                          0, 0, modifiers, 0, time_stamp, source, RefString());
  // Trusted only when the user agent asked for the simulation; for any other scope nothing is set
  // here.
  if (creation_scope == kSimulatedByUserAgent) event->SetTrusted();
  // Note: the new event is fresh, so it cannot stand in the underlying event's chain yet; the
  // test still guards a caller that passes an event whose chain leads back here.
  bool in_chain = false;
  for (Event* link = underlying; link != nullptr; link = link->underlying_event()) {
    if (link == event) in_chain = true;
  }
  if (!in_chain && underlying != nullptr) {
    event->SetUnderlyingEvent(underlying);
    HeapWriteBarrier(event, underlying);
  }
  // Runs after the view is set, so the page position uses the new event's view, not the underlying
  // event's. A client x of 12.7 becomes 12, and with that view scrolled by 50 the page x is 62.
  if (mouse != nullptr) event->InitCoordinates(trunc(mouse->client_x_), trunc(mouse->client_y_));
  return event;
}

// Sets the event anew from script's arguments. Movement, region and synthetic source are not among
// them and stay as they are.
void MouseEvent::InitMouseEvent(const RefString& type, bool bubbles, bool cancelable,
                                EventTarget* view, int32_t detail, int32_t screen_x,
                                int32_t screen_y, int32_t client_x, int32_t client_y, bool ctrl_key,
                                bool alt_key, bool shift_key, bool meta_key, int16_t button,
                                EventTarget* related_target, bool from_isolated_world) {
  // Comes before everything else, so a call during dispatch changes nothing and leaves no mark in
  // the isolated world record either.
  if (IsBeingDispatched()) return;
  if (from_isolated_world && ctrl_key) g_isolated_world_used_ctrl_key.store(true);
  // The word is rebuilt from the four keys alone. Any held-button bits of an earlier native input
  // are dropped, in step with `buttons_` being set to 0 below.
  set_modifiers((ctrl_key ? kModifierControl : 0) | (alt_key ? kModifierAlt : 0) |
                (shift_key ? kModifierShift : 0) | (meta_key ? kModifierMeta : 0));
  InitEvent(type, bubbles, cancelable);
  UIEventInit init;
  init.view = view;
  init.detail = detail;
  InitUIEvent(init);
  // Clears the device of an earlier initialisation, as script arguments name none.
  set_source_capabilities(nullptr);
  screen_x_ = screen_x;
  screen_y_ = screen_y;
  button_ = button;
  buttons_ = 0;
  related_target_ = related_target;
  HeapWriteBarrier(this, related_target);
  // Has to follow InitUIEvent: the page position adds the scroll offset of the view just set, not
  // of the previous one.
  InitCoordinates(client_x, client_y);
}

// Rounded only on reading; the stored offset keeps its fraction. An event without a position
// answers 0 without asking for layout.
double MouseEvent::OffsetX() {
  if (no_position_) return 0;
  if (!has_relative_position_) ComputeRelativePosition();
  return round(offset_x_);
}

double MouseEvent::OffsetY() {
  if (no_position_) return 0;
  if (!has_relative_position_) ComputeRelativePosition();
  return round(offset_y_);
}

// Unlike the offsets, returned unrounded.
double MouseEvent::LayerX() {
  if (!has_relative_position_) ComputeRelativePosition();
  return layer_x_;
}

double MouseEvent::LayerY() {
  if (!has_relative_position_) ComputeRelativePosition();
  return layer_y_;
}

// The flag is shared by the whole process and is never reset, so once true the answer stays true.
bool IsolatedWorldInitMouseEventUsedCtrlKey() { return g_isolated_world_used_ctrl_key.load(); }

// Takes over another event's buttons, keys, related target and position. The view is not copied:
// page positions are worked out with this event's own view, which must be set beforehand.
// Fractions are cut toward zero, so 10.75 becomes 10 and -10.75 becomes -10.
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

// The base goes first because it sets the view that InitCoordinates needs. Script coordinates keep
// their fractions.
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

// Derives the other positions from a client position: client x 30 in a view scrolled by 200 gives
// page x 230, which layer and offset start from too. The scroll locals begin at 0, so they add
// nothing if the hook leaves them alone.
void MouseEvent::InitCoordinates(double client_x, double client_y) {
  client_x_ = client_x;
  client_y_ = client_y;
  double scroll_x = 0;
  double scroll_y = 0;
  ScrollOffsetInCssPixels(view(), &scroll_x, &scroll_y);
  page_x_ = client_x + scroll_x;
  page_y_ = client_y + scroll_y;
  layer_x_ = offset_x_ = page_x_;
  layer_y_ = offset_y_ = page_y_;
  UpdateAbsoluteLocation();
  // Whatever was computed for the old position no longer holds; the next read of an offset or
  // layer position computes afresh.
  has_relative_position_ = false;
}

// Like InitCoordinates, but starting from a position in the root frame. An event without a
// position ends up with page, client, layer and offset all 0, whatever `x` and `y` are.
void MouseEvent::SetCoordinatesFromRootFrame(int32_t x, int32_t y) {
  double page_x = 0;
  double page_y = 0;
  double scroll_x = 0;
  double scroll_y = 0;
  // Note: a frame in this process is a main frame's, whose root-frame position is its
  // viewport's; the view's scroll offset is already in CSS pixels, so the page position needs
  // no further scaling by the zoom. Without a view (or its frame view) nothing scrolls: the
  // position is kept as it came.
  if (!no_position_) {
    ScrollOffsetInCssPixels(view(), &scroll_x, &scroll_y);
    page_x = x + scroll_x;
    page_y = y + scroll_y;
  }
  page_x_ = layer_x_ = offset_x_ = page_x;
  page_y_ = layer_y_ = offset_y_ = page_y;
  // Taking the scroll off again gives back `x` for a positioned event: 30 with a scroll of 200
  // makes page 230 and client 30. Without a position both terms are 0.
  client_x_ = page_x - scroll_x;
  client_y_ = page_y - scroll_y;
  UpdateAbsoluteLocation();
  has_relative_position_ = false;
}

// Scales the page position by the view's zoom: page x 230 at zoom 2 gives 460. It has to run after
// each change of the page position, since nothing recomputes it on reading.
void MouseEvent::UpdateAbsoluteLocation() {
  float zoom = ViewZoomFactor();
  absolute_x_ = page_x_ * zoom;
  absolute_y_ = page_y_ * zoom;
}

// Reports the related target, held by a plain pointer, so that it lives as long as the event; the
// base class reports its own members.
void MouseEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(related_target_);
  KeyStateUIEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> MouseEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MouseEvent::kWrapperTypeRecord,
                                       &InstallMouseEvent);
}

// A null view is passed on to the hook as it is.
void ScrollOffsetInCssPixels(EventTarget* view, double* x, double* y) {
  GetEventNodeHooks().scroll_offset_in_css_pixels(view, x, y);
}

float MouseEvent::ViewZoomFactor() const { return GetEventNodeHooks().view_zoom_factor(view()); }

// Works out the offset within the target's box and caches it. Without a target node it returns
// with the flag still false, so the page position serves for now and a later read, perhaps once
// the event has a target, tries again.
void MouseEvent::ComputeRelativePosition() {
  EventTarget* event_target = target();
  Node* node = event_target != nullptr ? event_target->ToNode() : nullptr;
  if (node == nullptr) return;
  // Back to the page position first: it is the answer that remains for the offset if the hook
  // cannot give one, and for the layer position in any case.
  layer_x_ = offset_x_ = page_x_;
  layer_y_ = offset_y_ = page_y_;
  double x = 0;
  double y = 0;
  if (GetEventNodeHooks().offset_in_target_box(this, node, &x, &y)) {
    offset_x_ = x;
    offset_y_ = y;
  }
  // FIXME: the layer position subtracts the locations of the layers around the target once
  // layout keeps layers; until then every box is in the root's layer at the origin.
  has_relative_position_ = true;
}

EventDispatchRecord* MouseEvent::CreateDispatchRecord() {
  return GetEventNodeHooks().create_mouse_record(this);
}

}  // namespace engine
