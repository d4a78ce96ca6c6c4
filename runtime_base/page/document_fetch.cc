/*
 * Loads one URL on the network thread and brings the result back to the thread that asked. Start
 * posts the request's set-up to the network thread; the redirect, response and read callbacks then
 * fill result_ there until Finish drops the request and posts Deliver to the asking thread. The
 * done callback is used on the asking thread only, while cancelled_ is the one flag both threads
 * read: Cancel, TimeOut and Deliver set it, and whichever comes first settles the fetch. Posted
 * tasks hold references, so the fetch outlives each step still queued.
 */
#include "runtime_base/page/document_fetch.h"

#include <memory>
#include <string_view>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

namespace {

// The room added to the body for each read. OnReadCompleted subtracts the same amount, so both
// places must use this constant.
constexpr int kReadSize = 64 * 1024;

// Adds the "Name: value" lines of `headers` to `request`; lines that are not headers are skipped.
void AddExtraHeaders(UrlRequest* request, std::string_view headers) {
  while (!headers.empty()) {
    // Without a line end, substr takes the rest as the last line and the loop stops after it.
    // "X-K: v" gives the name "X-K" and the value "v".
    size_t end = headers.find("\r\n");
    std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    request->SetExtraHeader(line.substr(0, colon), value);
  }
}

}  // namespace

base::RefPtr<DocumentFetch> DocumentFetch::Start(base::RefPtr<RequestContextGetter> getter,
                                                 ParsedUrl url, const LoadOptions& options,
                                                 UrlRequest::ResourceRecord record,
                                                 DoneCallback done) {
  base::RefPtr<DocumentFetch> fetch(new DocumentFetch(getter, std::move(done)));
  base::RefPtr<base::TaskRunner> network =
      getter ? getter->GetNetworkTaskRunner() : base::RefPtr<base::TaskRunner>();
  const bool posted =
      network &&
      network->PostTask(KILN_FROM_HERE, base::BindOnce(&DocumentFetch::StartOnNetworkThread, fetch,
                                                       std::move(url), options, record));
  // A missing getter, a missing network runner and a refused post all end here. The failure is
  // posted, not run at once, so the caller has its handle before the callback runs.
  if (!posted) {
    DocumentFetchResult failed;
    failed.net_error = kNetAborted;
    fetch->origin_runner_->PostTask(
        KILN_FROM_HERE, base::BindOnce(&DocumentFetch::Deliver, fetch, std::move(failed)));
  }
  return fetch;
}

DocumentFetch::DocumentFetch(base::RefPtr<RequestContextGetter> getter, DoneCallback done)
    : getter_(std::move(getter)),
      origin_runner_(base::GetCurrentTaskRunner()),
      done_(std::move(done)) {}

DocumentFetch::~DocumentFetch() = default;

void DocumentFetch::OnLastRelease() const {
  // Ties the deletion to a destructor, so the fetch is destroyed wherever its owner ends: in the
  // posted task, with a dropped task, or on the early return below.
  struct Deletion {
    const DocumentFetch* fetch;
    ~Deletion() { delete fetch; }
  };
  std::unique_ptr<Deletion> deletion(new Deletion{this});
  base::RefPtr<base::TaskRunner> network =
      getter_ ? getter_->GetNetworkTaskRunner() : base::RefPtr<base::TaskRunner>();
  if (!network || network->IsCurrentSequence()) return;
  // A task the network thread never runs is dropped with its deletion.
  network->PostTask(KILN_FROM_HERE,
                    base::BindOnce([](std::unique_ptr<Deletion> doomed) { doomed.reset(); },
                                   std::move(deletion)));
}

void DocumentFetch::Cancel() {
  // Deliver sets the same flag, so cancelling after the result was handed over does nothing, and
  // neither does a second call.
  if (cancelled_.exchange(true)) return;
  done_.Reset();
  base::RefPtr<base::TaskRunner> network = getter_->GetNetworkTaskRunner();
  if (network) {
    // Posted after the start task to the same runner: a start that has not run yet sees the flag
    // and makes no request, and one that has run gets its request dropped here.
    network->PostTask(KILN_FROM_HERE, base::BindOnce(&DocumentFetch::CancelOnNetworkThread,
                                                     base::RefPtr<DocumentFetch>(this)));
  }
}

void DocumentFetch::SetTimeout(base::Duration timeout) {
  // The delayed task holds a reference, so the fetch object lasts until the timer fires even when
  // the result came earlier; TimeOut then finds the flag set and returns.
  origin_runner_->PostTaskAfter(
      KILN_FROM_HERE, base::BindOnce(&DocumentFetch::TimeOut, base::RefPtr<DocumentFetch>(this)),
      timeout);
}

void DocumentFetch::TimeOut() {
  if (cancelled_ || !done_) return;
  // Moved out first, because Cancel resets done_. Cancel also sets the flag, so a result already
  // on its way is ignored by Deliver.
  DoneCallback done = std::move(done_);
  Cancel();
  DocumentFetchResult result;
  result.net_error = kNetTimedOut;
  done.RunOnce(std::move(result));
}

