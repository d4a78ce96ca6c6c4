#include "engine/html/events/html_event_classes.h"

#include "engine/dom/events/event_factory.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/text_event.h"

namespace engine {
namespace {

Event* MakeEmptyTextEvent() { return TextEvent::CreateEmpty(); }
Event* MakeEmptyInputEvent() { return MakeGarbageCollected<InputEvent>(); }

}  // namespace

void InstallHtmlEventClasses() {
  (void)InstallEventCreator("textevent", &MakeEmptyTextEvent);
  (void)InstallEventCreator("inputevent", &MakeEmptyInputEvent);
}

}  // namespace engine
