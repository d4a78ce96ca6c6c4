// CspDirective: the common part of every directive object of a content security policy: the
// directive's name, its text as written (name and value) and the policy that owns it.
//
//   list->name();   // "script-src"
//   list->text();   // "script-src 'self' https://a.example"
//
// Set once at construction. Collected heap; main thread only.

#ifndef ENGINE_HTML_CSP_CSP_DIRECTIVE_H_
#define ENGINE_HTML_CSP_CSP_DIRECTIVE_H_

#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_policy_hooks.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class CspDirective {
 public:
  virtual ~CspDirective() = default;
  // Marks the policy.
  virtual void Trace(runtime_base::GcTracer* tracer) const;

  const RefString& name() const { return name_; }
  const RefString& text() const { return text_; }
  CspPolicyHooks* policy() const { return policy_; }

 protected:
  // The text is `name`, one space and `value`.
  CspDirective(const RefString& name, const RefString& value, CspPolicyHooks* policy);

 private:
  RefString name_;
  RefString text_;
  CspPolicyHooks* policy_;
};

// The characters of `text` as 16-bit units (8-bit text widened).
std::u16string CspWidenText(const RefString& text);

// Whitespace of policy values: U+0009 to U+000D and the space.
inline bool IsCspWhitespace(char16_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_DIRECTIVE_H_
