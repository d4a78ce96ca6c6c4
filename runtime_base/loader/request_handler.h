// RequestHandler: answers every request whose address it claims, before the context's job
// factory and protocol handlers are asked; and the process-wide list of registered handlers.
//
//   class FilesHandler : public runtime_base::RequestHandler {
//     const void* HandlerFor(const void* value, const ParsedUrl& url) const override {
//       return url.host() == "files.internal" ? value : kNotHandled;
//     }
//     std::unique_ptr<RequestJob> CreateJob(UrlRequest* r, const ParsedUrl& url) override;
//   };
//   runtime_base::RegisterRequestHandler(&handler);     // at start-up; handlers are not owned
//
// A registered handler must outlive its registration; UnregisterRequestHandler takes it out.
// The list is locked: registration may happen on any thread, and requests ask it on the network
// thread (HandlerFor and CreateJob run there).

#ifndef RUNTIME_BASE_LOADER_REQUEST_HANDLER_H_
#define RUNTIME_BASE_LOADER_REQUEST_HANDLER_H_

#include <memory>

#include "runtime_base/loader/request_job.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class RequestHandler {
 public:
  // HandlerFor's answer for an address the handler does not take.
  static constexpr const void* kNotHandled = nullptr;

  virtual ~RequestHandler() = default;

  // `handler_value` when this handler takes `url`, else kNotHandled.
  virtual const void* HandlerFor(const void* handler_value, const ParsedUrl& url) const = 0;
  // The job answering `request` for `url`, or null to fail it with kNetFileNotFound.
  virtual std::unique_ptr<RequestJob> CreateJob(UrlRequest* request, const ParsedUrl& url) = 0;

  // True when HandlerFor takes the address.
  bool Handles(const ParsedUrl& url) const { return HandlerFor(this, url) != kNotHandled; }
  std::unique_ptr<RequestJob> ForwardCreateJob(UrlRequest* request, const ParsedUrl& url) {
    return CreateJob(request, url);
  }
};

void RegisterRequestHandler(RequestHandler* handler);
void UnregisterRequestHandler(RequestHandler* handler);

// Asks the registered handlers in registration order: the first that takes the request's URL
// makes its job. False when none takes it; true with `*job` set (null when the handler made no
// job) otherwise.
bool CreateJobFromRequestHandlers(UrlRequest* request, std::unique_ptr<RequestJob>* job);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_HANDLER_H_
