/*
 * Runs one UrlRequest on the network thread and collects its whole body in memory before reporting
 * to the thread that started it. The fetcher is a thin handle over a reference-counted core that
 * both threads share; set-up goes straight into the core's fields and Start posts the core across.
 * There the request's delegate calls drive a read loop until Finish moves the response into a task
 * for the starting thread, where Deliver runs the callback. Cancel clears the callback at once and
 * posts the teardown of the request.
 */
#include "runtime_base/loader/url_fetcher.h"

#include <atomic>
#include <memory>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/upload_data.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {

// The state both threads hold. The set-up fields are written on the starting thread before the
// start is posted and only read afterwards; `request_`, `response_` and `self_` belong to the
// network thread; `done_` to the starting thread.
class UrlFetcher::Core final : public base::RefCountedObject, public UrlRequest::Delegate {
 public:
  static constexpr int kReadSize = 64 * 1024;

  Core(ParsedUrl url, std::string method, base::RefPtr<RequestContextGetter> context)
      : url_(std::move(url)), method_(std::move(method)), context_(std::move(context)) {}

  // Set-up (starting thread, before the start).
  std::vector<std::pair<std::string, std::string>> headers_;
  std::shared_ptr<UploadData> upload_;
  int32_t load_flags_ = kLoadNormal;
  int32_t priority_ = kDefaultPriority;
  size_t max_body_size_ = kDefaultMaxBodySize;

  void Start(DoneCallback done) {
    // origin_ doubles as the started mark, so a second Start is dropped together with its
    // callback.
    if (origin_) return;
    origin_ = base::GetCurrentTaskRunner();
    done_ = std::move(done);
    base::RefPtr<Core> self(this);
    base::RefPtr<base::TaskRunner> network =
        context_ ? context_->GetNetworkTaskRunner() : base::RefPtr<base::TaskRunner>();
    // Without a context, or with a network thread that takes no tasks, the failure is still
    // posted, so the callback does not run inside Start.
    if (!network ||
        !network->PostTask(KILN_FROM_HERE, base::BindOnce(&Core::StartOnNetwork, self))) {
      Response response;
      response.error = kNetAborted;
      response.final_url = url_;
      origin_->PostTask(KILN_FROM_HERE, base::BindOnce(&Core::Deliver, self, std::move(response)));
    }
  }

  // Starting thread: no callback runs from here on, and the request goes on the network thread.
  void Cancel() {
    done_.Reset();
    // A posted start that has not run yet sees this flag and makes no request; one that already
    // ran is undone by CancelOnNetwork.
    canceled_.store(true, std::memory_order_release);
    if (context_ && started_on_origin()) {
      if (base::RefPtr<base::TaskRunner> network = context_->GetNetworkTaskRunner()) {
        network->PostTask(KILN_FROM_HERE,
                          base::BindOnce(&Core::CancelOnNetwork, base::RefPtr<Core>(this)));
      }
    }
  }

 private:
  bool started_on_origin() const { return static_cast<bool>(origin_); }

  void StartOnNetwork() {
    if (canceled_.load(std::memory_order_acquire)) return;
    response_.final_url = url_;
    // The request is made before its method is checked because Finish reads the URL and the timing
    // from request_.
    request_ = std::make_unique<UrlRequest>(context_->GetContext(), url_, this);
    if (!request_->set_method(method_)) return Finish(kNetInvalidArgument);
    for (const auto& [name, value] : headers_) request_->SetExtraHeader(name, value);
    if (upload_) request_->set_upload(upload_);
    request_->set_load_flags(load_flags_);
    request_->set_priority(priority_);
    // The request keeps a plain pointer to this core; the core keeps itself until it is done.
    self_ = base::RefPtr<Core>(this);
    request_->Start();
  }

  void CancelOnNetwork() {
    // The task's own reference keeps the core alive here while self_, by which the core holds
    // itself, is dropped.
    request_.reset();
    self_ = nullptr;
  }

  void OnResponseStarted(UrlRequest* request, int net_error) override {
    if (net_error != kNetOk) return Finish(net_error);
    response_.headers = request->response_headers();
    ReadMore();
  }

