/*
 * Joins the native event record to its "Event" script interface. Script calls land in small
 * callbacks that take the native event from the wrapper they were called on and forward to the
 * class's methods, while the script constructor first checks its arguments and reads its
 * dictionary and only then allocates an event. Native construction funnels through one private
 * routine that overwrites the type, flags, phase, targets and stamp together. Stamps come from one
 * process-wide clock choice, and scripts read them relative to their own window's time origin.
 * Work that needs the node tree, a window or a feature counter goes out through tables of hook
 * functions.
 */
#include "engine/dom/events/event.h"

#include <math.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_node_hooks.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/node_target_queries.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// The kept path's class is only declared here; the event path's file defines the trace of a
// pointer to it.
KILN_DECLARE_DECLARED_MEMBER_TRACE(EventPath);

namespace {

// Null means the monotonic clock. The pointer is process-wide while events are made on several
// threads, so the release store in SetEventClockOverride pairs with the acquire load in
// EventTimeNow.
std::atomic<EventClockOverride> g_clock_override{nullptr};

// The ten event types whose trusted events stop at built-in and legacy shadow roots, compared by
// record. Made on each thread's first use (every event constructed there asks, a worker's too):
// a text and its record belong to the thread that made them.
bool IsScopedEventType(const InternedString& type) {
  static thread_local const std::array<InternedString, 10> kScopedTypes = [] {
    static const char* const kNames[] = {"abort",  "change", "error",       "load",       "reset",
                                         "resize", "scroll", "selectstart", "slotchange", "select"};
    // The count 10 stands in both array types and again in the search loop below, whereas the fill
    // loop runs over the length of kNames. A name added to the list needs all of them changed, or
    // the fill writes past the end.
    std::array<InternedString, 10> names;
    for (size_t i = 0; i < std::size(kNames); ++i) names[i] = InternedString(kNames[i]);
    return names;
  }();
  for (size_t i = 0; i < 10; ++i) {
    if (kScopedTypes[i] == type) return true;
  }
  return false;
}

// The cast is unchecked. It relies on the signature the members are defined with, by which V8
// refuses a receiver not made from this interface's template or from one inheriting it. A callback
// installed without that signature must not use this.
Event* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Event*>(NativeOfWrapper(info.Holder()));
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(HolderEvent(info)->type())));
}
void BubblesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->bubbles());
}
void CancelableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->cancelable());
}
void ComposedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->composed());
}
void EventPhaseGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderEvent(info)->event_phase()));
}
void DefaultPreventedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->DefaultPrevented());
}
// The time origin is that of the context running the getter, not of the one that made the event,
// so two windows with different origins read different numbers from the same event.
void TimeStampGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      HolderEvent(info)->TimeStampForScript(CurrentScriptContextOwner(info.GetIsolate())));
}
void PreventDefaultMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderEvent(info)->PreventDefault();
}

// A null target still sets a result, since EventTargetToScript answers the script null for it.
// Only an empty handle, meaning that no wrapper could be made, leaves the return slot at its
// default of undefined.
void ReturnTarget(const v8::FunctionCallbackInfo<v8::Value>& info, EventTarget* target) {
  v8::Local<v8::Value> value = EventTargetToScript(target, info.Holder(), info.GetIsolate());
  if (!value.IsEmpty()) info.GetReturnValue().Set(value);
}

void TargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTarget(info, HolderEvent(info)->target());
}
void CurrentTargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTarget(info, HolderEvent(info)->CurrentTargetForScript());
}
void IsTrustedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->IsTrusted());
}
void CancelBubbleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->CancelBubble());
}
// Any script value is accepted and reduced to a boolean. A false value changes nothing, so
// propagation that was stopped cannot be resumed through this attribute.
void CancelBubbleSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderEvent(info)->SetCancelBubble(info[0]->BooleanValue(info.GetIsolate()));
}

