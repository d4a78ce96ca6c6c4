#include "engine/html/events/html_event_classes.h"

#include "engine/dom/events/event_factory.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/security_policy_violation_event.h"
#include "engine/html/events/text_event.h"

namespace engine {
namespace {

Event* MakeEmptyTextEvent() { return TextEvent::CreateEmpty(); }
Event* MakeEmptyInputEvent() { return MakeGarbageCollected<InputEvent>(); }

// The event a content security policy fires for one of its refusals.
Event* MakeViolationEvent(const CspViolationRecord& record) {
  SecurityPolicyViolationEventInit init;
  init.blocked_uri = record.blocked_uri;
  init.has_column_number = record.has_column_number;
  init.column_number = record.column_number;
  init.disposition = record.disposition;
  init.document_uri = record.document_uri;
  init.effective_directive = record.effective_directive;
  init.has_line_number = record.has_line_number;
  init.line_number = record.line_number;
  init.original_policy = record.original_policy;
  init.referrer = record.referrer;
  init.sample = record.sample;
  init.source_file = record.source_file;
  init.has_status_code = record.has_status_code;
  init.status_code = record.status_code;
  init.violated_directive = record.violated_directive;
  static thread_local const InternedString* const type =
      new InternedString("securitypolicyviolation");
  return SecurityPolicyViolationEvent::Construct(type->string(), init);
}

}  // namespace

void InstallHtmlEventClasses() {
  (void)InstallEventCreator("textevent", &MakeEmptyTextEvent);
  (void)InstallEventCreator("inputevent", &MakeEmptyInputEvent);
  SetCspViolationEventMaker(&MakeViolationEvent);
}

}  // namespace engine
