/*
 * Answers a request with status 200 and a fixed content type, reported from a posted task and so
 * not from within Start. That task holds a weak link, which Kill and the destructor invalidate.
 */
#include "app/services/partitions/empty_response_job.h"

#include <string>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/response_headers.h"

namespace app {

EmptyResponseJob::EmptyResponseJob(runtime_base::UrlRequest* request) : RequestJob(request) {}

EmptyResponseJob::~EmptyResponseJob() { weak_links_.Invalidate(); }

void EmptyResponseJob::Start() {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&EmptyResponseJob::ReportStarted, weak_links_.GetWeakLink()));
}

void EmptyResponseJob::Kill() {
  // Done before the base class's Kill, so a report still queued is dropped.
  weak_links_.Invalidate();
  RequestJob::Kill();
}

bool EmptyResponseJob::GetMimeType(std::string* out) const {
  *out = kMimeType;
  return true;
}

void EmptyResponseJob::ReportStarted() {
  runtime_base::ResponseHeaders headers = runtime_base::ResponseHeaders::FromStatus(200);
  headers.AddHeader("Content-Type", kMimeType);
  NotifyHeadersComplete(std::move(headers));
}

}  // namespace app