// The legacy return value counts its reads and writes for the calling document.
void CountReturnValueFeature(v8::Isolate* isolate, uint16_t feature_id) {
  CountDocumentFeatureUse(CurrentScriptContextOwner(isolate), feature_id);
}
// The value is read once, so the feature that is counted and the result that script receives
// agree: true counts 350 and false counts 351.
void ReturnValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool value = HolderEvent(info)->ReturnValue();
  CountReturnValueFeature(info.GetIsolate(), value ? 350 : 351);
  info.GetReturnValue().Set(value);
}
void ReturnValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool value = info[0]->BooleanValue(info.GetIsolate());
  CountReturnValueFeature(info.GetIsolate(), value ? 352 : 353);
  HolderEvent(info)->SetReturnValue(value);
}

void StopPropagationMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderEvent(info)->StopPropagation();
}
void StopImmediatePropagationMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderEvent(info)->StopImmediatePropagation();
}

void InitEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Event", "initEvent");
  // Only a call with no arguments reaches this, which is why the given count is written as 0.
  if (info.Length() < 1) return errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
  // The type is converted before the event is touched, so a failing conversion leaves the event as
  // it was.
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // V8 answers undefined for an argument that was not passed, and that converts to false:
  // initEvent("x") gives an event that neither bubbles nor is cancelable.
  HolderEvent(info)->InitEvent(type, info[1]->BooleanValue(isolate),
                               info[2]->BooleanValue(isolate));
}

void ComposedPathMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Event* event = HolderEvent(info);
  // The hook is optional. It is given the target, or the current target while no target has been
  // set, and that may be null as well.
  if (auto* count = CurrentEventHooks().count_event_path_use) {
    count(isolate, event->target() != nullptr ? event->target() : event->CurrentTarget());
  }
  // With false here, script gets the path only during the dispatch, even though the event keeps
  // its path object afterwards.
  BufferVector<EventTarget*> path = event->ComposedPath(/*keep_after_dispatch=*/false);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(path.size()));
  for (uint32_t i = 0; i < path.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(path[i], info.Holder(), isolate);
    if (wrapper.IsEmpty() || !result->Set(context, i, wrapper).FromMaybe(false)) return;
  }
  info.GetReturnValue().Set(result);
}

}  // namespace

// The steps run from cheapest to most involved, and each one stops the constructor on failure.
// `type` is written even when its conversion fails, so callers must look at the result before
// using it.
bool BeginEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info, uint32_t required,
                           BindingErrorState& errors, RefString* type) {
  if (!BeginScriptConstructor(info, errors)) return false;
  if (static_cast<uint32_t>(info.Length()) < required) {
    errors.ThrowTypeError(BuildArgumentCountMessage(required, info.Length()));
    return false;
  }
  *type = ConvertToRefString(info.GetIsolate(), info[0], errors);
  return !errors.HadError();
}

// Constants and methods are not defined here. Derived interfaces reach those of "Event" through
// the prototype chain that `parent` sets up, so a wrong or empty parent would leave their
// instances without preventDefault and the rest.
v8::Local<v8::Signature> SetUpEventInterface(v8::Isolate* isolate, const ScriptWorld& world,
                                             v8::Local<v8::FunctionTemplate> t, const char* name,
                                             v8::Local<v8::FunctionTemplate> parent,
                                             v8::FunctionCallback constructor, int length,
                                             const MemberEntry* accessors, size_t count) {
  SetUpInterfaceTemplate(isolate, t, name, parent, 2);
  t->SetCallHandler(constructor);
  t->SetLength(length);
  // The signature is tied to `t`, so members defined with it accept instances of this interface
  // and of those inheriting from it, but no other objects.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, count);
  return signature;
}

