// CspPolicyHooks: what the directive objects of a content security policy (source expressions,
// source lists, media-type lists) ask of the policy that owns them: the protected resource's own
// scheme and source, the console reports of what did not parse, and feature counting.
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

#include <string_view>

#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"

namespace engine {

class CspSource;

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

  // Whether the self scheme is `scheme`, ASCII letters compared without case.
  bool SelfSchemeIs(std::string_view scheme) const {
    return EqualsIgnoringAsciiCase(SelfScheme(), scheme);
  }

 protected:
  ~CspPolicyHooks() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_POLICY_HOOKS_H_
