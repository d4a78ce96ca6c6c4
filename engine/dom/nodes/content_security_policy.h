// DocumentPolicies: the list of policies a document enforces, as far as script needs them:
// each policy's script and default directives, whether a directive allows evaluating strings as
// code and inline scripts, and the message given when evaluation is refused.
//
//   engine::SecurityPolicy policy;
//   policy.script_directive = engine::ScriptDirective{.allows_eval = false};
//   policy.eval_refusal_message = "A string was not run as script";
//   document->policy().policies().push_back(policy);
//   bool allowed = document->policy().AllowsEval();
//
// Policies come two ways. Parsed records (for code that sets a policy up directly) are checked
// here, and a refused inline script is recorded in the list's violation log. The policies the
// document was sent (a header, a meta element) are parsed and checked by the layer that reads
// policy text, behind DeliveredSecurityPolicy: their source lists, nonces, hashes and reports are
// that layer's. Every check asks both, and allows only what all policies allow. The content
// security policy object of engine/html/csp is the delivered policy. Belongs to its document's
// thread.

#ifndef ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_
#define ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;

// The policies a document was sent, as the layer that parsed them checks them. Each check asks
// every policy (none stops early) and reports every refusal itself. The document keeps the object
// alive through MarkAndTrace.
class DeliveredSecurityPolicy {
 public:
  // Whether no policy refuses evaluating strings as code (silent).
  virtual bool AllowsEvalSilently() const = 0;
  // The refusal message of the first policy that refuses evaluation, else empty.
  virtual std::string EvalDisabledMessage() const = 0;
  // Evaluation is being attempted: each refusing policy reports, on the console only when
  // `exception_status` is 1 (no exception will tell the author).
  virtual bool AllowEval(const std::string& console_prefix, int32_t exception_status) = 0;
  // Whether a report-only policy refuses evaluating strings as code: an attempt is allowed and
  // reported, so the script engine must ask before each one.
  virtual bool ReportsEval() const { return false; }
  // An inline script element (`element` may be null) with its nonce and text, at a zero-based
  // line of `context_url`.
  virtual bool AllowInlineScript(Element* element, const std::string& nonce,
                                 const RefString& source, const std::string& context_url,
                                 int32_t line, bool parser_inserted) = 0;
  // A style attribute's text.
  virtual bool AllowInlineStyle(Element* element, const RefString& source,
                                const std::string& context_url, int32_t line) = 0;
  // An external script of `url` with the element's nonce.
  virtual bool AllowScriptFromUrl(const std::string& url, const std::string& nonce,
                                  bool parser_inserted) = 0;
  // An event-handler attribute's text (`element` may be null).
  virtual bool AllowInlineEventHandler(Element* element, const RefString& source,
                                       const std::string& context_url, int32_t line) {
    (void)element, (void)source, (void)context_url, (void)line;
    return true;
  }
  // The script of a javascript: URL.
  virtual bool AllowJavaScriptUrl(Element* element, const RefString& source,
                                  const std::string& context_url, int32_t line) {
    (void)element, (void)source, (void)context_url, (void)line;
    return true;
  }
  // An object or embed element's resource of `url` (object-src; reports its refusals). Allows
  // everything unless the implementing layer checks it.
  virtual bool AllowObjectFromSource(const std::string& url) { return true; }
  // A script's own request to `url` (connect-src; reports its refusals). Allows everything
  // unless the implementing layer checks it.
  virtual bool AllowConnectToSource(const std::string& url) { return true; }
  // A plug-in of `mime_type` for the resource of `url`, for an element whose type attribute says
  // `declared_type` (plugin-types; reports its refusals). Allows everything unless the
  // implementing layer checks it.
  virtual bool AllowPluginTypeForDocument(const std::string& url, const std::string& mime_type,
                                          const std::string& declared_type) {
    return true;
  }
  // Marks the object that implements this and traces it.
  virtual void MarkAndTrace(runtime_base::GcTracer* tracer) const = 0;

 protected:
  ~DeliveredSecurityPolicy() = default;
};

struct ScriptDirective {
  bool allows_eval = true;
  bool allows_inline = true;
  // The nonces whose scripts run inline even where inline scripts are refused.
  std::vector<std::string> nonces = {};
};