namespace {

// new Event(type, eventInitDict).
void EventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Event", nullptr);
  RefString type;
  // Both this and the dictionary read can fail with the error already reported, and both come
  // before the allocation, so a failed construction makes no event.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  // An omitted second argument arrives as undefined and leaves the defaults, so new Event("x") is
  // not bubbling, not cancelable and not composed.
  if (!ReadEventInit(isolate, info[1], "EventInit", &init, errors, nullptr)) return;
  // The trusted bit is not set here, so an event made by script starts out untrusted.
  auto* event = MakeGarbageCollected<Event>(type, init.bubbles, init.cancelable, init.composed,
                                            EventTimeNow());
  // The object V8 created for the `new` expression becomes the event's wrapper, so script holds
  // the same object that later lookups for this event find, and a script subclass keeps its own
  // prototype.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &Event::kWrapperTypeRecord, info.This()));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
// "srcElement" shares the getter of "target", so the two cannot differ. An entry whose second
// function is null has no setter; only "cancelBubble" and "returnValue" have one.
const MemberEntry kAccessors[] = {
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"target", &TargetGetter, nullptr, nullptr, nullptr, kReader},
    {"srcElement", &TargetGetter, nullptr, nullptr, nullptr, kReader},
    {"currentTarget", &CurrentTargetGetter, nullptr, nullptr, nullptr, kReader},
    {"eventPhase", &EventPhaseGetter, nullptr, nullptr, nullptr, kReader},
    {"cancelBubble", &CancelBubbleGetter, &CancelBubbleSetter, nullptr, nullptr, kReader},
    {"bubbles", &BubblesGetter, nullptr, nullptr, nullptr, kReader},
    {"cancelable", &CancelableGetter, nullptr, nullptr, nullptr, kReader},
    {"returnValue", &ReturnValueGetter, &ReturnValueSetter, nullptr, nullptr, kReader},
    {"defaultPrevented", &DefaultPreventedGetter, nullptr, nullptr, nullptr, kReader},
    {"composed", &ComposedGetter, nullptr, nullptr, nullptr, kReader},
    {"timeStamp", &TimeStampGetter, nullptr, nullptr, nullptr, kReader},
    // Note: on the prototype, not each instance: instance members of a parent interface do not
    // reach the instances of the event classes built on it.
    {"isTrusted", &IsTrustedGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"composedPath", &ComposedPathMethod, 0, kMethod},
    {"stopPropagation", &StopPropagationMethod, 0, kMethod},
    {"stopImmediatePropagation", &StopImmediatePropagationMethod, 0, kMethod},
    {"preventDefault", &PreventDefaultMethod, 0, kMethod},
    {"initEvent", &InitEventMethod, 1, kMethod},
};
// These values must stay equal to the kEventPhase constants in the header, because the eventPhase
// getter hands the stored phase to script unchanged.
const ConstantEntry kConstants[] = {
    {"NONE", 0, 0, kConstantInt16},
    {"CAPTURING_PHASE", 1, 0, kConstantInt16},
    {"AT_TARGET", 2, 0, kConstantInt16},
    {"BUBBLING_PHASE", 3, 0, kConstantInt16},
};

