#include "engine/dom/events/event.h"

#include <math.h>

#include <atomic>

#include "base/time/time_values.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

std::atomic<EventClockOverride> g_clock_override{nullptr};

// The ten event types whose trusted events stop at built-in and legacy shadow roots, compared by
// record. Made on the main thread on first use and kept for the process.
bool IsScopedEventType(const InternedString& type) {
  static const InternedString* const kScopedTypes = [] {
    static const char* const kNames[] = {"abort",  "change", "error",       "load",       "reset",
                                         "resize", "scroll", "selectstart", "slotchange", "select"};
    auto* names = new InternedString[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i) names[i] = InternedString(kNames[i]);
    return names;
  }();
  for (size_t i = 0; i < 10; ++i) {
    if (kScopedTypes[i] == type) return true;
  }
  return false;
}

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
void TimeStampGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Milliseconds, as scripts read time stamps.
  info.GetReturnValue().Set(static_cast<double>(HolderEvent(info)->time_stamp()) / 1000.0);
}
void PreventDefaultMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderEvent(info)->PreventDefault();
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"bubbles", &BubblesGetter, nullptr, nullptr, nullptr, kReader},
    {"cancelable", &CancelableGetter, nullptr, nullptr, nullptr, kReader},
    {"composed", &ComposedGetter, nullptr, nullptr, nullptr, kReader},
    {"eventPhase", &EventPhaseGetter, nullptr, nullptr, nullptr, kReader},
    {"defaultPrevented", &DefaultPreventedGetter, nullptr, nullptr, nullptr, kReader},
    {"timeStamp", &TimeStampGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"preventDefault", &PreventDefaultMethod, 0,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

void InstallEvent(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Event", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

int64_t EventTimeNow() {
  if (EventClockOverride clock = g_clock_override.load(std::memory_order_acquire)) {
    // Seconds to microseconds, saturated; the lower bound is the negated maximum.
    double micros = clock() * 1000000.0;
    constexpr double kMax = 9223372036854775807.0;
    if (micros >= kMax) return INT64_MAX;
    if (micros <= -kMax) return -INT64_MAX;
    if (isnan(micros)) return 0;
    return static_cast<int64_t>(micros);
  }
  return base::MonotonicTime::Now().ToMicroseconds();
}

void SetEventClockOverride(EventClockOverride clock) {
  g_clock_override.store(clock, std::memory_order_release);
}

const WrapperTypeRecord Event::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &EventTemplate, nullptr, nullptr, nullptr, "Event",
    kWrapperClassIdOther << 1};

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

void Event::ConstructEmpty() {
  RefString empty;
  MakeRefString(&empty, "");
  Construct(empty, false, false, false, EventTimeNow());
  flags_ &= ~kEventInitialized;
}

void Event::Trace(GcTracer* tracer) const {
  tracer->TraceMember(current_target_);
  tracer->TraceMember(target_);
  tracer->TraceMember(underlying_event_);
}

void Event::InitEvent(const RefString& type, bool bubbles, bool cancelable) {
  if (IsBeingDispatched()) return;
  flags_ &= ~(kEventPropagationStopped | kEventImmediatePropagationStopped | kEventCanceled |
              kEventTrusted | kEventCancelAttemptFailed | kEventBubbles | kEventCancelable);
  flags_ |= kEventInitialized | (bubbles ? kEventBubbles : 0) | (cancelable ? kEventCancelable : 0);
  type_ = InternedString(type);
}

void Event::PreventDefault() {
  if (passive_mode_ < kPassiveModeWarning) {
    flags_ |= cancelable() ? kEventCanceled : kEventCancelAttemptFailed;
    return;
  }
  // FIXME: mode 2 reports the refused cancellation on the console of the dispatch's window, once
  // event paths with their window context exist.
  flags_ |= kEventCancelInPassiveListener;
}

void Event::SetReturnValue(bool value) {
  if (value) {
    flags_ &= ~kEventCanceled;
  } else {
    flags_ |= kEventCanceled;
  }
}

void Event::SetTarget(EventTarget* target) {
  if (target_ == target) return;
  target_ = target;
  if (target_ != nullptr) TargetChanged();
}

}  // namespace engine
