/*
 * Implements the pointer event on top of the mouse event, mainly its script side. The constructor
 * callback reads a PointerEventInit, whose has_ flags tell given members from omitted ones, and
 * Create then copies just the given ones over the field defaults. Reading may run script code and
 * may fail at each step, so the event is allocated only after the whole dictionary has been read.
 * Getters take the native event from the holder, and dispatch goes through a hook to the node
 * code.
 */
#include "engine/dom/events/event_node_hooks.h"
#include "engine/dom/events/pointer_event.h"

#include <float.h>
#include <math.h>

#include <iterator>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// Maps each button bit of a modifier word to its bit in the DOM buttons value and drops all other
// modifiers. With the left and middle buttons held the result is 1 | 4 = 5; with none held it is
// 0.
uint16_t ButtonsOfModifiers(uint32_t modifiers) {
  uint16_t buttons = 0;
  if (modifiers & kModifierLeftButton) buttons |= 1;
  if (modifiers & kModifierRightButton) buttons |= 2;
  if (modifiers & kModifierMiddleButton) buttons |= 4;
  if (modifiers & kModifierBackButton) buttons |= 8;
  if (modifiers & kModifierForwardButton) buttons |= 16;
  return buttons;
}

namespace {

// The cast is unchecked, so callbacks using this belong on PointerEvent templates only. Callers
// test the result for null before using it.
PointerEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PointerEvent*>(NativeOfWrapper(info.Holder()));
}

// Reads one member into `*value`; `*present` tells whether the dictionary had it. False with
// the error recorded.
bool ReadMemberWithPresence(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                            v8::Local<v8::Value>* value, bool* present, BindingErrorState& errors) {
  // Presence is decided by the value, not the key: {width: undefined} counts as omitted and keeps
  // the default, while {width: null} counts as given and converts to 0.
  if (!ReadOptionsMember(isolate, object, name, value, errors)) return false;
  *present = !(*value)->IsUndefined();
  return true;
}

// Leaves *out alone when the member is absent. NaN and infinities pass through; ReadFloat adds its
// own range check on top.
bool ReadDouble(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, double* out,
                bool* present, BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadMemberWithPresence(isolate, object, name, &value, present, errors)) return false;
  if (!*present) return true;
  // The conversion can run a valueOf written in script, or fail outright for a symbol, so its
  // exception is caught and passed on through errors.
  v8::TryCatch try_catch(isolate);
  if (!value->NumberValue(isolate->GetCurrentContext()).To(out)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// A long member: the number converted as script integer conversions do (wrapping, NaN gives 0).
bool ReadInt32(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, int32_t* out,
               bool* present, BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadMemberWithPresence(isolate, object, name, &value, present, errors)) return false;
  if (!*present) return true;
  v8::TryCatch try_catch(isolate);
  // For example, 4294967298 wraps to 2 and 3.9 is cut to 3.
  if (!value->Int32Value(isolate->GetCurrentContext()).To(out)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// Reads through a double so the range can be checked before narrowing: 1e39 is a finite double but
// beyond FLT_MAX, so it gives a TypeError. On refusal *out is unchanged although *present is
// already true.
bool ReadFloat(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, float* out,
               bool* present, BindingErrorState& errors) {
  double number = 0;
  if (!ReadDouble(isolate, object, name, &number, present, errors)) return false;
  if (!*present) return true;
  // The float members are restricted: NaN, infinities and numbers beyond the float range are
  // refused.
  if (!isfinite(number) || fabs(number) > FLT_MAX) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("PointerEventInit", name, kMemberMustBeFinite).c_str());
    return false;
  }
  *out = static_cast<float>(number);
  return true;
}

