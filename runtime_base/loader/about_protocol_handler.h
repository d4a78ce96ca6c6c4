// AboutProtocolHandler: the about: scheme of the network stack: "about:blank" is an empty HTML
// document; every other about: address fails with kNetInvalidUrl.
//
//   context.SetProtocolHandler("about", std::make_unique<runtime_base::AboutProtocolHandler>());
//
// Network thread.

#ifndef RUNTIME_BASE_LOADER_ABOUT_PROTOCOL_HANDLER_H_
#define RUNTIME_BASE_LOADER_ABOUT_PROTOCOL_HANDLER_H_

#include <memory>

#include "runtime_base/loader/request_job.h"

namespace runtime_base {

class AboutProtocolHandler : public ProtocolHandler {
 public:
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_ABOUT_PROTOCOL_HANDLER_H_