// The counterpart of SetUpEventInterface for the root of the event interfaces: it has no parent,
// and it adds the phase constants and the methods that derived interfaces inherit.
void InstallEvent(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Event", {}, 2);
  t->SetCallHandler(&EventConstructor);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

// On failure `init` may be partly filled, because members are stored as they are read. For
// undefined or null the function succeeds without writing `object`, so a caller that reads further
// members must start from an empty handle and test it.
bool ReadEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, const char* dictionary_name,
                   EventInit* init, BindingErrorState& errors, v8::Local<v8::Object>* object) {
  if (value.IsEmpty() || value->IsNullOrUndefined()) return true;
  if (!value->IsObject()) {
    errors.ThrowTypeError(ValueTypeMessage(dictionary_name).c_str());
    return false;
  }
  v8::Local<v8::Object> dictionary = value.As<v8::Object>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Reading a member can run a script getter or a proxy trap. What that throws is caught here and
  // passed on through `errors`, so the caller has one place to look for failure.
  v8::TryCatch try_catch(isolate);
  // `flags` and `names` are paired by index and must keep the same order. That order is visible to
  // script through getters on the dictionary.
  bool* flags[] = {&init->bubbles, &init->cancelable, &init->composed};
  const char* names[] = {"bubbles", "cancelable", "composed"};
  for (size_t i = 0; i < std::size(flags); ++i) {
    v8::Local<v8::Value> member;
    if (!dictionary->Get(context, EngineStringFromText(isolate, names[i])).ToLocal(&member)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    // An undefined member keeps its default, while null counts as a value and converts to false.
    if (!member->IsUndefined()) *flags[i] = member->BooleanValue(isolate);
  }
  if (object != nullptr) *object = dictionary;
  return true;
}

int64_t EventTimeNow() {
  if (EventClockOverride clock = g_clock_override.load(std::memory_order_acquire)) {
    // Seconds to microseconds, saturated; the lower bound is the negated maximum.
    double micros = clock() * 1000000.0;
    // This literal is not representable as a double and becomes 2 to the power 63, one more than
    // INT64_MAX. Hence the test is >= and not >: a double equal to it would not fit the cast
    // below. An override answering 1.5 seconds passes both bounds and gives 1500000.
    constexpr double kMax = 9223372036854775807.0;
    if (micros >= kMax) return INT64_MAX;
    if (micros <= -kMax) return -INT64_MAX;
    // NaN fails both comparisons above, so it has to be caught before the cast, whose result would
    // be undefined. The 0 it gives reads as 0 in scripts too.
    if (isnan(micros)) return 0;
    return static_cast<int64_t>(micros);
  }
  return base::MonotonicTime::Now().ToMicroseconds();
}

// The two clocks share no zero point, so only the record's age is taken from the wall clock and
// then subtracted from the event clock. With now at 5000000 and a record two seconds old, the
// stamp is 3000000.
int64_t EventTimeFromInputTimeStamp(double wall_seconds) {
  int64_t now = EventTimeNow();
  if (wall_seconds == 0 || !std::isfinite(wall_seconds)) return now;
  double age = base::WallTime::Now().ToUnixSecondsDouble() - wall_seconds;
  // Written as a negation so that a record from the future, one with no age and a NaN age all read
  // as now.
  if (!(age > 0)) return now;
  // Saturated: a record from long ago reads as the earliest stamp, not a wrapped one.
  double micros = age * 1e6;
  if (micros >= static_cast<double>(now) + 9.2e18) return -INT64_MAX;
  return now - static_cast<int64_t>(micros);
}

void SetEventClockOverride(EventClockOverride clock) {
  g_clock_override.store(clock, std::memory_order_release);
}

const WrapperTypeRecord Event::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &EventTemplate, nullptr, nullptr, nullptr, "Event",
    kWrapperClassIdOther << 1};

// The null value for a missing target is a real handle. Callers can therefore tell "no target"
// from an empty handle, which means failure.
v8::Local<v8::Value> EventTargetToScript(EventTarget* target,
                                         v8::Local<v8::Object> creation_context,
                                         v8::Isolate* isolate) {
  if (target == nullptr) return v8::Null(isolate);
  // A window is seen through its global proxy, the object scripts know as `window`.
  if (target->IsWindow()) {
    const void* frame = FrameOfWindow(target);
    // Note: a window whose frame has gone has no proxy left to show, and its own object is a
    // global that must not reach script outside its context: it reads as null.
    if (frame == nullptr) return v8::Null(isolate);
    v8::Local<v8::Value> proxy = GlobalProxyForWorld(frame, isolate);
    if (!proxy.IsEmpty()) return proxy;
  }
  return WrapNative(target, creation_context, isolate);
}

// The address of the wrapper type record identifies the interface in the lookup, and InstallEvent
// is the routine handed over for setting up a template that does not exist yet.
v8::Local<v8::FunctionTemplate> EventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Event::kWrapperTypeRecord, &InstallEvent);
}

Event::Event(const RefString& type, bool bubbles, bool cancelable, bool composed,
             int64_t time_stamp) {
  Construct(type, bubbles, cancelable, composed, time_stamp);
}

Event* Event::CreateWithCurrentTime(const RefString& type, bool bubbles, bool cancelable) {
  return MakeGarbageCollected<Event>(type, bubbles, cancelable, /*composed=*/false, EventTimeNow());
}

