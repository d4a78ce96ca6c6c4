#include "engine/dom/events/event_factory.h"

#include <stdint.h>
#include <string.h>

#include "base/check/check.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/custom_event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/page_transition_event.h"
#include "engine/dom/events/wheel_event.h"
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
  PlainRefPointer<ScriptWorld> world;
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate != nullptr && isolate->InContext()) {
    world = PlainRefPointer<ScriptWorld>(
        &ScriptContextState::FromContext(isolate->GetCurrentContext())->world());
  }
  return MakeGarbageCollected<ErrorEvent>(std::move(world));
}

struct EventRow {
  const char* name;  // lower case
  uint16_t feature_id;
  // Null for a class of a higher layer, whose creator is installed (InstallEventCreator).
  Event* (*create)();
};

struct InstalledCreator {
  const char* name;
  EventCreator create;
};

// The creators installed for the rows without their own; few, so a small table.
InstalledCreator g_installed[4] = {};

EventCreator InstalledCreatorFor(const char* name) {
  for (const InstalledCreator& entry : g_installed) {
    if (entry.name != nullptr && strcmp(entry.name, name) == 0) return entry.create;
  }
  return nullptr;
}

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
    {"hashchangeevent", 1172, nullptr},
    {"keyboardevent", kNotCounted, &MakeEmpty<KeyboardEvent>},
    {"messageevent", kNotCounted, &MakeEmpty<MessageEvent>},
    {"mouseevent", kNotCounted, &MakeEmpty<MouseEvent>},
    {"mutationevent", 1173, &MakeEmpty<MutationEvent>},
    {"pagetransitionevent", 1174, &MakeEmpty<PageTransitionEvent>},
    {"progressevent", 1176, &MakeEmpty<ProgressEvent>},
    {"textevent", 1182, nullptr},
    {"touchevent", kNotCounted, &MakeEmpty<TouchEvent>},
    {"transitionevent", 1183, &MakeEmpty<TransitionEvent>},
    {"uievent", kNotCounted, &MakeEmpty<UIEvent>},
    {"wheelevent", 1184, &MakeEmpty<WheelEvent>},
    {"inputevent", 1186, nullptr},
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

EventCreator InstallEventCreator(const char* lower_case_name, EventCreator create) {
  for (InstalledCreator& entry : g_installed) {
    if (entry.name == nullptr || strcmp(entry.name, lower_case_name) == 0) {
      EventCreator previous = entry.name != nullptr ? entry.create : nullptr;
      entry = {lower_case_name, create};
      return previous;
    }
  }
  KILN_CHECK(false, "too many installed event creators");
  return nullptr;
}

void SetTouchEventsEnabled(bool enabled) { g_touch_events_enabled = enabled; }
bool TouchEventsEnabled() { return g_touch_events_enabled; }

Event* CreateEventByInterfaceName(ExecutionContext* context, const RefString& interface_name) {
  for (const EventRow& row : kRows) {
    if (!EqualsIgnoringAsciiCase(interface_name, row.name)) continue;
    // Without touch input the touch event interface is not offered, as the standard asks.
    if (row.create == &MakeEmpty<TouchEvent> && !g_touch_events_enabled) return nullptr;
    Event* (*create)() = row.create != nullptr ? row.create : InstalledCreatorFor(row.name);
    // A class whose layer has not installed its creator is not offered.
    if (create == nullptr) return nullptr;
    if (row.feature_id != kNotCounted) CountFeatureUse(context, row.feature_id);
    return create();
  }
  return nullptr;
}

}  // namespace engine
