// RecordingCspPolicy: a policy for the directive objects' tests, standing in for the document's
// content security policy object (which comes with the policy's own work): it holds a self
// origin, records every parse report as a line of text, and keeps the console messages,
// violation reports and feature counts the checks make.
//
//   RecordingCspPolicy* policy = RecordingCspPolicy::Create("https://a.example");
//   CspSourceList* list = CspSourceList::Create(Text("script-src"), Text("'self' x!"), policy);
//   policy->reports;   // {"invalid source script-src: x!"}
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_CSP_TEST_RECORDING_CSP_POLICY_H_
#define ENGINE_HTML_CSP_TEST_RECORDING_CSP_POLICY_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_policy_hooks.h"
#include "engine/html/csp/csp_source.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Reports reach a test by two routes. Hooks that pass loose names and values are flattened to one
// text line and go through Record into `reports`. Hooks that pass a feature number, a console
// message, a violation or a blocked script append to a vector of their own. Nothing here clears
// these vectors, so entries pile up in call order until the test empties them itself.
class RecordingCspPolicy : public CspPolicyHooks {
  KILN_GC_MIXIN(RecordingCspPolicy)

 public:
  // A policy protecting `origin` (a URL's text; empty for none yet).
  static RecordingCspPolicy* Create(const std::string& origin) {
    RecordingCspPolicy* policy = MakeGarbageCollected<RecordingCspPolicy>();
    // With an empty origin SetupSelf is not run, so SelfSource() stays null until a test calls
    // SetupSelf itself.
    if (!origin.empty()) policy->SetupSelf(runtime_base::ParsedUrl(origin));
    return policy;
  }

  // The self source lives on the collected heap and is held by a plain pointer, so this trace is
  // what keeps it alive for as long as the policy.
  void Trace(runtime_base::GcTracer* tracer) const { TraceGcElement(tracer, self_source_); }

  void SetupSelf(const runtime_base::ParsedUrl& url) {
    MakeRefString(&self_scheme_, url.scheme().c_str());
    RefString host;
    MakeRefString(&host, url.host().c_str());
    self_source_ = AllocateCspSource();
    self_source_->Fill(this, self_scheme_, host, CspUrlPort(url), RefString(), 0, 0);
  }

  const RefString& SelfScheme() const override { return self_scheme_; }
  CspSource* SelfSource() const override { return self_source_; }
  void ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                         const RefString& source) override {
    Record("directive as source " + RefStringToUtf8(directive_name) + ": " +
           RefStringToUtf8(source));
  }
  void ReportInvalidSourceExpression(const RefString& directive_name,
                                     const RefString& source) override {
    Record("invalid source " + RefStringToUtf8(directive_name) + ": " + RefStringToUtf8(source));
  }
  void ReportInvalidPathCharacter(const RefString& directive_name, const RefString& path,
                                  char16_t character) override {
    // What follows "at" is the offending character itself, not its position: path "/a?b" with '?'
    // under img-src gives "invalid path character img-src: /a?b at ?".
    Record("invalid path character " + RefStringToUtf8(directive_name) + ": " +
           RefStringToUtf8(path) + " at " + static_cast<char>(character));
  }
  void ReportInvalidMediaType(const RefString& entry) override {
    // A null entry gets its own wording, which keeps it apart from an empty one; that gives the
    // prefix with nothing after it.
    Record(entry.IsNull() ? std::string("invalid media type (none)")
                          : "invalid media type " + RefStringToUtf8(entry));
  }
  // Repeated uses are kept, so a test can check how often a feature was counted as well as whether
  // it was.
  void CountFeatureUse(uint16_t feature) override { features.push_back(feature); }

  void ReportUnsupportedDirective(const RefString& text) override {
    Record("unsupported directive " + RefStringToUtf8(text));
  }
  void ReportInvalidDirectiveValue(const RefString& name, const RefString& value) override {
    Record("invalid value " + RefStringToUtf8(name) + ": " + RefStringToUtf8(value));
  }
  void ReportDuplicateDirective(const RefString& name) override {
    Record("duplicate " + RefStringToUtf8(name));
  }
  void ReportInvalidInMeta(const RefString& name) override {
    Record("invalid in meta " + RefStringToUtf8(name));
  }
  void ReportInvalidInReportOnly(const RefString& name) override {
    Record("invalid in report-only " + RefStringToUtf8(name));
  }
  void ReportValueIgnored(const RefString& name, const RefString& value) override {
    Record("value ignored " + RefStringToUtf8(name) + ": " + RefStringToUtf8(value));
  }
  void ReportMissingReportUri(const RefString& policy_text) override {
    Record("missing report-uri: " + RefStringToUtf8(policy_text));
  }
  // Plain log text lands in `reports` with the level as its enum number, while AddConsoleMessage
  // below fills `console`; a test has to look in the list that matches the call.
  void LogToConsole(const std::string& text, ConsoleLevel level) override {
    Record("console " + std::to_string(static_cast<int32_t>(level)) + ": " + text);
  }
  void AddConsoleMessage(ConsoleMessage message) override { console.push_back(std::move(message)); }
  // Stores a copy, so the caller's report may go away after the call.
  void ReportViolation(const CspViolationReport& report) override { violations.push_back(report); }
  void DidBlockScriptExecution(const RefString& directive_text) override {
    blocked_scripts.push_back(RefStringToUtf8(directive_text));
  }
  // Kept apart from `features`, so a deprecation does not show up as a plain feature count.
  void CountDeprecation(uint16_t feature) override { deprecations.push_back(feature); }
  runtime_base::ParsedUrl FallbackUrl() const override { return fallback_url; }
  bool RequestIntegrityDirectiveEnabled() const override { return request_integrity_enabled; }
  bool TreatAsPublicAddressEnabled() const override { return treat_as_public_address_enabled; }

  std::vector<std::string> reports;
  std::vector<uint16_t> features;
  std::vector<uint16_t> deprecations;
  std::vector<ConsoleMessage> console;
  std::vector<CspViolationReport> violations;
  std::vector<std::string> blocked_scripts;
  runtime_base::ParsedUrl fallback_url;
  // Both switches start on; a test that wants the directive off sets the field before the code
  // that asks for it runs.
  bool request_integrity_enabled = true;
  bool treat_as_public_address_enabled = true;

 private:
  void Record(std::string line) { reports.push_back(std::move(line)); }

  RefString self_scheme_;
  CspSource* self_source_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_TEST_RECORDING_CSP_POLICY_H_
