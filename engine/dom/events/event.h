// Event: the record every event is built on: its type, its flag word (bubbles, cancelable,
// composed, propagation stops, cancellation, trusted), the passive-listener mode, its phase, its
// targets and the event it was made from, and its time stamp; with the "Event" script interface.
//
//   auto* event = engine::MakeGarbageCollected<engine::Event>(type, /*bubbles=*/true,
//                                                             /*cancelable=*/false,
//                                                             /*composed=*/false,
//                                                             engine::EventTimeNow());
//   event->SetTrusted();          // engine code marks what it dispatches itself
//   event->PreventDefault();      // not cancelable: only kEventCancelAttemptFailed is set
//
// Flag word (kEvent*): 0x1 bubbles, 0x2 cancelable, 0x4 composed, 0x8 one of the ten scoped types
// (whose trusted events stop at built-in and legacy shadow roots), 0x10 propagation stopped, 0x20
// immediate propagation stopped, 0x40 canceled, 0x80 default handled, 0x100 initialized, 0x200
// trusted, 0x400 a cancellation attempted inside a passive listener, 0x800 a cancellation
// attempted on a non-cancelable event. An empty event (ConstructEmpty) is usable once InitEvent
// ran; InitEvent during a dispatch (a non-zero phase) changes nothing.
//
// Time stamps are microseconds of the monotonic clock, or of a clock override the platform
// installed (seconds, saturated to the signed 64-bit range). Dispatch itself (event_target.h,
// event_dispatcher.h) reads and writes these fields; an event keeps the EventPath of its last
// dispatch at a node, which its composed path reads. ResetEventPath is defined with the path, in
// nodes/event_path.cc, which also does the work of ComposedPath and WindowOfPath; those, and
// CreateDispatchRecord, reach the node tree through event_node_hooks.h. Lives on the collected
// heap of its thread; main thread only.

#ifndef ENGINE_DOM_EVENTS_EVENT_H_
#define ENGINE_DOM_EVENTS_EVENT_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class EventDispatchRecord;
class EventPath;
class EventTarget;
class Node;
class TouchListsRecord;
class ExecutionContext;

// The step script-visible event time stamps are coarsened to.
inline constexpr double kScriptClockResolutionSeconds = 0.000005;

// Event phases.
inline constexpr uint16_t kEventPhaseNone = 0;
inline constexpr uint16_t kEventPhaseCapturing = 1;
inline constexpr uint16_t kEventPhaseAtTarget = 2;
inline constexpr uint16_t kEventPhaseBubbling = 3;

// Event flag bits.
inline constexpr uint32_t kEventBubbles = 0x1;
inline constexpr uint32_t kEventCancelable = 0x2;
inline constexpr uint32_t kEventComposed = 0x4;
inline constexpr uint32_t kEventScopedType = 0x8;
inline constexpr uint32_t kEventPropagationStopped = 0x10;
inline constexpr uint32_t kEventImmediatePropagationStopped = 0x20;
inline constexpr uint32_t kEventCanceled = 0x40;
inline constexpr uint32_t kEventDefaultHandled = 0x80;
inline constexpr uint32_t kEventInitialized = 0x100;
inline constexpr uint32_t kEventTrusted = 0x200;
inline constexpr uint32_t kEventCancelInPassiveListener = 0x400;
inline constexpr uint32_t kEventCancelAttemptFailed = 0x800;

// Passive-listener modes: below 2 no passive listener runs; 2 to 4 a passive one does (only 2
// reports a refused cancellation on the console).
inline constexpr uint32_t kPassiveModeNone = 0;
inline constexpr uint32_t kPassiveModeBetweenListeners = 1;
inline constexpr uint32_t kPassiveModeWarning = 2;

// The time now for event stamps, in microseconds (see the header comment).
int64_t EventTimeNow();
// The event stamp of an input record's time stamp, which is wall-clock seconds since the Unix
// epoch: as long before EventTimeNow() as the record's time is before the wall clock's now (never
// after it). A zero or non-finite time is taken as now.
int64_t EventTimeFromInputTimeStamp(double wall_seconds);
// Installs a clock override returning seconds (null removes it). Process-wide.
using EventClockOverride = double (*)();
void SetEventClockOverride(EventClockOverride clock);

