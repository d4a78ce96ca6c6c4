// The dispatches the engine makes at a node on its own: the activation event after a click, the
// mouse events of platform input and the input event; and the cheap tests by which
// input handling learns whether a node listens for mouse or touch input.

#include <initializer_list>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/events/ui_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

struct InputTypeNames {
  InternedString mousemove{"mousemove"};
  InternedString mousedown{"mousedown"};
  InternedString mouseup{"mouseup"};
  InternedString mouseover{"mouseover"};
  InternedString mouseout{"mouseout"};
  InternedString touchend{"touchend"};
  InternedString touchcancel{"touchcancel"};
  InternedString input{"input"};
  InternedString mouse{"mouse"};
};

// Built on the first call and never freed, so pointers to its members stay valid for the life of
// the process and no destructor runs at exit.
const InputTypeNames& InputTypes() {
  static const InputTypeNames* names = new InputTypeNames();
  return *names;
}

// A null document gives a null window, so callers can pass document() straight in.
EventTarget* WindowOfDocument(Document* document) {
  return document != nullptr ? DomServices::Current().html->WindowOf(*document) : nullptr;
}

// Takes pointers so that building the list copies no names. Only this node is asked; a caller that
// cares about ancestors has to walk them itself.
bool HasListenersForAny(const Node& node, std::initializer_list<const InternedString*> types) {
  // One flag test settles the answer for a node without event target data, before any lookup by
  // type.
  if (!node.HasFlag(kNodeHasEventTargetData)) return false;
  for (const InternedString* type : types) {
    if (node.HasEventListeners(*type)) return true;
  }
  return false;
}

// Whether `event` is `candidate` or lies on its underlying chain.
bool OnUnderlyingChain(const Event* candidate, const Event* event) {
  // The walk starts at `candidate` itself, so a chain of click under activation matches either
  // event, and a null `event` matches nothing.
  for (const Event* link = candidate; link != nullptr; link = link->underlying_event()) {
    if (link == event) return true;
  }
  return false;
}

}  // namespace

// Builds a bubbling, cancelable event, ties it to `underlying` when there is one, and turns the
// flags left after dispatch into the result. `underlying` may be null, in which case the event
// stays uncomposed unless its constructor says otherwise.
int32_t Node::DispatchDOMActivateEvent(int32_t detail, Event* underlying) {
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.view = WindowOfDocument(document());
  init.detail = detail;
  auto* activation = MakeGarbageCollected<UIEvent>(GetEventTypeNames().dom_activate.string(), init,
                                                   EventTimeNow());
  if (underlying != nullptr && !OnUnderlyingChain(activation, underlying)) {
    activation->SetUnderlyingEvent(underlying);
  }
  // Composed decides whether an event leaves a shadow tree, so the activation has to reach as far
  // as the event that caused it. The flag must be set before dispatch, when the path is settled.
  if (underlying != nullptr && underlying->HasFlag(kEventComposed)) {
    activation->SetFlag(kEventComposed);
  }
  DispatchScopedEvent(activation);
  // Cancellation is tested first: an event that was both canceled and default-handled reports
  // kDispatchCanceledByListener.
  if (activation->HasFlag(kEventCanceled)) return kDispatchCanceledByListener;
  if (activation->HasFlag(kEventDefaultHandled)) return kDispatchCanceledByDefaultHandler;
  return kDispatchNotCanceled;
}

// An inert node answers kDispatchNotCanceled before an event is made, so the caller sees the same
// result as for an event nobody canceled.
DispatchResult Node::DispatchMouseEvent(const PlatformMouseEvent& input, const InternedString& type,
                                        int32_t detail, Node* related_target,
                                        const RefString& region) {
  // A node a modal element made inert takes no pointer input.
  if (IsInertForInteraction(*this)) return kDispatchNotCanceled;
  MouseEvent* mouse = MouseEvent::CreateFromPlatformEvent(
      type.string(), WindowOfDocument(document()), input, detail, region, related_target);
  // Marked ahead of dispatch because listeners can read isTrusted while they run.
  mouse->SetTrusted();
  return DispatchTrustedEvent(mouse);
}

// The event can't be canceled, so there is no outcome to report and the dispatch result is
// dropped.
void Node::DispatchInputEvent() {
  Event* event = Event::CreateWithCurrentTime(InputTypes().input.string(), /*bubbles=*/true,
                                              /*cancelable=*/false);
  DispatchScopedEvent(event);
}

// A disabled form control answers false even when it has listeners for these types.
bool Node::WillRespondToMouseMoveEvents() const {
  if (IsDisabledFormControl()) return false;
  const InputTypeNames& names = InputTypes();
  return HasListenersForAny(*this, {&names.mousemove, &names.mouseover, &names.mouseout});
}

// The order of the tests matters: a disabled control is refused before editability is considered,
// and editable content answers true with no listener at all.
bool Node::WillRespondToMouseClickEvents() const {
  if (IsDisabledFormControl()) return false;
  // Editable content takes clicks: they place the caret.
  if (IsEditableByStyle()) return true;
  const InputTypeNames& names = InputTypes();
  // The activation type counts as well, since a click can be followed by that event and a node may
  // listen for it alone.
  return HasListenersForAny(*this, {&names.mouseup, &names.mousedown, &GetEventTypeNames().click,
                                    &GetEventTypeNames().dom_activate});
}

// Unlike the click test, editability plays no part here: without a touch listener on the node,
// editable content answers false.
bool Node::WillRespondToTouchEvents() const {
  if (IsDisabledFormControl()) return false;
  const InputTypeNames& names = InputTypes();
  return HasListenersForAny(*this, {&GetEventTypeNames().touchstart, &GetEventTypeNames().touchmove,
                                    &names.touchcancel, &names.touchend});
}

}  // namespace engine
