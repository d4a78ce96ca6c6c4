// EventTarget: the base of everything events are dispatched at (nodes, windows and the engine's
// other targets): registering and removing listeners with the DOM Standard's options and the
// passive default, running the listeners of one target for an event's current phase, and the
// dispatch entries of engine code and of scripts' dispatchEvent.
//
//   target->AddListenerWithOptions(type, listener, /*capture=*/false);
//   engine::DispatchResult result = target->DispatchTrustedEvent(event);
//   if (result == engine::kDispatchCanceledByListener) ...     // preventDefault ran
//
// Where a target keeps its EventListenerStore is its class's choice (nodes: a process-wide map,
// node_event_target.cc; other targets: EventTargetWithStore). Dispatching at a node runs the
// event along its path (event_dispatcher.h); every other target runs only its own listeners, at
// phase 2 (DispatchAtTarget).
//
// Listeners may add and remove listeners, clear the store and dispatch further events while a
// firing runs: a listener added during a firing does not run in it, one removed before it is
// reached does not run, and none is skipped or run twice. A once listener is removed before it
// runs. After the listener that stops immediate propagation no further listener is touched.
//
// Types are interned event type names. Everything here runs on the target's thread (the main
// thread for nodes).

#ifndef ENGINE_DOM_EVENTS_EVENT_TARGET_H_
#define ENGINE_DOM_EVENTS_EVENT_TARGET_H_

#include <stdint.h>

#include <string>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Event;
class InputDeviceCapabilitiesPair;
class ScriptWorld;
class ExecutionContext;
class Node;

// What a dispatch reports.
enum DispatchResult : int32_t {
  kDispatchNotCanceled = 0,
  // A listener prevented the default.
  kDispatchCanceledByListener = 1,
  // A default handler handled the event.
  kDispatchCanceledByDefaultHandler = 2,
};

// Each run of a listener made passive by the forced document-level rule records 1 here when it
// tried to cancel the event (which passive listeners cannot), else 0.
inline constexpr char kForcedPassiveListenerCancelHistogram[] =
    "Kiln.Event.ForcedPassiveListenerCancel";

// The result the event's flags give now.
DispatchResult DispatchResultOf(const Event& event);
// Whether listeners of `type` can hold up scrolling (touchstart, touchmove, wheel, mousewheel).
bool IsScrollBlockingType(const InternedString& type);
// The console text of a listener that held up `event` for `seconds`.
std::string SlowListenerMessage(const Event& event, double seconds);

// The third argument of addEventListener: absent, a capture boolean or an options dictionary.
struct AddEventListenerOptionsOrBoolean {
  enum Kind : int32_t { kAbsent, kBoolean, kDictionary };
  Kind kind = kAbsent;
  bool capture = false;
  AddEventListenerOptions dictionary;
};

