#include "engine/dom/nodes/content_security_policy.h"

#include <algorithm>

namespace engine {

const ScriptDirective* SecurityPolicy::ScriptGoverningDirective() const {
  if (script_directive) return &*script_directive;
  if (default_directive) return &*default_directive;
  return nullptr;
}

const ScriptDirective* SecurityPolicy::StyleGoverningDirective() const {
  if (style_directive) return &*style_directive;
  if (default_directive) return &*default_directive;
  return nullptr;
}

bool ContentSecurityPolicy::AllowsEval() const {
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive != nullptr && !directive->allows_eval) return false;
  }
  return true;
}

std::string ContentSecurityPolicy::EvalRefusalMessage() const {
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive != nullptr && !directive->allows_eval) return policy.eval_refusal_message;
  }
  return std::string();
}

bool ContentSecurityPolicy::AllowsInlineScript(const std::string& document_url, int32_t line) {
  bool allowed = true;
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    violations_.push_back(
        {"Refused to run the script of a script URL", "script-src", document_url, line});
    allowed = false;
  }
  return allowed;
}

bool ContentSecurityPolicy::AllowsInlineScriptElement(const std::string& document_url,
                                                      int32_t line, const std::string& nonce,
                                                      bool parser_inserted) {
  bool allowed = true;
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.ScriptGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    if (!nonce.empty() && std::find(directive->nonces.begin(), directive->nonces.end(), nonce) !=
                              directive->nonces.end()) {
      continue;
    }
    violations_.push_back({"Refused to run an inline script", "script-src", document_url, line,
                           parser_inserted});
    allowed = false;
  }
  return allowed;
}

bool ContentSecurityPolicy::AllowsInlineStyleAttribute(const std::string& document_url,
                                                       int32_t line) {
  bool allowed = true;
  for (const SecurityPolicy& policy : policies_) {
    const ScriptDirective* directive = policy.StyleGoverningDirective();
    if (directive == nullptr || directive->allows_inline) continue;
    violations_.push_back({"Refused to apply an inline style", "style-src", document_url, line});
    allowed = false;
  }
  return allowed;
}

}  // namespace engine
