// FrontEndRequestHandler: answers the network stack's requests for the inspection front end's
// own pages (http or https, host kFrontEndHost) from the resource source that the page controller
// the front-end pages factory makes for the address registers, so they never reach the network.
//
//   runtime_base::RegisterRequestHandler(app::FrontEndRequestHandler::Instance());  // start-up
//   // a page loads http://frontend/inspect/index.html -> the built-in index.html
//
// The address's path must start with "/inspect/" (kFrontEndRequestPrefix); the rest names the
// file, resolved as a URL path first. Any other path, and a file that is not built in, fails with
// kNetFileNotFound. The handler is a process-wide object made on first use; it has no state, and
// its jobs run on the network thread.

#ifndef APP_SERVICES_INSPECTION_FRONT_END_REQUEST_HANDLER_H_
#define APP_SERVICES_INSPECTION_FRONT_END_REQUEST_HANDLER_H_

#include <memory>

#include "runtime_base/loader/request_handler.h"

namespace app {

class FrontEndRequestHandler final : public runtime_base::RequestHandler {
 public:
  static FrontEndRequestHandler* Instance();

  const void* HandlerFor(const void* handler_value,
                         const runtime_base::ParsedUrl& url) const override;
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request,
                                                      const runtime_base::ParsedUrl& url) override;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONT_END_REQUEST_HANDLER_H_