void DocumentFetch::StartOnNetworkThread(ParsedUrl url, LoadOptions options,
                                         UrlRequest::ResourceRecord record) {
  if (cancelled_) return;
  RequestContext* context = getter_->GetContext();
  if (context == nullptr) return Finish(kNetFailed);
  request_ = std::make_unique<UrlRequest>(context, std::move(url),
                                          static_cast<UrlRequest::Delegate*>(this));
  if (!options.referrer.empty()) request_->SetExtraHeader("Referer", options.referrer);
  AddExtraHeaders(request_.get(), options.extra_headers);
  std::string named_agent;
  // A User-Agent line among the extra headers wins over options.user_agent, so those headers have
  // to be added before this test.
  if (!options.user_agent.empty() && !request_->GetExtraHeader("User-Agent", &named_agent)) {
    request_->SetExtraHeader("User-Agent", options.user_agent);
  }
  if (options.upload) {
    request_->set_method("POST");
    request_->set_upload(options.upload);
  }
  // Comes after the upload's POST so that an explicit method replaces it: a body with the method
  // "PUT" goes as PUT. A method the request turns down fails the fetch before anything is sent.
  if (!options.method.empty() && !request_->set_method(options.method)) return Finish(kNetFailed);
  redirect_origin_ = options.redirect_origin;
  request_->AddLoadFlags(options.load_flags);
  if (options.cookie_origin.is_valid()) request_->set_cookie_origin(options.cookie_origin);
  request_->set_resource_record(record);
  request_->Start();
}

void DocumentFetch::CancelOnNetworkThread() { request_.reset(); }

void DocumentFetch::OnRedirectReceived(UrlRequest* request,
                                       const UrlRequest::RedirectRecord& redirect, bool* defer) {
  // Without a valid redirect_origin_ any redirect may be followed.
  if (!redirect_origin_.is_valid() || IsSameOriginFetch(redirect_origin_, redirect.new_url)) return;
  // Held, then dropped with the request: the redirect is never followed.
  *defer = true;
  Finish(kNetUnsafeRedirect);
}

void DocumentFetch::OnResponseStarted(UrlRequest* request, int net_error) {
  if (net_error != kNetOk) {
    // Taken now, because Finish destroys the request it is read from.
    result_.certificate = request->peer_certificate();
    return Finish(net_error);
  }
  result_.final_url = request->url();
  result_.url_chain = request->url_chain();
  std::string field;
  if (request->GetExtraHeader("Referer", &field) && !field.empty()) {
    result_.request_headers.emplace_back("Referer", field);
  }
  if (!request->GetExtraHeader("User-Agent", &field) && request->context() != nullptr) {
    field = request->context()->user_agent();
  }
  if (!field.empty()) result_.request_headers.emplace_back("User-Agent", field);
  result_.headers = request->response_headers();
  result_.status_code = request->response_headers().status_code();
  result_.mime_type = request->response_headers().MimeType();
  result_.charset = request->response_headers().Charset();
  // A declared length within the bound is taken at once, so the body grows in place instead of
  // being copied as it doubles; the number is only a hint (reads still stop past kMaxBytes).
  const int64_t length = request->response_headers().ContentLength();
  if (length > 0 && static_cast<uint64_t>(length) <= kMaxBytes) {
    // The extra kReadSize is there because ReadMore grows the body by a full read each time, even
    // for the read that finds the end. A length of 100 reserves 65636 bytes.
    result_.bytes.reserve(static_cast<size_t>(length) + kReadSize);
  }
  ReadMore();
}

void DocumentFetch::OnReadCompleted(UrlRequest*, int result) {
  if (result < 0) return Finish(result);
  if (result == 0) return Finish(kNetOk);
  // The bytes of a completed read were written where the last Read pointed: at the end.
  result_.bytes.resize(result_.bytes.size() - kReadSize + static_cast<size_t>(result));
  ReadMore();
}

void DocumentFetch::ReadMore() {
  // Loops while reads complete at once, and leaves when one is pending or Finish has dropped the
  // request.
  while (request_) {
    // Tested before each read, so a body of exactly kMaxBytes passes and the buffer never grows
    // more than one read past the limit.
    if (result_.bytes.size() > kMaxBytes) return Finish(kNetFailed);
    const size_t before = result_.bytes.size();
    result_.bytes.resize(before + kReadSize);
    const int n = request_->Read(result_.bytes.data() + before, kReadSize);
    if (n == kNetIoPending) return;  // the buffer's tail stays reserved for the pending read
    result_.bytes.resize(before + static_cast<size_t>(n > 0 ? n : 0));
    if (n == 0) return Finish(kNetOk);
    if (n < 0) return Finish(n);
  }
}

void DocumentFetch::Finish(int net_error) {
  // The request goes first, so it makes no more callbacks. On an error the headers, status and
  // certificate gathered so far still go to the caller; only the bytes are cleared.
  request_.reset();
  DocumentFetchResult result = std::move(result_);
  result.net_error = net_error;
  if (net_error != kNetOk) result.bytes.clear();
  origin_runner_->PostTask(
      KILN_FROM_HERE, base::BindOnce(&DocumentFetch::Deliver, base::RefPtr<DocumentFetch>(this),
                                     std::move(result)));
}

void DocumentFetch::Deliver(DocumentFetchResult result) {
  // Setting the flag here turns a later Cancel or timeout into nothing.
  if (cancelled_.exchange(true) || !done_) return;
  done_.RunOnce(std::move(result));
}

}  // namespace runtime_base