class EventTarget : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The name of the target's interface.
  virtual const char* InterfaceName() const { return "EventTarget"; }
  // The execution context the target belongs to, or null (then no listener runs).
  virtual ExecutionContext* GetExecutionContext() const { return nullptr; }
  // The node this target is, or null.
  virtual Node* ToNode() { return nullptr; }
  const Node* ToNode() const { return const_cast<EventTarget*>(this)->ToNode(); }
  // Whether the target is a window.
  virtual bool IsWindow() const { return false; }
  // A window's input-capabilities record (null for other targets).
  virtual InputDeviceCapabilitiesPair* GetInputCapabilities() { return nullptr; }
  // Adds with options the passive default was applied to; false for a null listener or a
  // listener registered already (then neither hook nor barrier runs).
  [[nodiscard]] virtual bool AddEventListenerInternal(const InternedString& type,
                                                      EventListener* listener,
                                                      const AddEventListenerOptions& options);
  // Removes the registration of (listener, options.capture); false when there is none.
  [[nodiscard]] virtual bool RemoveEventListenerInternal(const InternedString& type,
                                                         EventListener* listener,
                                                         const AddEventListenerOptions& options);
  // Told after a registration was added or removed.
  virtual void AddedEventListener(const InternedString& type, const RegisteredListener& entry) {}
  virtual void RemovedEventListener(const InternedString& type, const RegisteredListener& entry) {}
  // Told when a script listener or handler called for an event aimed at this target threw (or
  // was stopped by the engine). Targets that must undo work of the event's firing take it; the
  // others ignore it.
  virtual void ListenerThrewException() {}
  // Dispatches `event` at the target: here DispatchAtTarget; nodes run the event path.
  virtual DispatchResult DispatchEventInternal(Event* event) { return DispatchAtTarget(event); }
  // The target's store, or null when it never had one; EnsureListenerStore makes it.
  virtual EventListenerStore* GetListenerStore() const = 0;
  virtual EventListenerStore* EnsureListenerStore() = 0;

  // Registration. The capture form adds with once false and no passive given; the union form
  // takes what a script passed. Each applies the passive default first.
  bool AddListenerWithOptions(const InternedString& type, EventListener* listener, bool capture);
  bool AddListenerWithUnion(const InternedString& type, EventListener* listener,
                            const AddEventListenerOptionsOrBoolean& options);
  bool RemoveEventListener(const InternedString& type, EventListener* listener, bool capture);
  // The event-handler attribute listener of `type` in the current world, or null.
  EventListener* FindAttributeListener(const InternedString& type) const;
  // Replaces that listener in its place among the type's listeners, or adds it at the end when
  // there is none; null only removes it. False when nothing was added or replaced.
  bool SetAttributeListener(const InternedString& type, EventListener* listener);
  // Drops every registration; firings in progress run no further listener.
  void RemoveAllListeners();
  // The types with listeners, in store order.
  BufferVector<RefString> EventTypes() const;
  bool HasEventListeners(const InternedString& type) const;
  bool HasEventListeners() const;

  // Dispatch. The script form reports code 9 (InvalidStateError) for an uninitialised event or
  // one being dispatched, and answers whether no listener canceled it; the trusted form marks the
  // event trusted first.
  bool DispatchEventForScript(Event* event, BindingErrorState* errors);
  DispatchResult DispatchTrustedEvent(Event* event);
  // Runs the target's listeners at phase 2, the event targeted here.
  DispatchResult DispatchAtTarget(Event* event);
  // Runs the listeners of the event's type for its current phase; an event type of the legacy
  // pairs (animationend and webkitAnimationEnd and the like) whose own type has no listener runs
  // the legacy type's listeners, which see the legacy type.
  DispatchResult FireListeners(Event* event);

 private:
  // One firing over `listeners`; true when a listener ran.
  bool InvokeListenerVector(Event* event, EventListenerStore* store, ListenerVector* listeners);
};

// A target that keeps its store itself.
class EventTargetWithStore : public EventTarget {
 public:
  EventListenerStore* GetListenerStore() const override { return store_; }
  EventListenerStore* EnsureListenerStore() override;
  void Trace(GcTracer* tracer) const override;

 private:
  EventListenerStore* store_ = nullptr;
};

// Applies the passive default of `target` for `type` to `options`: outside the scroll-blocking
// types (touchstart, touchmove, wheel, mousewheel) a missing passive is false; for them the
// forced document-level rule, then the passive-listener setting (0 false, 1 a missing passive is
// true, 2 always true) decide, and a listener left blocking is reported as a violation.
void ApplyPassiveListenerDefault(EventTarget* target, const InternedString& type,
                                 AddEventListenerOptions* options);

// The interface template of "EventTarget" for `world`'s class (event_target_bindings.cc).
v8::Local<v8::FunctionTemplate> EventTargetTemplate(v8::Isolate* isolate, const ScriptWorld& world);

// Counts feature `feature_id` for the document behind the target's execution context.
void CountEventTargetFeature(const EventTarget* target, uint16_t feature_id);

// Features counted when a listener of a watched type is added to `target`: the three legacy
// mutation types (subtree modified, node inserted, node removed) and the ten pointer event types
// each count one feature; other types count nothing.
inline constexpr uint16_t kSubtreeModifiedListenerFeature = 1502;
inline constexpr uint16_t kNodeInsertedListenerFeature = 1700;
inline constexpr uint16_t kPointerListenerFeature = 1347;
inline constexpr uint16_t kNodeRemovedListenerFeature = 1468;
void CountListenerTypeFeature(const EventTarget* target, const InternedString& type);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_TARGET_H_
