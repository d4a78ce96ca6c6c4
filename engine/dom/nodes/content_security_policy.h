// ContentSecurityPolicy: the list of policies a document enforces, as far as script needs them:
// each policy's script and default directives, whether a directive allows evaluating strings as
// code and inline scripts, and the message given when evaluation is refused.
//
//   engine::SecurityPolicy policy;
//   policy.script_directive = engine::ScriptDirective{.allows_eval = false};
//   policy.eval_refusal_message = "Refused to evaluate a string as script";
//   document->policy().policies().push_back(policy);
//   bool allowed = document->policy().AllowsEval();
//
// This is the least real thing: directives are given as parsed records, and a refused inline
// script is recorded in the list's violation log instead of being reported. Policy parsing,
// source lists, nonces and hashes and violation reports come with the window layer's content
// security policy, which replaces this list. Belongs to its document's thread.

#ifndef ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_
#define ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {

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

class ContentSecurityPolicy {
 public:
  std::vector<SecurityPolicy>& policies() { return policies_; }
  const std::vector<SecurityPolicy>& policies() const { return policies_; }

  // True when every policy either has no governing directive or one that allows evaluation.
  bool AllowsEval() const;
  // The refusal message of the first policy that refuses evaluation, else the empty text.
  std::string EvalRefusalMessage() const;
  // Checks an inline script against every policy's governing directive, recording a violation for
  // each refusal; true when none refuses.
  bool AllowsInlineScript(const std::string& document_url, int32_t line);
  // The check of an inline script element: a directive that lists the element's nonce allows
  // it; a refusal records whether the parser inserted the element.
  bool AllowsInlineScriptElement(const std::string& document_url, int32_t line,
                                 const std::string& nonce, bool parser_inserted);

  // The check of a style attribute's text, recording a violation for each refusal; true when
  // none refuses. Style attributes carry no nonce.
  bool AllowsInlineStyleAttribute(const std::string& document_url, int32_t line);
  const std::vector<PolicyViolation>& violations() const { return violations_; }

 private:
  std::vector<SecurityPolicy> policies_;
  std::vector<PolicyViolation> violations_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CONTENT_SECURITY_POLICY_H_
