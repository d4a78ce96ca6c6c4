#include "runtime_base/loader/base_network_delegate.h"

namespace runtime_base {

BaseNetworkDelegate::BaseNetworkDelegate() = default;
BaseNetworkDelegate::~BaseNetworkDelegate() = default;

int BaseNetworkDelegate::OnBeforeRequest(UrlRequest* request, Completion completion,
                                         ParsedUrl* new_url) {
  priority_patterns_.Apply(request);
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
