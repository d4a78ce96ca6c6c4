// SecurityPolicyViolationEvent: the record of one content security policy refusal as its document
// sees it: where it happened (document, referrer, source file, line and column), what was blocked,
// which directive of which policy refused it, whether that policy is enforced or only reports,
// a sample of the refused content and the document's HTTP status. Script interface
// "SecurityPolicyViolationEvent", constructible from {documentURI, ..., statusCode}.
//
//   SecurityPolicyViolationEventInit init;
//   init.has_line_number = true; init.line_number = 3;
//   auto* event = engine::SecurityPolicyViolationEvent::Construct(type, init);
//   event->Disposition();   // "enforce" unless the init said "report"
//
// Every such event bubbles, is composed and not cancelable, whatever the init's own event flags
// say. A document's content security policy fires one for each refusal, from a task.
// Collected heap; main thread only.

#ifndef ENGINE_HTML_EVENTS_SECURITY_POLICY_VIOLATION_EVENT_H_
#define ENGINE_HTML_EVENTS_SECURITY_POLICY_VIOLATION_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/event.h"
#include "engine/html/csp/content_security_policy.h"

namespace engine {

// Dispositions.
inline constexpr int32_t kViolationReport = 0;
inline constexpr int32_t kViolationEnforce = 1;

// The init dictionary as the bindings hand it over is the policy's violation record: each text
// null when absent, each number with its presence flag.
using SecurityPolicyViolationEventInit = CspViolationRecord;

class SecurityPolicyViolationEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static SecurityPolicyViolationEvent* Construct(const RefString& type,
                                                 const SecurityPolicyViolationEventInit& init);
  explicit SecurityPolicyViolationEvent(const RefString& type);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "SecurityPolicyViolationEvent"; }

  // "enforce" for disposition 1, else "report"; shared texts.
  const RefString& Disposition() const;

  const RefString& document_uri() const { return document_uri_; }
  const RefString& referrer() const { return referrer_; }
  const RefString& blocked_uri() const { return blocked_uri_; }
  const RefString& violated_directive() const { return violated_directive_; }
  const RefString& effective_directive() const { return effective_directive_; }
  const RefString& original_policy() const { return original_policy_; }
  int32_t disposition() const { return disposition_; }
  const RefString& source_file() const { return source_file_; }
  const RefString& sample() const { return sample_; }
  int32_t line_number() const { return line_number_; }
  int32_t column_number() const { return column_number_; }
  int32_t status_code() const { return status_code_; }

 private:
  RefString document_uri_;
  RefString referrer_;
  RefString blocked_uri_;
  RefString violated_directive_;
  RefString effective_directive_;
  RefString original_policy_;
  int32_t disposition_ = kViolationEnforce;
  RefString source_file_;
  RefString sample_;
  int32_t line_number_ = 0;
  int32_t column_number_ = 0;
  int32_t status_code_ = 0;
};

v8::Local<v8::FunctionTemplate> SecurityPolicyViolationEventTemplate(v8::Isolate* isolate,
                                                                     const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_SECURITY_POLICY_VIOLATION_EVENT_H_
