// Event creation by interface name: the lookup behind a document's createEvent, from the name a
// script gives (compared ignoring ASCII case) to a new empty event of the matching class, counting
// the use of most names as a feature of the calling execution context.
//
//   engine::Event* event = engine::CreateEventByInterfaceName(document, name);
//   if (event == nullptr) ...        // not a supported interface: the caller reports it
//
// The names are the standard createEvent table's, further event interfaces of this engine and
// legacy aliases; an alias makes the class of the name it stands for. An unlisted name gives null
// and counts nothing. Runs on the thread of the engine heap (and of the calling script context,
// whose world an ErrorEvent records).

#ifndef ENGINE_DOM_EVENTS_EVENT_FACTORY_H_
#define ENGINE_DOM_EVENTS_EVENT_FACTORY_H_

#include "engine/dom/events/event.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;

// A new empty event of the class named by `interface_name`, or null (also for the touch event
// interface while touch events are switched off).
Event* CreateEventByInterfaceName(ExecutionContext* context, const RefString& interface_name);

using EventCreator = Event* (*)();
// Installs the creator of the empty event of a class defined above this layer (the text and input
// events of the HTML layer) under its lower-case interface name, at start-up; until then the name
// makes no event. Installing a name again replaces its creator; the previous one (null for none)
// is returned, and null uninstalls.
EventCreator InstallEventCreator(const char* lower_case_name, EventCreator create);

// The process-wide switch of touch events (on unless switched off, at start-up or by tests).
void SetTouchEventsEnabled(bool enabled);
bool TouchEventsEnabled();

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_FACTORY_H_