// Fills init member by member and stops at the first failure, with the error recorded; members
// read before it stay filled, so the caller must discard init on false.
bool ReadPointerEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, PointerEventInit* init,
                          BindingErrorState& errors) {
  // The inherited members are read first, with PointerEventInit as the dictionary name so that
  // their error messages name the right dictionary.
  if (!ReadMouseEventInit(isolate, value, init, errors, "PointerEventInit")) return false;
  // A value that passed the reader above without being an object has no members to read, so every
  // has_ flag stays as it was.
  if (!value->IsObject()) return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // The members in the dictionary's (alphabetical) order.
  v8::Local<v8::Value> member;
  // Script can observe this order through getters on the dictionary, so a new member has to be
  // inserted at its alphabetical place.
  if (!ReadMemberWithPresence(isolate, object, "coalescedEvents", &member,
                              &init->has_coalesced_events, errors)) {
    return false;
  }
  if (init->has_coalesced_events) {
    // A real Array is required; other iterables and array-like objects are refused.
    if (!member->IsArray()) {
      errors.ThrowTypeError(
          DictionaryMemberMessage("PointerEventInit", "coalescedEvents", kMemberMustBeArray)
              .c_str());
      return false;
    }
    v8::Local<v8::Array> array = member.As<v8::Array>();
    EngineInstanceData* data = EngineInstanceData::From(isolate);
    // The length is read again on each pass because fetching an item can run a getter that changes
    // the array.
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> item;
      if (!array->Get(isolate->GetCurrentContext(), i).ToLocal(&item)) {
        errors.RethrowValue(try_catch.Exception());
        return false;
      }
      // This test is what makes the cast below valid: an item that is not a PointerEvent wrapper
      // ends the read with a TypeError.
      if (!data->HasInstance(&PointerEvent::kWrapperTypeRecord, item)) {
        errors.ThrowTypeError(DictionaryMemberTypeMessage("PointerEventInit", "coalescedEvents",
                                                          kMemberItemsOfTypePrefix, "PointerEvent")
                                  .c_str());
        return false;
      }
      init->coalesced_events.push_back(
          static_cast<PointerEvent*>(NativeOfWrapper(item.As<v8::Object>())));
    }
  }
  if (!ReadDouble(isolate, object, "height", &init->height, &init->has_height, errors)) {
    return false;
  }
  if (!ReadMemberWithPresence(isolate, object, "isPrimary", &member, &init->has_is_primary,
                              errors)) {
    return false;
  }
  // Conversion to boolean runs no script and cannot throw, so no error check follows.
  if (init->has_is_primary) init->is_primary = member->BooleanValue(isolate);
  if (!ReadInt32(isolate, object, "pointerId", &init->pointer_id, &init->has_pointer_id, errors)) {
    return false;
  }
  if (!ReadMemberWithPresence(isolate, object, "pointerType", &member, &init->has_pointer_type,
                              errors)) {
    return false;
  }
  if (init->has_pointer_type) {
    // A string conversion can call a script toString; failure shows only in errors, hence the
    // check after it.
    init->pointer_type = ConvertToRefString(isolate, member, errors);
    if (errors.HadError()) return false;
  }
  // The && chain keeps the alphabetical order and skips the remaining reads once one fails.
  return ReadFloat(isolate, object, "pressure", &init->pressure, &init->has_pressure, errors) &&
         ReadFloat(isolate, object, "tangentialPressure", &init->tangential_pressure,
                   &init->has_tangential_pressure, errors) &&
         ReadInt32(isolate, object, "tiltX", &init->tilt_x, &init->has_tilt_x, errors) &&
         ReadInt32(isolate, object, "tiltY", &init->tilt_y, &init->has_tilt_y, errors) &&
         ReadInt32(isolate, object, "twist", &init->twist, &init->has_twist, errors) &&
         ReadDouble(isolate, object, "width", &init->width, &init->has_width, errors);
}

// Type and dictionary are converted before the event is made, so a failed conversion leaves no
// event behind. The wrapper is the receiver that new created.
void PointerEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "PointerEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  PointerEventInit init;
  if (!ReadPointerEventInit(isolate, info[1], &init, errors)) return;
  PointerEvent* event = PointerEvent::Create(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &PointerEvent::kWrapperTypeRecord, info.This()));
}

void PointerIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->pointer_id());
}
void WidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->width());
}
void HeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->height());
}
void PressureGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) {
    // Widening keeps the float's rounding: a pressure given as 0.1 reads back as about
    // 0.10000000149.
    info.GetReturnValue().Set(static_cast<double>(event->pressure()));
  }
}
void TangentialPressureGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<double>(event->tangential_pressure()));
  }
}
void TiltXGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->tilt_x());
}
void TiltYGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->tilt_y());
}
void TwistGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->twist());
}
void PointerTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // A null type, as opposed to an empty one, has no text to convert, so script is given the empty
  // string directly.
  if (event->pointer_type().IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(event->pointer_type())));
}
void IsPrimaryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (PointerEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->is_primary());
}

