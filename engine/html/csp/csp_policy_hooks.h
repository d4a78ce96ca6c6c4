// CspPolicyHooks: what the directive objects of a content security policy (source expressions,
// source lists, media-type lists, directive lists) ask of the policy that owns them: the
// protected resource's own scheme and source, the console reports of what did not parse, the
// violation reports of what a check refused, feature counting, and the policy-wide effects a
// directive list writes (hash masks, sandbox flags, insecure-request handling).
//
//   class Policy : public Base, public engine::CspPolicyHooks {
//     KILN_GC_MIXIN(Policy)
//     ...
//   };
//   CspSourceList* list = CspSourceList::Create(name, value, policy);   // reports go to `policy`
//
// This is the contract the document's policy object implements; it comes with the policy itself,
// and until then tests give the lists a recording policy of their own. Every directive object
// keeps its policy alive (it traces it). Main thread only, like the documents the policies protect.

#ifndef ENGINE_HTML_CSP_CSP_POLICY_HOOKS_H_
#define ENGINE_HTML_CSP_CSP_POLICY_HOOKS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dom/names/console_message.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// The level of a policy's console message, in the console's own numbering.
enum class ConsoleLevel : int32_t {
  kVerbose = kConsoleLevelVerbose,
  kInfo = kConsoleLevelInfo,
  kWarning = kConsoleLevelWarning,
  kError = kConsoleLevelError,
};

class CspSource;
class Element;

// Insecure-request bits of a policy.
inline constexpr uint8_t kCspUpgradeInsecureRequestsBit = 1;
inline constexpr uint8_t kCspBlockAllMixedContentBit = 2;

// What the directive lists of a policy write into it: OR-ed in as lists are parsed.
struct CspPolicyEffects {
  uint8_t script_hash_algorithms_used = 0;
  uint8_t style_hash_algorithms_used = 0;
  int32_t sandbox_flags = 0;
  uint8_t treat_as_public_address = 0;
  uint8_t insecure_request_policy = 0;
};

// Violation kinds of a report.
inline constexpr int32_t kCspInlineViolation = 0;
inline constexpr int32_t kCspEvalViolation = 1;
inline constexpr int32_t kCspUrlViolation = 2;

// A frame as a frame-ancestors check walks it: its parent, and its security origin's text.
class CspFrameAncestry {
 public:
  // The parent frame, null for the root of the frame tree.
  virtual const CspFrameAncestry* ParentFrame() const = 0;
  // The serialised security origin of the frame ("https://a.example").
  virtual std::string SecurityOriginText() const = 0;

 protected:
  ~CspFrameAncestry() = default;
};

// One refusal as the policy reports it to the list's endpoints.
struct CspViolationReport {
  RefString directive_text;
  int32_t effective_type = 0;
  // The console text without any report-only prefix.
  std::string message;
  std::string blocked_url;
  std::vector<std::string> endpoints;
  RefString header;
  int32_t header_type = 0;
  int32_t violation_type = kCspUrlViolation;
  // Where the refused content was (inline violations; empty URL and line 0 otherwise); the line
  // is one-based.
  std::string source_url;
  int32_t source_line = 0;
  const CspFrameAncestry* frame = nullptr;
  int32_t redirect_status = 1;
  Element* element = nullptr;
  std::string sample;
};

// Feature counted when a wildcard host source is asked about the very host it names.
inline constexpr uint16_t kCspWildcardHostMatchedItselfFeature = 959;

class CspPolicyHooks : public GcMixin {
 public:
  // The scheme of the protected resource's origin, lower case; empty before it is known.
  virtual const RefString& SelfScheme() const = 0;
  // The source that 'self' stands for (the protected resource's scheme, host and port), or null
  // before it is known.
  virtual CspSource* SelfSource() const = 0;

  // Console warnings (security source) about a list's value.
  // A source expression that names a directive (a semicolon was probably left out).
  virtual void ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                                 const RefString& source) = 0;
  // A token that is no source expression; it is skipped.
  virtual void ReportInvalidSourceExpression(const RefString& directive_name,
                                             const RefString& source) = 0;
  // A path holding `character` ('?' or '#'): what follows it is ignored.
  virtual void ReportInvalidPathCharacter(const RefString& directive_name, const RefString& path,
                                          char16_t character) = 0;
  // A malformed media-type entry, or (null `entry`) an empty media-type list.
  virtual void ReportInvalidMediaType(const RefString& entry) = 0;

  // Counts a feature for the page of the document the policy protects; nothing when the policy
  // protects no document with a frame and a page.
  virtual void CountFeatureUse(uint16_t feature) = 0;

  // What a directive list reports while it parses: each one console message (an error).
  // A directive name not known, or a directive text that does not parse.
  virtual void ReportUnsupportedDirective(const RefString& text) = 0;
  virtual void ReportInvalidDirectiveValue(const RefString& name, const RefString& value) = 0;
  // A second directive of a type the list already has: the first one stays.
  virtual void ReportDuplicateDirective(const RefString& name) = 0;
  // A directive that a policy delivered by a meta element may not hold.
  virtual void ReportInvalidInMeta(const RefString& name) = 0;
  // A directive that a report-only policy may not hold.
  virtual void ReportInvalidInReportOnly(const RefString& name) = 0;
  // The value of a directive that takes none.
  virtual void ReportValueIgnored(const RefString& name, const RefString& value) = 0;
  // A report-only policy with nowhere to send its reports.
  virtual void ReportMissingReportUri(const RefString& policy_text) = 0;
  // Any other message about the policy (security source).
  virtual void LogToConsole(const std::string& text, ConsoleLevel level) = 0;

  // Reporting what a check refused.
  // A console message of a refusal: to the protected context's console, or kept until the policy
  // is bound to one.
  virtual void AddConsoleMessage(ConsoleMessage message) = 0;
  // The same for a refusal of framing: to `frame`'s console (null: as AddConsoleMessage).
  virtual void LogToFrameConsole(ConsoleMessage message, const CspFrameAncestry* frame) {
    (void)frame;
    AddConsoleMessage(std::move(message));
  }
  // Sends the report of a refusal to its endpoints (and tells the protected context of it).
  virtual void ReportViolation(const CspViolationReport& report) = 0;
  // Script execution was refused (eval or an inline script) by `directive_text`.
  virtual void DidBlockScriptExecution(const RefString& directive_text) { (void)directive_text; }
  // Counts a deprecation for the protected context.
  virtual void CountDeprecation(uint16_t feature) { CountFeatureUse(feature); }
  // The URL a check takes when it is given an empty one: the protected context's own.
  virtual runtime_base::ParsedUrl FallbackUrl() const { return runtime_base::ParsedUrl(); }

  // The switches of directives still behind a runtime feature.
  virtual bool RequestIntegrityDirectiveEnabled() const { return false; }
  virtual bool TreatAsPublicAddressEnabled() const { return false; }

  // What the lists wrote into the policy.
  CspPolicyEffects& effects() { return effects_; }
  const CspPolicyEffects& effects() const { return effects_; }

  // Whether the self scheme is `scheme`, ASCII letters compared without case.
  bool SelfSchemeIs(std::string_view scheme) const {
    return EqualsIgnoringAsciiCase(SelfScheme(), scheme);
  }

 protected:
  ~CspPolicyHooks() = default;

 private:
  CspPolicyEffects effects_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_POLICY_HOOKS_H_
