#include "runtime_base/loader/url_request.h"

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// The size of the raw reads under a decoder.
constexpr size_t kRawReadSize = 32 * 1024;

bool IsRedirectStatus(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

}  // namespace

UrlRequest::UrlRequest(RequestContext* context, ParsedUrl url, Delegate* delegate)
    : context_(context), delegate_(delegate) {
  url_chain_.push_back(std::move(url));
}

UrlRequest::~UrlRequest() {
  weak_links_.Invalidate();
  DropJob();
}

bool UrlRequest::set_method(std::string method) {
  if (!ResponseHeaders::IsToken(method)) return false;
  method_ = std::move(method);
  return true;
}

bool UrlRequest::SetExtraHeader(std::string_view name, std::string_view value) {
  if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value)) return false;
  for (auto& header : extra_headers_) {
    if (EqualsIgnoringAsciiCase(header.first, name)) {
      header.second = std::string(value);
      return true;
    }
  }
  extra_headers_.emplace_back(std::string(name), std::string(value));
  return true;
}

bool UrlRequest::GetExtraHeader(std::string_view name, std::string* value) const {
  for (const auto& header : extra_headers_) {
    if (EqualsIgnoringAsciiCase(header.first, name)) {
      *value = header.second;
      return true;
    }
  }
  return false;
}

void UrlRequest::Start() {
  if (status_ != Status::kIdle) return;
  status_ = Status::kPending;
  request_start_ = base::MonotonicTime::Now();
  StartJob();
}

void UrlRequest::StartJob() {
  DropJob();
  ++job_generation_;
  if (!url().is_valid()) return PostJobStartError(job_generation_, kNetInvalidUrl);
  if (JobFactory* factory = context_->job_factory()) {
    job_ = factory->CreateJobForRequest(url().scheme(), this);
  }
  ProtocolHandler* handler = job_ ? nullptr : context_->GetProtocolHandler(url().scheme());
  if (handler != nullptr) job_ = handler->CreateJob(this);
  if (!job_) return PostJobStartError(job_generation_, kNetUnknownUrlScheme);
  job_->Start();
}

bool UrlRequest::GetLoadTimingInfo(LoadTimingInfo* timing) const {
  if (request_start_.IsNull()) return false;
  if (job_) {
    *timing = LoadTimingInfo();
    job_->GetLoadTimingInfo(timing);
  } else {
    *timing = last_timing_;
  }
  timing->request_start = request_start_;
  return true;
}

void UrlRequest::DropJob() {
  if (!job_) return;
  job_->Kill();
  job_.reset();
}

void UrlRequest::Cancel() {
  if (status_ != Status::kPending) return;
  status_ = Status::kCanceled;
  net_error_ = kNetAborted;
  ++job_generation_;
  DropJob();
}

int UrlRequest::Read(char* buffer, int size) {
  if (status_ == Status::kFailed || status_ == Status::kCanceled) return net_error_;
  if (status_ == Status::kSucceeded) return 0;
  if (!job_ || read_pending_ || size <= 0) return kNetInvalidArgument;
  if (decoder_) return ReadDecoded(buffer, size);
  int result = job_->ReadRawData(buffer, size);
  if (result == kNetIoPending) {
    read_pending_ = true;
    return result;
  }
  return NoteReadResult(result);
}

int UrlRequest::NoteReadResult(int result) {
  if (result == 0) status_ = Status::kSucceeded;
  if (result < 0) {
    status_ = Status::kFailed;
    net_error_ = result;
  }
  return result;
}