struct SecurityPolicy {
  std::optional<ScriptDirective> script_directive;
  std::optional<ScriptDirective> default_directive;
  // The directive of style sheets and style attributes (its allows_inline and nonces apply; a
  // policy without it falls back on the default directive).
  std::optional<ScriptDirective> style_directive;
  std::string eval_refusal_message;

  // The directive that governs scripts: the script directive, else the default one, else null.
  const ScriptDirective* ScriptGoverningDirective() const;
  // The directive that governs styles: the style directive, else the default one, else null.
  const ScriptDirective* StyleGoverningDirective() const;
};

// One refused inline script as it would be reported.
struct PolicyViolation {
  std::string message;
  std::string directive_kind;
  std::string document_url;
  int32_t line = 0;
  // Whether the refused script was inserted by the parser.
  bool parser_inserted = false;
};

class DocumentPolicies {
 public:
  std::vector<SecurityPolicy>& policies() { return policies_; }
  const std::vector<SecurityPolicy>& policies() const { return policies_; }

  // True when every policy either has no governing directive or one that allows evaluation.
  bool AllowsEval() const;
  // The same when evaluation is being attempted: the delivered policies report their refusals.
  bool AllowsEvalAndReport(const std::string& console_prefix, int32_t exception_status);
  // Whether an evaluation is to be reported though allowed (a report-only policy refuses it).
  bool ReportsEval() const;
  // The refusal message of the first policy that refuses evaluation, else the empty text.
  std::string EvalRefusalMessage() const;
  // Checks an inline script against every policy's governing directive, recording a violation for
  // each refusal; true when none refuses.
  bool AllowsInlineScript(const std::string& document_url, int32_t line);
  // The same for an event-handler attribute's text and for the script of a javascript: URL,
  // which the delivered policies check too.
  bool AllowsInlineEventHandler(const std::string& document_url, int32_t line, Element* element,
                                const RefString& source);
  bool AllowsJavaScriptUrl(const std::string& document_url, int32_t line, Element* element,
                           const RefString& source);
  // The check of an inline script element: a directive that lists the element's nonce allows
  // it; a refusal records whether the parser inserted the element.
  bool AllowsInlineScriptElement(const std::string& document_url, int32_t line,
                                 const std::string& nonce, bool parser_inserted,
                                 Element* element = nullptr, const RefString& source = RefString());
  // The check of an external script's URL (only delivered policies list URLs).
  bool AllowsScriptFromUrl(const std::string& url, const std::string& nonce, bool parser_inserted);
  // The resource of an object or embed element, and the plug-in type it asks for, against the
  // delivered policies (the parsed records have no directive for either).
  bool CheckObjectFromSource(const std::string& url);
  // A script's own request to `url` against the delivered policies.
  bool CheckConnectToSource(const std::string& url);
  bool CheckPluginTypeForDocument(const std::string& url, const std::string& mime_type,
                                  const std::string& declared_type);

  // The check of a style attribute's text, recording a violation for each refusal; true when
  // none refuses. Style attributes carry no nonce.
  bool AllowsInlineStyleAttribute(const std::string& document_url, int32_t line,
                                  Element* element = nullptr,
                                  const RefString& source = RefString());
  const std::vector<PolicyViolation>& violations() const { return violations_; }
  // Adds a refusal a delivered policy reported.
  void RecordViolation(PolicyViolation violation) { violations_.push_back(std::move(violation)); }

  // The policies the document was sent (null: none); the document traces them.
  DeliveredSecurityPolicy* delivered() const { return delivered_; }
  void set_delivered(DeliveredSecurityPolicy* delivered) { delivered_ = delivered; }
  bool empty() const { return policies_.empty() && delivered_ == nullptr; }

  // The origin the policies' 'self' stands for: scheme, host and port of the owner's origin
  // (empty texts for an opaque one, which nothing matches).
  void SetupSelf(const std::string& scheme, const std::string& host, uint16_t port) {
    self_scheme_ = scheme;
    self_host_ = host;
    self_port_ = port;
  }
  const std::string& self_scheme() const { return self_scheme_; }
  const std::string& self_host() const { return self_host_; }
  uint16_t self_port() const { return self_port_; }

 private:
  DeliveredSecurityPolicy* delivered_ = nullptr;
  std::vector<SecurityPolicy> policies_;
  std::string self_scheme_;
  std::string self_host_;
  uint16_t self_port_ = 0;
  std::vector<PolicyViolation> violations_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_