  void OnReadCompleted(UrlRequest*, int result) override {
    if (!TakeRead(result)) return;
    ReadMore();
  }

  void ReadMore() {
    // Reads that answer at once are taken in this loop; a pending one leaves it, and
    // OnReadCompleted enters it again.
    while (true) {
      size_t have = response_.body.size();
      response_.body.resize(have + kReadSize);
      int result = request_->Read(response_.body.data() + have, kReadSize);
      // A pending read keeps its room until it completes.
      if (result == kNetIoPending) {
        read_base_ = have;
        return;
      }
      read_base_ = have;
      if (!TakeRead(result)) return;
    }
  }

  // Takes one read's result into the body; false when the fetch is over.
  bool TakeRead(int result) {
    // Cuts the room made for the read down to what arrived: 65536 bytes held, 65536 more made and
    // 1000 read leave 66536. An end or an error leaves just the earlier bytes.
    response_.body.resize(read_base_ + (result > 0 ? static_cast<size_t>(result) : 0));
    if (result < 0) {
      Finish(result);
      return false;
    }
    if (result == 0) {
      Finish(kNetOk);
      return false;
    }
    // Tested once the bytes are in, so the body can pass the limit by up to one read before the
    // fetch fails. A body of exactly the limit is accepted.
    if (response_.body.size() > max_body_size_) {
      Finish(kNetFileTooBig);
      return false;
    }
    return true;
  }

  void Finish(int error) {
    response_.error = error;
    if (error != kNetOk) response_.body.clear();
    response_.final_url = request_->url();
    request_->GetLoadTimingRecord(&response_.timing);
    request_.reset();
    // Holds the core past the reset of self_, which may be the last other reference while origin_
    // is still needed.
    base::RefPtr<Core> self(this);
    self_ = nullptr;
    origin_->PostTask(KILN_FROM_HERE, base::BindOnce(&Core::Deliver, self, std::move(response_)));
  }

  void Deliver(Response response) {
    if (done_.is_empty()) return;
    // Moved to the stack before it runs, so a callback that destroys its fetcher, and thereby
    // calls Cancel, does not reset the callback being run.
    DoneCallback done = std::move(done_);
    std::move(done).Run(std::move(response));
  }

  const ParsedUrl url_;
  const std::string method_;
  const base::RefPtr<RequestContextGetter> context_;
  base::RefPtr<base::TaskRunner> origin_;
  DoneCallback done_;
  std::atomic<bool> canceled_{false};
  std::unique_ptr<UrlRequest> request_;
  Response response_;
  size_t read_base_ = 0;
  base::RefPtr<Core> self_;
};

UrlFetcher::UrlFetcher(ParsedUrl url, std::string method,
                       base::RefPtr<RequestContextGetter> context)
    : core_(base::MakeRefCounted<Core>(std::move(url), std::move(method), std::move(context))) {}

UrlFetcher::~UrlFetcher() { core_->Cancel(); }

bool UrlFetcher::SetExtraHeader(std::string name, std::string value) {
  // The same tests the request applies later; made here, they let the caller hear of a refusal,
  // which StartOnNetwork does not report.
  if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value)) return false;
  core_->headers_.emplace_back(std::move(name), std::move(value));
  return true;
}

bool UrlFetcher::SetUploadData(std::string content_type, std::string data) {
  if (!ResponseHeaders::IsSafeHeaderText(content_type)) return false;
  if (!content_type.empty()) core_->headers_.emplace_back("Content-Type", std::move(content_type));
  core_->upload_ = std::make_shared<UploadData>();
  core_->upload_->AppendBytes(std::move(data));
  return true;
}

void UrlFetcher::set_load_flags(int32_t flags) { core_->load_flags_ = flags; }
void UrlFetcher::set_priority(int32_t priority) { core_->priority_ = priority; }
void UrlFetcher::set_max_body_size(size_t size) { core_->max_body_size_ = size; }
size_t UrlFetcher::max_body_size() const { return core_->max_body_size_; }

void UrlFetcher::Start(DoneCallback done) { core_->Start(std::move(done)); }

}  // namespace runtime_base
