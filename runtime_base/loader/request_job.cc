#include "runtime_base/loader/request_job.h"

#include "runtime_base/loader/url_request.h"

namespace runtime_base {

RequestJob::RequestJob(UrlRequest* request)
    : request_(request), generation_(request->job_generation()) {}

RequestJob::~RequestJob() = default;

void RequestJob::Kill() { killed_ = true; }

void RequestJob::NotifyHeadersComplete(ResponseHeaders headers) {
  if (!killed_) request_->PostJobHeaders(generation_, std::move(headers));
}

void RequestJob::NotifyStartError(int error) {
  if (!killed_) request_->PostJobStartError(generation_, error);
}

void RequestJob::NotifyReadComplete(int result) {
  if (!killed_) request_->PostJobReadComplete(generation_, result);
}

}  // namespace runtime_base
