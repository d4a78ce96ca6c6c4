// CspDocumentPolicy: the content security policies a document was sent (its response headers and
// meta elements), each parsed into a CspDirectiveList, and the document's checks of inline
// scripts, style attributes, script URLs and evaluation answered by every one of them.
//
//   CspDocumentPolicy* policy = CspDocumentPolicy::For(*document);   // installed on first use
//   policy->AddPolicyFromHeader(text, kCspHeaderEnforce, kCspHeaderFromMeta);
//   document->policy().AllowsInlineScriptElement(url, line, nonce, true, element, source);
//
// Refusals are written to the document's console (security source, error level) and recorded in
// the document's policy violation log, which stands in for sending reports: the window layer's
// policy object, which comes later, replaces this one and sends them. The document keeps the
// policy alive, and the policy its lists. Main thread only.

#ifndef ENGINE_HTML_CSP_CSP_DOCUMENT_POLICY_H_
#define ENGINE_HTML_CSP_CSP_DOCUMENT_POLICY_H_

#include <stdint.h>

#include <string>

#include "engine/dom/nodes/content_security_policy.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/csp/csp_policy_hooks.h"

namespace engine {

class Document;

class CspDocumentPolicy final : public CspPolicyHooks, public DeliveredSecurityPolicy {
  KILN_GC_MIXIN(CspDocumentPolicy)

 public:
  // The policy of `document`, made and installed as its delivered policy on first use.
  static CspDocumentPolicy* For(Document& document);
  explicit CspDocumentPolicy(Document* document);
  ~CspDocumentPolicy();

  void Trace(runtime_base::GcTracer* tracer) const;

  // Adds one list for each comma-separated piece of `header` (a header's value or a meta
  // element's content), then applies what they ask of the document (sandbox flags, insecure
  // request handling).
  void AddPolicyFromHeader(const RefString& header, int32_t header_type, int32_t header_source);
  const GcHeapVector<CspDirectiveList*>& lists() const { return lists_; }

  // CspPolicyHooks.
  const RefString& SelfScheme() const override { return self_scheme_; }
  CspSource* SelfSource() const override { return self_source_; }
  void ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                         const RefString& source) override;
  void ReportInvalidSourceExpression(const RefString& directive_name,
                                     const RefString& source) override;
  void ReportInvalidPathCharacter(const RefString& directive_name, const RefString& path,
                                  char16_t character) override;
  void ReportInvalidMediaType(const RefString& entry) override;
  void CountFeatureUse(uint16_t feature) override;
  void ReportUnsupportedDirective(const RefString& text) override;
  void ReportInvalidDirectiveValue(const RefString& name, const RefString& value) override;
  void ReportDuplicateDirective(const RefString& name) override;
  void ReportInvalidInMeta(const RefString& name) override;
  void ReportInvalidInReportOnly(const RefString& name) override;
  void ReportValueIgnored(const RefString& name, const RefString& value) override;
  void ReportMissingReportUri(const RefString& policy_text) override;
  void LogToConsole(const std::string& text, int32_t level) override;
  void AddConsoleMessage(ConsoleMessage message) override;
  void ReportViolation(const CspViolationReport& report) override;
  runtime_base::ParsedUrl FallbackUrl() const override;

  // DeliveredSecurityPolicy.
  bool AllowsEvalSilently() const override;
  std::string EvalDisabledMessage() const override;
  bool AllowEval(const std::string& console_prefix, int32_t exception_status) override;
  bool AllowInlineScript(Element* element, const std::string& nonce, const RefString& source,
                         const std::string& context_url, int32_t line,
                         bool parser_inserted) override;
  bool AllowInlineStyle(Element* element, const RefString& source, const std::string& context_url,
                        int32_t line) override;
  bool AllowScriptFromUrl(const std::string& url, const std::string& nonce,
                          bool parser_inserted) override;
  void MarkAndTrace(runtime_base::GcTracer* tracer) const override;

 private:
  // Whether `directive` lists the nonce or a hash of `source` under one of `hash_algorithms`.
  static bool AllowsByNonceOrHash(const CspSourceList* directive, const std::string& nonce,
                                  const RefString& source, uint8_t hash_algorithms);
  bool AllowInline(int32_t type, Element* element, const std::string& nonce,
                   const RefString& source, const std::string& context_url, int32_t line);

  Document* document_;
  RefString self_scheme_;
  CspSource* self_source_ = nullptr;
  GcHeapVector<CspDirectiveList*> lists_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_DOCUMENT_POLICY_H_
