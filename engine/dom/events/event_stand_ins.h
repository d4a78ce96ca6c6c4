// The event classes that event creation by interface name makes before their own interfaces are
// built: each is the bare Event record with the name of its interface, made empty.
//
//   engine::Event* event = engine::MakeGarbageCollected<engine::TouchEvent>();
//   event->InterfaceName();   // "TouchEvent"
//
// Stand-ins, each replaced by its own class with its fields and script interface: the document
// event BeforeUnloadEvent by the window object and the loaders (HashChangeEvent is the HTML
// layer's, engine/html/events/hash_change_event.h). AnimationEvent, TransitionEvent,
// MutationEvent, MessageEvent, PageTransitionEvent, UIEvent, FocusEvent, MouseEvent, DragEvent,
// KeyboardEvent, ProgressEvent, TouchEvent, PointerEvent and WheelEvent have headers of their own;
// InputEvent and TextEvent are the HTML layer's (engine/html/events/). ErrorEvent keeps what its
// creation must record (the calling script world, the error's message and source position); the
// thrown value travels on its wrapper (error_event_creation.h), and its script interface (message,
// filename, lineno, colno, error and the constructor) is in error_event_creation.cc. Objects live
// on the collected heap of their thread.

#ifndef ENGINE_DOM_EVENTS_EVENT_STAND_INS_H_
#define ENGINE_DOM_EVENTS_EVENT_STAND_INS_H_

#include <stdint.h>

#include <memory>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/animation_event.h"
#include "engine/dom/events/composition_event.h"
#include "engine/dom/events/drag_event.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/focus_event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/mutation_event.h"
#include "engine/dom/events/progress_event.h"
#include "engine/dom/events/touch_event.h"
#include "engine/dom/events/transition_event.h"
#include "engine/dom/events/ui_event.h"

namespace engine {

template <const char* kInterfaceName>
class EventStandIn final : public Event {
 public:
  const char* InterfaceName() const override { return kInterfaceName; }
};

inline constexpr char kBeforeUnloadEventName[] = "BeforeUnloadEvent";

using BeforeUnloadEvent = EventStandIn<kBeforeUnloadEventName>;

class ErrorEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Where the error arose; all zero and empty until an error fills it.
  struct SourcePosition {
    RefString file_name;
    uint32_t line = 0;
    uint32_t column = 0;
  };

  // Records `world` (the calling context's, or null outside script).
  explicit ErrorEvent(PlainRefPointer<ScriptWorld> world)
      : world_(std::move(world)), position_(std::make_unique<SourcePosition>()) {}
  // The event of one error: its message and where it arose, recording `world`.
  ErrorEvent(PlainRefPointer<ScriptWorld> world, const RefString& message,
             const SourcePosition& position)
      : world_(std::move(world)),
        position_(std::make_unique<SourcePosition>(position)),
        message_(message) {}

  // The event a script makes from a type and an init record: `message` and `position` from its
  // members, recording the script's `world`.
  ErrorEvent(PlainRefPointer<ScriptWorld> world, const RefString& type, const EventInit& init,
             int64_t time_stamp, const RefString& message, const SourcePosition& position)
      : Event(type, init.bubbles, init.cancelable, init.composed, time_stamp),
        world_(std::move(world)),
        position_(std::make_unique<SourcePosition>(position)),
        message_(message) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "ErrorEvent"; }
  ScriptWorld* world() const { return world_.get(); }
  const SourcePosition& position() const { return *position_; }
  // The error's own message (null or empty: none; its report then says only that it was
  // uncaught).
  const RefString& message() const { return message_; }
  void set_message(const RefString& message) { message_ = message; }

 private:
  PlainRefPointer<ScriptWorld> world_;
  std::unique_ptr<SourcePosition> position_;
  RefString message_;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_STAND_INS_H_
