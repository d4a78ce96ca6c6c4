/*
 * Makes wheel events from native input or from script, and exposes their deltas in two forms: the
 * modern deltas and the legacy wheel deltas, which have the opposite sign. CreateFromNative
 * computes both forms from the input record. For script, ReadWheelEventInit parses the dictionary
 * and Construct derives whichever form was left at zero from the other. Every event also holds a
 * native record, a default one unless it came from real input. The script interface builds on the
 * mouse event's.
 */
#include "engine/dom/events/wheel_event.h"

#include <math.h>

#include <iterator>
#include <limits>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// A double truncated towards zero into the 32-bit range (NaN gives 0).
int32_t TruncatedClamped(double value) {
  // Only NaN differs from itself. It has to be caught before the cast below, which is undefined
  // for NaN.
  if (!(value == value)) return 0;
  double truncated = trunc(value);
  // Limits are tested before the cast, because converting an out-of-range double is undefined. So
  // 3e9 gives 2147483647, and -2.9 gives -2.
  if (truncated >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (truncated <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(truncated);
}

// The negated integer; the most negative integer stays itself.
int32_t NegatedWrapping(int32_t value) {
  // Unsigned arithmetic wraps, whereas negating the most negative int directly would overflow,
  // which is undefined.
  return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

// Gives events without native input a usable record, stamped with the current input time.
runtime_base::WheelEventRecord DefaultWheelRecord() {
  runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
  record.mouse.header.time_stamp = runtime_base::CurrentInputTimeStamp();
  return record;
}

WheelEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<WheelEvent*>(NativeOfWrapper(info.Holder()));
}

// Reads the mouse members first, then the wheel's own. On false, init may be partly filled and
// must not be used.
bool ReadWheelEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, WheelEventInit* init,
                        BindingErrorState& errors) {
  if (!ReadMouseEventInit(isolate, value, init, errors, "WheelEventInit")) return false;
  // No object means no wheel members to read, so the defaults in init stand.
  if (!value->IsObject()) return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  double delta_mode = 0, wheel_delta_x = 0, wheel_delta_y = 0;
  // The && chain stops at the first failure, so later members are not read and their script
  // getters do not run.
  bool ok = ReadNumberMember(isolate, object, "deltaMode", &delta_mode, errors) &&
            ReadNumberMember(isolate, object, "deltaX", &init->delta_x, errors) &&
            ReadNumberMember(isolate, object, "deltaY", &init->delta_y, errors) &&
            ReadNumberMember(isolate, object, "deltaZ", &init->delta_z, errors) &&
            ReadNumberMember(isolate, object, "wheelDeltaX", &wheel_delta_x, errors) &&
            ReadNumberMember(isolate, object, "wheelDeltaY", &wheel_delta_y, errors);
  if (!ok) return false;
  // Integer members convert as script integer conversions do (modulo 2^32, NaN 0).
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Going through a script number gives wrapping, not the clamping of TruncatedClamped: 4294967297
  // becomes 1. A plain C++ cast would be undefined for such a value.
  init->delta_mode = v8::Number::New(isolate, delta_mode)->Int32Value(context).FromMaybe(0);
  init->wheel_delta_x = v8::Number::New(isolate, wheel_delta_x)->Int32Value(context).FromMaybe(0);
  init->wheel_delta_y = v8::Number::New(isolate, wheel_delta_y)->Int32Value(context).FromMaybe(0);
  return true;
}

void WheelEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "WheelEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  WheelEventInit init;
  if (!ReadWheelEventInit(isolate, info[1], &init, errors)) return;
  WheelEvent* event = WheelEvent::Construct(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &WheelEvent::kWrapperTypeRecord, info.This()));
}

// One getter body serves several fields: the accessor to call is a template argument, so each
// instantiation has the plain callback signature the member table needs. The accessor must return
// exactly double here, and int32_t in IntegerGetter.
template <double (WheelEvent::*kField)() const>
void DeltaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WheelEvent* event = HolderEvent(info)) info.GetReturnValue().Set((event->*kField)());
}

template <int32_t (WheelEvent::*kField)() const>
void IntegerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WheelEvent* event = HolderEvent(info)) info.GetReturnValue().Set((event->*kField)());
}

void DeltaModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WheelEvent* event = HolderEvent(info)) {
    // Script sees the mode as unsigned, so a deltaMode given as -1 reads back as 4294967295.
    info.GetReturnValue().Set(static_cast<uint32_t>(event->delta_mode()));
  }
}

// The legacy wheelDelta: the vertical legacy delta, else the horizontal one.
void WheelDeltaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WheelEvent* event = HolderEvent(info)) {
    // With y = 0 and x = 120 the result is 120; with y = -120 and x = 40 it is -120.
    info.GetReturnValue().Set(event->wheel_delta_y() != 0 ? event->wheel_delta_y()
                                                          : event->wheel_delta_x());
  }
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"deltaX", &DeltaGetter<&WheelEvent::delta_x>, nullptr, nullptr, nullptr, kReader},
    {"deltaY", &DeltaGetter<&WheelEvent::delta_y>, nullptr, nullptr, nullptr, kReader},
    {"deltaZ", &DeltaGetter<&WheelEvent::delta_z>, nullptr, nullptr, nullptr, kReader},
    {"deltaMode", &DeltaModeGetter, nullptr, nullptr, nullptr, kReader},
    {"wheelDeltaX", &IntegerGetter<&WheelEvent::wheel_delta_x>, nullptr, nullptr, nullptr, kReader},
    {"wheelDeltaY", &IntegerGetter<&WheelEvent::wheel_delta_y>, nullptr, nullptr, nullptr, kReader},
    {"wheelDelta", &WheelDeltaGetter, nullptr, nullptr, nullptr, kReader},
};