// Builds a new array on each call, so a script that changes the result does not change the event's
// own list.
void GetCoalescedEventsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  const GcHeapVector<PointerEvent*>& events = event->coalesced_events();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(events.size()));
  for (uint32_t i = 0; i < events.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(events.data()[i], info.Holder(), isolate);
    // If wrapping or storing fails, the half-filled array is dropped and no return value is set.
    if (wrapper.IsEmpty()) return;
    if (array->Set(isolate->GetCurrentContext(), i, wrapper).IsNothing()) return;
  }
  info.GetReturnValue().Set(array);
}

// The accessors sit on the prototype and are visible in the main world as well as in isolated
// ones.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"pointerId", &PointerIdGetter, nullptr, nullptr, nullptr, kReader},
    {"width", &WidthGetter, nullptr, nullptr, nullptr, kReader},
    {"height", &HeightGetter, nullptr, nullptr, nullptr, kReader},
    {"pressure", &PressureGetter, nullptr, nullptr, nullptr, kReader},
    {"tangentialPressure", &TangentialPressureGetter, nullptr, nullptr, nullptr, kReader},
    {"tiltX", &TiltXGetter, nullptr, nullptr, nullptr, kReader},
    {"tiltY", &TiltYGetter, nullptr, nullptr, nullptr, kReader},
    {"twist", &TwistGetter, nullptr, nullptr, nullptr, kReader},
    {"pointerType", &PointerTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"isPrimary", &IsPrimaryGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"getCoalescedEvents", &GetCoalescedEventsMethod, 0,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

void InstallPointerEvent(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  // Using MouseEvent's template as the parent makes instances inherit the mouse, UI event and
  // event members. The returned signature is needed by DefineMethods below: V8 uses it to reject
  // calls on receivers not made from this template.
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "PointerEvent", MouseEventTemplate(isolate, world),
                          &PointerEventConstructor, 1, kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

const WrapperTypeRecord PointerEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PointerEventTemplate,    nullptr, nullptr, nullptr,
    "PointerEvent",         kWrapperClassIdOther << 1};

// Allocates the empty event first and fills it afterwards, so Construct works on an object already
// on the collected heap.
PointerEvent* PointerEvent::Create(const RefString& type, const PointerEventInit& init) {
  auto* event = MakeGarbageCollected<PointerEvent>();
  event->Construct(type, init);
  return event;
}

void PointerEvent::Construct(const RefString& type, const PointerEventInit& init) {
  // The init is passed as its MouseEventInit base, which sets the inherited part.
  ConstructFromInit(type, init);
  // Each flag guards its field: an omitted member keeps the default of the class, and a given 0 or
  // false still overrides it.
  if (init.has_pointer_id) pointer_id_ = init.pointer_id;
  if (init.has_width) width_ = init.width;
  if (init.has_height) height_ = init.height;
  if (init.has_pressure) pressure_ = init.pressure;
  if (init.has_tilt_x) tilt_x_ = init.tilt_x;
  if (init.has_tilt_y) tilt_y_ = init.tilt_y;
  if (init.has_tangential_pressure) tangential_pressure_ = init.tangential_pressure;
  if (init.has_twist) twist_ = init.twist;
  if (init.has_pointer_type) pointer_type_ = init.pointer_type;
  if (init.has_is_primary) is_primary_ = init.is_primary;
  if (init.has_coalesced_events) {
    for (PointerEvent* coalesced : init.coalesced_events) {
      coalesced_events_.Append(coalesced);
      // The collector must hear of a pointer stored into an existing heap object; without the
      // barrier, marking already under way could miss the coalesced event and free it while this
      // one still refers to it.
      HeapWriteBarrier(this, coalesced);
    }
  }
}

// Reports the coalesced events so they live as long as this event; the base call covers the
// members of the mouse event, such as the related target.
void PointerEvent::Trace(GcTracer* tracer) const {
  TraceVectorMember(coalesced_events_, tracer);
  MouseEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> PointerEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PointerEvent::kWrapperTypeRecord,
                                       &InstallPointerEvent);
}

// Replaces the mouse event's dispatch record with one made by the node code. Going through the
// hook table spares this file a dependency on the nodes, but the hook is called unchecked, so it
// must be set before a pointer event is dispatched.
EventDispatchRecord* PointerEvent::CreateDispatchRecord() {
  return GetEventNodeHooks().create_pointer_record(this);
}

}  // namespace engine