int UrlRequest::ReadDecoded(char* buffer, int size) {
  while (true) {
    // What the decoder holds or can make from the raw bytes in comes first.
    size_t used = 0;
    size_t made = 0;
    bool ok = decoder_->Decode(raw_.get() + raw_offset_, raw_size_ - raw_offset_, &used, buffer,
                               static_cast<size_t>(size), &made);
    raw_offset_ += used;
    if (!ok) return NoteReadResult(kNetContentDecodingFailed);
    if (made > 0) return NoteReadResult(static_cast<int>(made));
    if (decoder_->finished()) return NoteReadResult(0);
    // A coded body that stops before its coding ends is cut short; an empty one is empty.
    if (raw_ended_) return NoteReadResult(raw_total_ == 0 ? 0 : kNetContentDecodingFailed);
    if (raw_offset_ < raw_size_) continue;
    int result = job_->ReadRawData(raw_.get(), static_cast<int>(kRawReadSize));
    if (result == kNetIoPending) {
      read_pending_ = true;
      decoded_buffer_ = buffer;
      decoded_size_ = size;
      return kNetIoPending;
    }
    if (result < 0) return NoteReadResult(result);
    raw_offset_ = 0;
    raw_size_ = static_cast<size_t>(result);
    raw_total_ += raw_size_;
    raw_ended_ = result == 0;
  }
}

void UrlRequest::PostJobHeaders(uint64_t generation, ResponseHeaders headers) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&UrlRequest::OnJobHeaders, weak_links_.GetWeakLink(),
                                     generation, std::move(headers)));
}

void UrlRequest::PostJobStartError(uint64_t generation, int error) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&UrlRequest::OnJobStartError, weak_links_.GetWeakLink(), generation, error));
}

void UrlRequest::PostJobReadComplete(uint64_t generation, int result) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&UrlRequest::OnJobReadComplete, weak_links_.GetWeakLink(),
                                     generation, result));
}

void UrlRequest::OnJobHeaders(uint64_t generation, ResponseHeaders headers) {
  if (generation != job_generation_ || status_ != Status::kPending) return;
  if (MaybeFollowRedirect(headers)) return;
  GetLoadTimingInfo(&last_timing_);
  decoder_ = ContentDecoder::Create(job_->GetContentCoding(headers));
  if (decoder_) raw_ = std::make_unique<char[]>(kRawReadSize);
  response_headers_ = std::move(headers);
  delegate_->OnResponseStarted(this, kNetOk);
}

void UrlRequest::OnJobStartError(uint64_t generation, int error) {
  if (generation != job_generation_ || status_ != Status::kPending) return;
  Fail(error < 0 ? error : kNetFailed);
}

void UrlRequest::OnJobReadComplete(uint64_t generation, int result) {
  if (generation != job_generation_ || status_ != Status::kPending || !read_pending_) return;
  read_pending_ = false;
  if (decoder_ && result >= 0) {
    raw_offset_ = 0;
    raw_size_ = static_cast<size_t>(result);
    raw_total_ += raw_size_;
    raw_ended_ = result == 0;
    result = ReadDecoded(decoded_buffer_, decoded_size_);
    if (result == kNetIoPending) return;
  } else {
    NoteReadResult(result);
  }
  delegate_->OnReadCompleted(this, result);
}

void UrlRequest::Fail(int error) {
  status_ = Status::kFailed;
  net_error_ = error;
  ++job_generation_;
  DropJob();
  delegate_->OnResponseStarted(this, error);
}

bool UrlRequest::MaybeFollowRedirect(const ResponseHeaders& headers) {
  std::string location;
  if (!IsRedirectStatus(headers.status_code()) || !headers.GetValue("location", &location)) {
    return false;
  }
  ParsedUrl next = url().Resolve(location);
  if (!next.is_valid()) {
    Fail(kNetInvalidUrl);
    return true;
  }
  if (redirect_count() >= kMaxRedirects) {
    Fail(kNetTooManyRedirects);
    return true;
  }
  int code = headers.status_code();
  bool to_get =
      (code == 303 && method_ != "HEAD") || ((code == 301 || code == 302) && method_ == "POST");
  if (to_get) {
    method_ = "GET";
    upload_.reset();
    std::erase_if(extra_headers_, [](const auto& header) {
      return EqualsIgnoringAsciiCase(header.first, "content-type") ||
             EqualsIgnoringAsciiCase(header.first, "content-length");
    });
  }
  url_chain_.push_back(next);
  base::WeakLink<UrlRequest> alive = weak_links_.GetWeakLink();
  delegate_->OnReceivedRedirect(this, next);
  if (!alive || status_ != Status::kPending) return true;
  StartJob();
  return true;
}

}  // namespace runtime_base
