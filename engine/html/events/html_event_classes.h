// The HTML layer's part of event creation by interface name: installs the creators of the text and
// input events with the event factory of the node tree (engine/dom/events/event_factory.h).
//
//   engine::InstallHtmlEventClasses();   // at start-up; document.createEvent("InputEvent") works
//
// Calling it again changes nothing. Main thread, at start-up.

#ifndef ENGINE_HTML_EVENTS_HTML_EVENT_CLASSES_H_
#define ENGINE_HTML_EVENTS_HTML_EVENT_CLASSES_H_

namespace engine {

void InstallHtmlEventClasses();

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_HTML_EVENT_CLASSES_H_