Event* Event::CreateCancelableNonBubbling(const RefString& type) {
  return MakeGarbageCollected<Event>(type, /*bubbles=*/false, /*cancelable=*/true,
                                     /*composed=*/true, EventTimeNow());
}

// Everything a dispatch left in the flags, phase and targets is wiped, but event_path_ is not
// touched. The type has to be stored first, since the scoped-type test reads it, and that bit is
// added after the flag word is assigned, or the assignment would drop it. A cancelable, composed
// "load" event ends with 0x2 + 0x4 + 0x100 + 0x8 = 0x10e.
void Event::Construct(const RefString& type, bool bubbles, bool cancelable, bool composed,
                      int64_t time_stamp) {
  type_ = InternedString(type);
  flags_ = (bubbles ? kEventBubbles : 0) | (cancelable ? kEventCancelable : 0) |
           (composed ? kEventComposed : 0) | kEventInitialized;
  if (IsScopedEventType(type_)) flags_ |= kEventScopedType;
  passive_mode_ = kPassiveModeNone;
  event_phase_ = kEventPhaseNone;
  current_target_ = nullptr;
  target_ = nullptr;
  underlying_event_ = nullptr;
  time_stamp_ = time_stamp;
}

void Event::ConstructWithCurrentTime(const RefString& type, bool bubbles, bool cancelable,
                                     bool composed) {
  Construct(type, bubbles, cancelable, composed, EventTimeNow());
}

void Event::ConstructEmpty() {
  RefString empty;
  MakeRefString(&empty, "");
  Construct(empty, false, false, false, EventTimeNow());
  // Construct sets the initialized bit itself, so it can be taken away only afterwards. Until
  // InitEvent or another construction sets it, IsInitialized answers false.
  flags_ &= ~kEventInitialized;
}

// Each heap pointer the event holds must be reported here, or the collector may free an object the
// event still refers to. The path takes a different call because its class is incomplete in this
// file.
void Event::Trace(GcTracer* tracer) const {
  tracer->TraceMember(current_target_);
  tracer->TraceMember(target_);
  tracer->TraceMember(underlying_event_);
  TraceDeclaredMember(tracer, event_path_);
}

void Event::InitEvent(const RefString& type, bool bubbles, bool cancelable) {
  // A listener could otherwise change the type or clear the stop bits of the event it is being
  // called for. The phase is the only sign of a running dispatch, so it must be back at none
  // before an event can be initialized again.
  if (IsBeingDispatched()) return;
  // Dropping the trusted bit keeps script from renaming an engine event and passing it off as one
  // the engine made. The bubbles and cancelable bits are cleared here so that the next statement
  // can set them afresh: 0x342 with bubbles true and cancelable false becomes 0x100 here and then
  // 0x101. The composed bit, the targets and the time stamp stay as they were.
  flags_ &= ~(kEventPropagationStopped | kEventImmediatePropagationStopped | kEventCanceled |
              kEventTrusted | kEventCancelAttemptFailed | kEventBubbles | kEventCancelable);
  flags_ |= kEventInitialized | (bubbles ? kEventBubbles : 0) | (cancelable ? kEventCancelable : 0);
  type_ = InternedString(type);
}

void Event::PreventDefault() {
  // Covers both modes in which no passive listener runs. A cancelable event gains 0x40; any other
  // gains 0x800, which records the attempt without making DefaultPrevented true.
  if (passive_mode_ < kPassiveModeWarning) {
    flags_ |= cancelable() ? kEventCanceled : kEventCancelAttemptFailed;
    return;
  }
  // The canceled bit stays unset on this route, so the event's default action is not prevented,
  // whether or not a message follows.
  flags_ |= kEventCancelInPassiveListener;
  // Only a listener that asked to be passive itself hears of the refused cancellation, on the
  // console of the window its event path ends at.
  if (passive_mode_ != kPassiveModeWarning) return;
  EventTarget* window = WindowOfPath();
  void (*add_error)(EventTarget*, const char*) = CurrentEventHooks().add_window_console_error;
  if (window == nullptr || add_error == nullptr) return;
  add_error(window, kPassiveListenerCancelMessage);
}