const ConstantEntry kConstants[] = {
    {"DOM_DELTA_PIXEL", kWheelDeltaModePixel, 0, kConstantUnsigned32},
    {"DOM_DELTA_LINE", kWheelDeltaModeLine, 0, kConstantUnsigned32},
    {"DOM_DELTA_PAGE", kWheelDeltaModePage, 0, kConstantUnsigned32},
};

// Inheriting from the mouse template gives wheel events the mouse members, so only the wheel's own
// are listed here.
void InstallWheelEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "WheelEvent", MouseEventTemplate(isolate, world),
                            &WheelEventConstructor, 1, kAccessors, std::size(kAccessors));
  // Defined on both the constructor and the prototype, so WheelEvent.DOM_DELTA_LINE and
  // event.DOM_DELTA_LINE both work.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
}

}  // namespace

const WrapperTypeRecord WheelEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &WheelEventTemplate,      nullptr, nullptr, nullptr,
    "WheelEvent",           kWrapperClassIdOther << 1};

WheelEvent::WheelEvent() : native_event_(DefaultWheelRecord()) {}

WheelEvent::WheelEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
    : MouseEvent(type, init, time_stamp), native_event_(DefaultWheelRecord()) {}

WheelEvent* WheelEvent::CreateEmpty() { return MakeGarbageCollected<WheelEvent>(); }

WheelEvent* WheelEvent::CreateFromNative(const runtime_base::WheelEventRecord& native,
                                         EventTarget* view) {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const InternedString kWheel("wheel");
  UIEventInit init;
  init.bubbles = true;
  // Only dispatch kind 0 lets a listener cancel the event; any other value makes it not
  // cancelable.
  init.cancelable = native.scroll_state[kWheelStateDispatchKind] == 0;
  init.composed = true;
  init.view = view;
  auto* event = MakeGarbageCollected<WheelEvent>(
      kWheel.string(), init, EventTimeFromInputTimeStamp(native.mouse.header.time_stamp));
  event->FillFromNativeInput(native.mouse, RefString(), nullptr);
  // Ticks may be fractional or large, so the scaled value is truncated and clamped to fit the
  // integer field.
  event->wheel_delta_x_ = TruncatedClamped(native.ticks_x * kWheelTickMultiplier);
  event->wheel_delta_y_ = TruncatedClamped(native.ticks_y * kWheelTickMultiplier);
  // The sign flips here but not for the legacy deltas above: a native delta_x of -30 becomes
  // deltaX 30.
  event->delta_x_ = -static_cast<double>(native.delta_x);
  event->delta_y_ = -static_cast<double>(native.delta_y);
  event->delta_z_ = 0;
  // Native input yields page or pixel mode only; line mode can come from script alone.
  event->delta_mode_ = native.scroll_state[kWheelStateScrollByPage] != 0 ? kWheelDeltaModePage
                                                                         : kWheelDeltaModePixel;
  // Replaces the default record that the constructor put in place.
  event->native_event_ = native;
  return event;
}

WheelEvent* WheelEvent::Construct(const RefString& type, const WheelEventInit& init) {
  auto* event = MakeGarbageCollected<WheelEvent>();
  event->ConstructFromInit(type, init);
  // Zero counts as not given. A deltaX of 100.7 alone gives a legacy value of -100, the fraction
  // cut off; if the dictionary has a nonzero value for both, each is kept as it is, even if they
  // disagree.
  event->wheel_delta_x_ =
      init.wheel_delta_x != 0 ? init.wheel_delta_x : TruncatedClamped(-init.delta_x);
  event->wheel_delta_y_ =
      init.wheel_delta_y != 0 ? init.wheel_delta_y : TruncatedClamped(-init.delta_y);
  // Note: NaN compares unequal to zero, so a NaN delta is kept as given.
  event->delta_x_ =
      init.delta_x != 0 ? init.delta_x : static_cast<double>(NegatedWrapping(init.wheel_delta_x));
  // The reverse case: wheelDeltaY 120 alone gives deltaY -120. With both at zero, both stay zero.
  event->delta_y_ =
      init.delta_y != 0 ? init.delta_y : static_cast<double>(NegatedWrapping(init.wheel_delta_y));
  // The z delta has no legacy counterpart, so it is taken as given.
  event->delta_z_ = init.delta_z;
  event->delta_mode_ = init.delta_mode;
  return event;
}

// InstallWheelEvent is passed along as the callback that fills the template, under the same record
// that the constructor uses for its wrappers.
v8::Local<v8::FunctionTemplate> WheelEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &WheelEvent::kWrapperTypeRecord,
                                       &InstallWheelEvent);
}

}  // namespace engine