class Event : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event (ConstructEmpty): usable after InitEvent.
  Event() { ConstructEmpty(); }
  // `time_stamp` in microseconds; see EventTimeNow.
  Event(const RefString& type, bool bubbles, bool cancelable, bool composed, int64_t time_stamp);
  // The same with the time taken now, not composed (most events the engine makes).
  static Event* CreateWithCurrentTime(const RefString& type, bool bubbles, bool cancelable);
  // The plain event element classes queue: cancelable, not bubbling, composed, stamped now.
  static Event* CreateCancelableNonBubbling(const RefString& type);
  // Makes this (an empty event, or an event class's event part in its constructor) the event of
  // `type` with these flags, stamped now.
  void ConstructWithCurrentTime(const RefString& type, bool bubbles, bool cancelable,
                                bool composed);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  // The name of the event's interface ("Event" here; each event class its own).
  virtual const char* InterfaceName() const { return "Event"; }
  // The record the event travels in to a node (the plain record here; event classes with a
  // related target make their own kind).
  virtual EventDispatchRecord* CreateDispatchRecord();
  // Told after listeners ran at the current target.
  virtual void DoneFiringAtCurrentTarget() {}
  // Given, for events with a related target, the related target the scope of the next listeners
  // sees (after the path adjusted it); the base has none.
  virtual void SetRelatedTargetForScope(EventTarget* target) {}
  // A touch event shows the touch lists of each scope it passes.
  virtual void SetTouchListsForScope(const TouchListsRecord& lists) {}
  virtual bool IsMouseEvent() const { return false; }
  virtual bool IsFocusEvent() const { return false; }
  virtual bool IsKeyboardEvent() const { return false; }
  // Whether the event is a UIEvent (or of a class derived from it).
  virtual bool IsUIEvent() const { return false; }
  // Whether the event carries the modifier keys held (a KeyStateUIEvent).
  virtual bool HasKeyStates() const { return false; }

  // Resets the event part to the empty event: empty type, all flags clear, time now.
  void ConstructEmpty();
  // The DOM Standard initEvent: nothing while dispatched; otherwise clears the propagation,
  // cancellation, trusted and refused-cancellation bits, sets the initialized bit and takes the
  // type, bubbles and cancelable.
  void InitEvent(const RefString& type, bool bubbles, bool cancelable);
  // The DOM Standard preventDefault, with the passive-listener rule.
  virtual void PreventDefault();
  // The legacy return-value attribute: true while not canceled; false cancels, true clears a
  // cancellation (neither cancelable nor the passive mode is consulted).
  bool ReturnValue() const { return !HasFlag(kEventCanceled); }
  void SetReturnValue(bool value);
  void StopPropagation() { flags_ |= kEventPropagationStopped; }
  void StopImmediatePropagation() { flags_ |= kEventImmediatePropagationStopped; }
  // The cancel-bubble attribute reads both stop bits; setting it true stops propagation.
  bool CancelBubble() const { return (flags_ & 0x30) != 0; }
  void SetCancelBubble(bool stop) {
    if (stop) StopPropagation();
  }
  // Stores the target; a changed, non-null target runs TargetChanged.
  void SetTarget(EventTarget* target);
  void SetCurrentTarget(EventTarget* target);
  void SetUnderlyingEvent(Event* event) { underlying_event_ = event; }
  // Marks an event the engine made and dispatches itself.
  void SetTrusted() { flags_ |= kEventTrusted; }
  void SetFlag(uint32_t flag) { flags_ |= flag; }
  void ClearFlag(uint32_t flag) { flags_ &= ~flag; }
  // Replaces the type for a while (a legacy alias's listeners see the alias); nothing else
  // changes.
  void SetInternedType(const InternedString& type) { type_ = type; }
  // Gives the event its path for a dispatch at `node`: the kept path, cleared, or a new one; then
  // builds it.
  EventPath* ResetEventPath(Node* node);
  EventPath* event_path() const { return event_path_; }
  // The window of the path's window context; null without a path or a window.
  EventTarget* WindowOfPath() const;
  // The DOM Standard composedPath: the path's targets from the current target's point of view;
  // after a dispatch only when `keep_after_dispatch`.
  BufferVector<EventTarget*> ComposedPath(bool keep_after_dispatch) const;

  const RefString& type() const { return type_.string(); }
  const InternedString& interned_type() const { return type_; }
  uint32_t flags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  bool bubbles() const { return HasFlag(kEventBubbles); }
  bool cancelable() const { return HasFlag(kEventCancelable); }
  bool composed() const { return HasFlag(kEventComposed); }
  bool IsTrusted() const { return HasFlag(kEventTrusted); }
  bool DefaultPrevented() const { return HasFlag(kEventCanceled); }
  bool IsInitialized() const { return HasFlag(kEventInitialized); }
  uint32_t passive_mode() const { return passive_mode_; }
  void set_passive_mode(uint32_t mode) { passive_mode_ = mode; }
  uint16_t event_phase() const { return event_phase_; }
  void set_event_phase(uint16_t phase) { event_phase_ = phase; }
  bool IsBeingDispatched() const { return event_phase_ != kEventPhaseNone; }
  EventTarget* target() const { return target_; }
  EventTarget* CurrentTarget() const { return current_target_; }
  // The current target as scripts see it.
  // FIXME: an instance element of a vector-graphics use element answers its corresponding
  // element once those elements exist.
  EventTarget* CurrentTargetForScript() const { return current_target_; }
  Event* underlying_event() const { return underlying_event_; }
  int64_t time_stamp() const { return time_stamp_; }
  // The time stamp as scripts of `context` read it: milliseconds since their window's time
  // origin, coarsened to kScriptClockResolutionSeconds; 0 without a window, for a zero stamp and
  // for one taken before the origin. The largest stamp (a saturated clock) reads as infinity.
  double TimeStampForScript(ExecutionContext* context) const;

 protected:
  // Told when SetTarget stored a new, non-null target.
  virtual void TargetChanged() {}

 private:
  void Construct(const RefString& type, bool bubbles, bool cancelable, bool composed,
                 int64_t time_stamp);

  InternedString type_;
  uint32_t flags_ = 0;
  uint32_t passive_mode_ = kPassiveModeNone;
  uint16_t event_phase_ = kEventPhaseNone;
  EventTarget* current_target_ = nullptr;
  EventTarget* target_ = nullptr;
  Event* underlying_event_ = nullptr;
  EventPath* event_path_ = nullptr;
  int64_t time_stamp_ = 0;
};

