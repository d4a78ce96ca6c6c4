#include "runtime_base/loader/request_priority_patterns.h"

#include "base/text/split_text.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {

RequestPriorityPatterns RequestPriorityPatterns::FromSwitchValue(const std::string& value) {
  for (char c : value) {
    if (static_cast<unsigned char>(c) >= 0x80) return RequestPriorityPatterns();
  }
  return RequestPriorityPatterns(base::SplitStringByChar(
      value, ',', base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kDrop));
}

bool RequestPriorityPatterns::Apply(UrlRequest* request) const {
  for (const std::string& pattern : patterns_) {
    if (!HostIsInDomain(request->url().host(), pattern)) continue;
    request->set_priority(kPriorityHighest);
    request->AddLoadFlags(kLoadIgnoreLimits);
    return true;
  }
  return false;
}

}  // namespace runtime_base