double Event::TimeStampForScript(ExecutionContext* context) const {
  double (*origin_of)(ExecutionContext*) = CurrentEventHooks().window_time_origin;
  // Without a window's origin there is nothing to measure from, and a missing hook is treated the
  // same way as a missing context.
  if (context == nullptr || origin_of == nullptr) return 0;
  double origin = origin_of(context);
  if (time_stamp_ == 0 || origin == 0) return 0;
  // Tested before the subtraction, which would turn the saturated stamp into an ordinary finite
  // number.
  if (time_stamp_ == INT64_MAX) return std::numeric_limits<double>::infinity();
  // Stamps are whole microseconds: the difference is taken in microseconds from the origin
  // rounded to one, so that the coarsening never falls a step short through the origin's
  // fraction of a microsecond.
  const int64_t origin_us = std::llround(origin * 1e6);
  const int64_t since_us = time_stamp_ - origin_us;
  if (since_us < 0) return 0;
  // Rounded rather than truncated, because 0.000005 has no exact binary form and a product just
  // under 5 would otherwise become a step of 4.
  const int64_t step_us = std::llround(kScriptClockResolutionSeconds * 1e6);
  // Rounds down to a whole step and then turns microseconds into milliseconds. For a stamp of
  // 1000013 and an origin of 1.0 seconds, 13 microseconds have passed, 13 % 5 is 3, and script
  // reads 0.01.
  return static_cast<double>(since_us - since_us % step_us) / 1000.0;
}

// The bit written here is the one DefaultPrevented reads, so setting returnValue to false makes
// defaultPrevented true, and setting it to true undoes an earlier preventDefault.
void Event::SetReturnValue(bool value) {
  if (value) {
    flags_ &= ~kEventCanceled;
  } else {
    flags_ |= kEventCanceled;
  }
}

void Event::SetTarget(EventTarget* target) {
  // Setting the same target again must not run TargetChanged a second time.
  if (target_ == target) return;
  target_ = target;
  if (target_ == nullptr) return;
  // The new pointer is stored and the collector told of it before the virtual hook runs, so an
  // override sees the new target through target().
  HeapWriteBarrier(this, target_);
  TargetChanged();
}

// Unlike SetTarget, this has no hook and no test for an unchanged value.
void Event::SetCurrentTarget(EventTarget* target) {
  current_target_ = target;
  HeapWriteBarrier(this, target);
}

namespace event_node_hooks_internal {
// constinit guarantees initialization at compile time, so the table can be used or filled from
// other static initializers whatever order they run in.
constinit EventNodeHooks g_hooks;
}  // namespace event_node_hooks_internal

// The node hooks here and below are called without a null test, unlike those from
// CurrentEventHooks(), so the table must be filled before an event is dispatched to a node or
// asked for its composed path.
EventDispatchRecord* Event::CreateDispatchRecord() {
  return GetEventNodeHooks().create_record(this);
}

bool IsDocumentLevelTarget(const EventTarget* target) {
  return GetEventNodeHooks().is_document_level_target(target);
}

RefString NodeNameOf(const Node& node) { return GetEventNodeHooks().node_name_of(node); }

EventTarget* Event::WindowOfPath() const {
  // An event that was never given a path answers null here, so the hook can count on a non-null
  // path.
  return event_path_ != nullptr ? GetEventNodeHooks().window_of_path(event_path_) : nullptr;
}

BufferVector<EventTarget*> Event::ComposedPath(bool keep_after_dispatch) const {
  return GetEventNodeHooks().composed_path(this, keep_after_dispatch);
}

void CountDocumentFeatureUse(ExecutionContext* context, uint16_t feature_id) {
  GetEventNodeHooks().count_document_feature_use(context, feature_id);
}

}  // namespace engine
