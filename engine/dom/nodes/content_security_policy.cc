/*
 * Answers whether a document may run or apply something by combining two sources: the parsed
 * records in policies_ and the delivered policies behind delivered_. A record refuses only through
 * its governing directive, and a missing directive or a null delivered_ refuses nothing. Checks
 * that report must consult both sources even once one has refused, so that no refusal goes
 * unreported. Refusals by records of inline scripts and styles are appended to violations_.
 */
#include "engine/dom/nodes/content_security_policy.h"

#include <algorithm>

namespace engine {

// The first directive present wins outright and the two are never merged: a script directive that
// allows evaluation hides a default one that refuses it. The pointer refers into this policy, so
// it must not be kept across changes to the policy or to the list holding it.
const ScriptDirective* SecurityPolicy::ScriptGoverningDirective() const {
  if (script_directive) return &*script_directive;
  if (default_directive) return &*default_directive;
  return nullptr;
}

// The script directive is no fallback here; a policy with only that one leaves styles ungoverned.
const ScriptDirective* SecurityPolicy::StyleGoverningDirective() const {
  if (style_directive) return &*style_directive;
  if (default_directive) return &*default_directive;
  return nullptr;
}

namespace {

// Stopping at the first refusal loses nothing, since evaluation refusals by records are not
// logged. An empty list allows.
bool RecordsAllowEval(const std::vector<SecurityPolicy>& policies) {
  for (const SecurityPolicy& policy : policies) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive != nullptr && !directive->allows_eval) return false;
  }
  return true;
}

}  // namespace

bool DocumentPolicies::AllowsEval() const {
  if (!RecordsAllowEval(policies_)) return false;
  return delivered_ == nullptr || delivered_->AllowsEvalSilently();
}

// Unlike AllowsEval, this does not return when a record refuses, because the delivered policies
// still have to report the attempt.
bool DocumentPolicies::AllowsEvalAndReport(const std::string& console_prefix,
                                                int32_t exception_status) {
  bool allowed = RecordsAllowEval(policies_);
  // Every delivered policy is asked, so each refusing one reports.
  if (delivered_ != nullptr && !delivered_->AllowEval(console_prefix, exception_status)) {
    allowed = false;
  }
  return allowed;
}

// Records come before delivered policies. The first refusing record's message is returned even if
// it is empty, without looking further.
std::string DocumentPolicies::EvalRefusalMessage() const {
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive != nullptr && !directive->allows_eval) return policy.eval_refusal_message;
  }
  return delivered_ != nullptr ? delivered_->EvalDisabledMessage() : std::string();
}

bool DocumentPolicies::AllowsScriptFromUrl(const std::string& url, const std::string& nonce,
                                                bool parser_inserted) {
  return delivered_ == nullptr || delivered_->AllowScriptFromUrl(url, nonce, parser_inserted);
}

bool DocumentPolicies::CheckObjectFromSource(const std::string& url) {
  return delivered_ == nullptr || delivered_->AllowObjectFromSource(url);
}

// The records have no report-only form, so only the delivered policies can answer true.
bool DocumentPolicies::ReportsEval() const {
  return delivered_ != nullptr && delivered_->ReportsEval();
}

bool DocumentPolicies::CheckConnectToSource(const std::string& url) {
  return delivered_ == nullptr || delivered_->AllowConnectToSource(url);
}

bool DocumentPolicies::CheckPluginTypeForDocument(const std::string& url,
                                                  const std::string& mime_type,
                                                  const std::string& declared_type) {
  return delivered_ == nullptr ||
         delivered_->AllowPluginTypeForDocument(url, mime_type, declared_type);
}

// Each refusing record adds its own violation, so two refusing records leave two entries for one
// script. The directive's nonces are not consulted, as the caller passes none.
bool DocumentPolicies::AllowsInlineScript(const std::string& document_url, int32_t line) {
  bool allowed = true;
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    violations_.push_back(
        {"The script of a javascript: URL was not run", "script-src", document_url, line});
    allowed = false;
  }
  return allowed;
}

bool DocumentPolicies::AllowsInlineEventHandler(const std::string& document_url, int32_t line,
                                                Element* element, const RefString& source) {
  bool allowed = delivered_ == nullptr ||
                 delivered_->AllowInlineEventHandler(element, source, document_url, line);
  // The records' check stands on the left of && so that it runs even when the delivered policies
  // have refused. With the operands swapped, such a refusal would skip the records and their
  // violations would not be logged.
  return AllowsInlineScript(document_url, line) && allowed;
}

bool DocumentPolicies::AllowsJavaScriptUrl(const std::string& document_url, int32_t line,
                                           Element* element, const RefString& source) {
  bool allowed =
      delivered_ == nullptr || delivered_->AllowJavaScriptUrl(element, source, document_url, line);
  // As for event handlers, the order of the operands keeps the records' violations from being
  // skipped.
  return AllowsInlineScript(document_url, line) && allowed;
}

bool DocumentPolicies::AllowsInlineScriptElement(const std::string& document_url, int32_t line,
                                                      const std::string& nonce,
                                                      bool parser_inserted, Element* element,
                                                      const RefString& source) {
  bool allowed =
      delivered_ == nullptr ||
      delivered_->AllowInlineScript(element, nonce, source, document_url, line, parser_inserted);
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    // A matching nonce lifts this one record's refusal only; the other records and the delivered
    // policies still have their say. An empty nonce never matches, even if a directive lists an
    // empty text.
    if (!nonce.empty() && std::find(directive->nonces.begin(), directive->nonces.end(), nonce) !=
                              directive->nonces.end()) {
      continue;
    }
    violations_.push_back(
        {"The inline script was not run", "script-src", document_url, line, parser_inserted});
    allowed = false;
  }
  return allowed;
}

bool DocumentPolicies::AllowsInlineStyleAttribute(const std::string& document_url,
                                                       int32_t line, Element* element,
                                                       const RefString& source) {
  bool allowed =
      delivered_ == nullptr || delivered_->AllowInlineStyle(element, source, document_url, line);
  for (const SecurityPolicy& policy : policies_) {
    // With no style directive, a default directive that refuses inline scripts refuses style
    // attributes as well. Its nonces cannot help, since only allows_inline is looked at.
    const ScriptDirective* directive = policy.StyleGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    violations_.push_back({"The inline style was not applied", "style-src", document_url, line});
    allowed = false;
  }
  return allowed;
}

}  // namespace engine
