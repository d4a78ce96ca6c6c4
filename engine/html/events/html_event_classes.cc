/*
 * Start-up wiring for the HTML layer's events: it gives the event factory creator functions for
 * creation by interface name, and gives the content security policy code the function that turns a
 * violation record into an event.
 */
#include "engine/html/events/html_event_classes.h"

#include "engine/dom/events/event_factory.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/events/hash_change_event.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/security_policy_violation_event.h"
#include "engine/html/events/text_event.h"

namespace engine {
namespace {

Event* MakeEmptyTextEvent() { return TextEvent::CreateEmpty(); }
Event* MakeEmptyInputEvent() { return MakeGarbageCollected<InputEvent>(); }

// The event a content security policy fires for one of its refusals.
Event* MakeViolationEvent(const CspViolationRecord& record) {
  // Made at a thread's first refusal and never freed, so later violation events on that thread
  // reuse one interned type text.
  static thread_local const InternedString* const type =
      new InternedString("securitypolicyviolation");
  return SecurityPolicyViolationEvent::Construct(type->string(), record);
}

}  // namespace

void InstallHtmlEventClasses() {
  (void)InstallEventCreator("textevent", &MakeEmptyTextEvent);
  (void)InstallEventCreator("inputevent", &MakeEmptyInputEvent);
  InstallHashChangeEventCreator();
  SetCspViolationEventMaker(&MakeViolationEvent);
}

}  // namespace engine
