#include "engine/dom/events/event_factory.h"

#include <stdint.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/support/plain_counted.h"
#include "engine/dom/events/custom_event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/page_transition_event.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

// No feature is counted for the row.
constexpr uint16_t kNotCounted = 0;

template <typename EventClass>
Event* MakeEmpty() {
  return MakeGarbageCollected<EventClass>();
}

// The error event records the world of the calling script context (none outside script).
Event* MakeErrorEvent() {
  PlainCountedPtr<ScriptWorld> world;
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate != nullptr && isolate->InContext()) {
    world = PlainCountedPtr<ScriptWorld>(
        &ScriptContextState::FromContext(isolate->GetCurrentContext())->world());
  }
  return MakeGarbageCollected<ErrorEvent>(std::move(world));
}

struct EventRow {
  const char* name;  // lower case
  uint16_t feature_id;
  Event* (*create)();
};

// Tried in order; the first name equal to the request ignoring ASCII case wins.
const EventRow kRows[] = {
    {"animationevent", 1162, &MakeEmpty<AnimationEvent>},
    {"beforeunloadevent", 1166, &MakeEmpty<BeforeUnloadEvent>},
    {"compositionevent", 1168, &MakeEmpty<CompositionEvent>},
    {"customevent", kNotCounted, &MakeEmpty<CustomEvent>},
    {"dragevent", 1169, &MakeEmpty<DragEvent>},
    {"errorevent", 1170, &MakeErrorEvent},
    {"event", kNotCounted, &MakeEmpty<Event>},
    {"focusevent", 1171, &MakeEmpty<FocusEvent>},
    {"hashchangeevent", 1172, &MakeEmpty<HashChangeEvent>},
    {"keyboardevent", kNotCounted, &MakeEmpty<KeyboardEvent>},
    {"messageevent", kNotCounted, &MakeEmpty<MessageEvent>},
    {"mouseevent", kNotCounted, &MakeEmpty<MouseEvent>},
    {"mutationevent", 1173, &MakeEmpty<MutationEvent>},
    {"pagetransitionevent", 1174, &MakeEmpty<PageTransitionEvent>},
    {"progressevent", 1176, &MakeEmpty<ProgressEvent>},
    {"textevent", 1182, &MakeEmpty<TextEvent>},
    {"touchevent", kNotCounted, &MakeEmpty<TouchEvent>},
    {"transitionevent", 1183, &MakeEmpty<TransitionEvent>},
    {"uievent", kNotCounted, &MakeEmpty<UIEvent>},
    {"wheelevent", 1184, &MakeEmpty<WheelEvent>},
    {"inputevent", 1186, &MakeEmpty<InputEvent>},
    {"webkitanimationevent", 1187, &MakeEmpty<AnimationEvent>},
    {"events", kNotCounted, &MakeEmpty<Event>},
    {"htmlevents", kNotCounted, &MakeEmpty<Event>},
    {"keyboardevents", 1228, &MakeEmpty<KeyboardEvent>},
    {"mouseevents", kNotCounted, &MakeEmpty<MouseEvent>},
    {"mutationevents", 1188, &MakeEmpty<MutationEvent>},
    {"svgevents", 1190, &MakeEmpty<Event>},
    {"uievents", kNotCounted, &MakeEmpty<UIEvent>},
    {"webkittransitionevent", 1191, &MakeEmpty<TransitionEvent>},
};

bool g_touch_events_enabled = true;

}  // namespace

void SetTouchEventsEnabled(bool enabled) { g_touch_events_enabled = enabled; }
bool TouchEventsEnabled() { return g_touch_events_enabled; }

Event* CreateEventByInterfaceName(ExecutionContext* context, const RefString& interface_name) {
  for (const EventRow& row : kRows) {
    if (!EqualsIgnoringAsciiCase(interface_name, row.name)) continue;
    // Without touch input the touch event interface is not offered, as the standard asks.
    if (row.create == &MakeEmpty<TouchEvent> && !g_touch_events_enabled) return nullptr;
    if (row.feature_id != kNotCounted) CountFeatureUse(context, row.feature_id);
    return row.create();
  }
  return nullptr;
}

}  // namespace engine
