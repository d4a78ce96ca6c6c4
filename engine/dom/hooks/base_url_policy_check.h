// BaseUrlPolicyCheck: whether the content security policies of a document let a base element set
// its base URL, as the layer that enforces those policies answers (it reports each refusal).
//
//   engine::SetBaseUrlPolicyCheck(&CheckBaseUrlOfDocument);   // at start-up, by that layer
//   bool allowed = engine::BaseUrlAllowedByPolicy(document, url);
//
// Without an installed check every base URL is allowed. Main thread.

#ifndef ENGINE_DOM_HOOKS_BASE_URL_POLICY_CHECK_H_
#define ENGINE_DOM_HOOKS_BASE_URL_POLICY_CHECK_H_

#include "runtime_base/url/parsed_url.h"

namespace engine {

class Document;

using BaseUrlPolicyCheck = bool (*)(Document& document, const runtime_base::ParsedUrl& url);

inline BaseUrlPolicyCheck& InstalledBaseUrlPolicyCheck() {
  static BaseUrlPolicyCheck check = nullptr;
  return check;
}
inline void SetBaseUrlPolicyCheck(BaseUrlPolicyCheck check) {
  InstalledBaseUrlPolicyCheck() = check;
}
inline bool BaseUrlAllowedByPolicy(Document& document, const runtime_base::ParsedUrl& url) {
  BaseUrlPolicyCheck check = InstalledBaseUrlPolicyCheck();
  return check == nullptr || check(document, url);
}

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_BASE_URL_POLICY_CHECK_H_
