/*
 * Creates the request jobs for a session's built-in schemes. The two handlers that rely on a
 * network stack handler share one helper, which replaces a missing handler or a missing job with a
 * job that fails, so none of the CreateJob methods here returns null.
 */
#include "app/api/network/builtin_scheme_handlers.h"

#include "app/services/partitions/empty_response_job.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/url_request.h"

namespace app {
namespace {

// Fails its request with one error; for schemes nothing here can serve.
class FailingJob : public runtime_base::RequestJob {
 public:
  FailingJob(runtime_base::UrlRequest* request, int error) : RequestJob(request), error_(error) {}
  // The error is reported from within Start itself, so no read is expected to follow.
  void Start() override { NotifyStartError(error_); }
  int ReadRawData(char*, int) override { return error_; }

 private:
  int error_;
};

}  // namespace

std::unique_ptr<runtime_base::RequestJob> PlainSchemeHandler::CreateJob(
    runtime_base::UrlRequest* request) {
  return std::make_unique<EmptyResponseJob>(request);
}

// The job of `handler` for the request, or one that fails it.
static std::unique_ptr<runtime_base::RequestJob> JobOrFailure(
    runtime_base::ProtocolHandler* handler, runtime_base::UrlRequest* request) {
  // The null test comes first, so an absent handler and one that declines end in the same
  // kNetUnknownUrlScheme.
  std::unique_ptr<runtime_base::RequestJob> job =
      handler == nullptr ? nullptr : handler->CreateJob(request);
  if (job == nullptr) {
    return std::make_unique<FailingJob>(request, runtime_base::kNetUnknownUrlScheme);
  }
  return job;
}

std::unique_ptr<runtime_base::RequestJob> NamedSchemeHandler::CreateJob(
    runtime_base::UrlRequest* request) {
  // Looked up anew for each request, in that request's own context; nothing is cached or owned
  // here.
  return JobOrFailure(request->context()->GetProtocolHandler(scheme_), request);
}

std::unique_ptr<runtime_base::RequestJob> ProtocolSchemeHandler::CreateJob(
    runtime_base::UrlRequest* request) {
  return JobOrFailure(handler_.get(), request);
}

}  // namespace app