// The members of the DOM Standard's EventInit dictionary.
struct EventInit {
  bool bubbles = false;
  bool cancelable = false;
  bool composed = false;
};
// Reads EventInit's members from a script value (undefined and null give the defaults; anything
// else that is no object is a type error naming `dictionary_name`); `object`, when given, gets
// the dictionary so that a derived dictionary can read its own members. False with the error
// recorded.
bool ReadEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, const char* dictionary_name,
                   EventInit* init, BindingErrorState& errors, v8::Local<v8::Object>* object);

// An event target as scripts see it: a window through its global proxy (the object scripts know
// as `window`) while it has its frame (null once the frame has gone), any other target through
// its wrapper (made in `creation_context` when missing); the null value for a null target. Empty
// when no wrapper could be made.
v8::Local<v8::Value> EventTargetToScript(EventTarget* target,
                                         v8::Local<v8::Object> creation_context,
                                         v8::Isolate* isolate);

// The interface template of "Event" for `world`'s class.
v8::Local<v8::FunctionTemplate> EventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

struct MemberEntry;

// The steps every event constructor called from script begins with: the construct-call check,
// at least `required` arguments, and the event's type converted from the first. False with the
// error thrown.
bool BeginEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info, uint32_t required,
                           BindingErrorState& errors, RefString* type);

// Sets `t` up as the event interface `name` under `parent`, constructed by `constructor` with
// `length` as its declared argument count, and defines `accessors` on it; gives the signature
// the interface's other members are defined with.
v8::Local<v8::Signature> SetUpEventInterface(v8::Isolate* isolate, const ScriptWorld& world,
                                             v8::Local<v8::FunctionTemplate> t, const char* name,
                                             v8::Local<v8::FunctionTemplate> parent,
                                             v8::FunctionCallback constructor, int length,
                                             const MemberEntry* accessors, size_t count);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_H_
