#include "runtime_base/loader/base_network_delegate.h"

#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {

BaseNetworkDelegate::BaseNetworkDelegate() = default;
BaseNetworkDelegate::~BaseNetworkDelegate() = default;

int BaseNetworkDelegate::OnBeforeRequest(UrlRequest* request, Completion completion,
                                         ParsedUrl* new_url) {
  for (const std::string& domain : unlimited_connection_domains_) {
    if (!HostIsInDomain(request->url().host(), domain)) continue;
    request->set_priority(kPriorityHighest);
    request->set_load_flags(request->load_flags() | kLoadIgnoreLimits);
    break;
  }
  return 0;
}

int BaseNetworkDelegate::OnBeforeSendHeaders(UrlRequest* request, Completion completion,
                                             HeaderList* headers) {
  return 0;
}

int BaseNetworkDelegate::OnHeadersReceived(UrlRequest* request, Completion completion,
                                           const ResponseHeaders& received,
                                           std::shared_ptr<ResponseHeaders>* override_headers) {
  return 0;
}

}  // namespace runtime_base
