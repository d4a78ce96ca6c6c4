/*
 * Picks who answers a page's requests, looked up afresh on each call, with one shared fallback
 * object.
 */
#include "runtime_base/page/page_contents_requests.h"

#include "runtime_base/page/hosted_page_contents.h"

namespace runtime_base {
namespace {

class NeutralRequests final : public PageContentsRequests {};

}  // namespace

PageContentsRequests& RequestsOf(HostedPageContents* contents) {
  static NeutralRequests neutral;
  if (contents == nullptr || contents->delegate() == nullptr) return neutral;
  // A delegate may still name no answerer, hence the second null test.
  PageContentsRequests* requests = contents->delegate()->GetRequests();
  return requests != nullptr ? *requests : neutral;
}

}  // namespace runtime_base
