/*
 * Carries one request from start to end as a state machine: hooks, job, response headers, then
 * reads. BeginJob runs the network delegate's hooks for a hop and StartJob picks the job, whose
 * answers come back as posted tasks that count only while their generation is current. Headers can
 * lead to a redirect, which goes back to BeginJob, to a login, which goes back to StartJob, or to
 * the delegate, which then pulls the body through Read. Failures before the body go through Fail,
 * and the network delegate hears of the end once.
 */
#include "runtime_base/loader/url_request.h"

#include <algorithm>
#include <atomic>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/metrics/md5.h"
#include "base/process/random_bytes.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/text/base64.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/base_network_delegate.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_handler.h"
#include "runtime_base/loader/request_thread_services.h"

namespace runtime_base {
namespace {

// The size of the raw reads under a decoder.
constexpr size_t kRawReadSize = 32 * 1024;

// Other 3xx answers, such as 304, are passed on like any response, even if they name a location.
bool IsRedirectStatus(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool IsHttpOrHttps(const ParsedUrl& url) { return url.SchemeIs("http") || url.SchemeIs("https"); }

// scheme://host:port, the scope of credentials.
std::string OriginOf(const ParsedUrl& url) {
  // The scheme is part of the text, so a redirect from http to https on one host already counts as
  // leaving the origin.
  return url.scheme() + "://" + url.host() + ":" + std::to_string(url.EffectivePort());
}

void WipeAuthorization(std::vector<std::pair<std::string, std::string>>* headers) {
  for (auto& header : *headers) {
    // Wiped before the pair is erased, since erasing alone would just free the string's memory
    // with the credentials still in it.
    if (base::EqualIgnoringAsciiCase(header.first, "authorization")) WipeText(&header.second);
  }
  std::erase_if(*headers, [](const auto& header) {
    return base::EqualIgnoringAsciiCase(header.first, "authorization");
  });
}

uint64_t NextRequestIdentifier() {
  static std::atomic<uint64_t> last{0};
  // The first identifier is 1. Relaxed order is enough because requests need different numbers,
  // not any order with other memory.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool IsSafeHeaderList(const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value)) return false;
  }
  return true;
}

}  // namespace

UrlRequest::UrlRequest(RequestContext* context, ParsedUrl url, Delegate* delegate)
    : identifier_(NextRequestIdentifier()), context_(context), delegate_(delegate) {
  url_chain_.push_back(std::move(url));
}

UrlRequest::~UrlRequest() {
  // Comes first, so that neither a queued task nor anything the steps below set off can reach the
  // request through a weak link.
  weak_links_.Invalidate();
  EndAuthWait();
  // A request still pending is reported to the network delegate as aborted; its own delegate is
  // not called.
  Cancel();
  // Cancel returns early for a request that has already ended, and such a request may still hold
  // its job.
  DropJob();
  if (!auth_origin_.empty()) WipeAuthorization(&extra_headers_);
  if (BaseNetworkDelegate* network = network_delegate()) network->OnRequestDestroyed(this);
}

BaseNetworkDelegate* UrlRequest::network_delegate() const {
  return context_ == nullptr ? nullptr : context_->network_delegate();
}

bool UrlRequest::set_method(std::string method) {
  if (!ResponseHeaders::IsToken(method)) return false;
  method_ = std::move(method);
  return true;
}

bool UrlRequest::SetExtraHeader(std::string_view name, std::string_view value) {
  if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value)) return false;
  // A name already present gets the new value in place, whatever its case: X-Note followed by
  // x-note leaves one header, spelled X-Note.
  for (auto& header : extra_headers_) {
    if (base::EqualIgnoringAsciiCase(header.first, name)) {
      header.second = std::string(value);
      return true;
    }
  }
  extra_headers_.emplace_back(std::string(name), std::string(value));
  return true;
}

void UrlRequest::RemoveExtraHeader(std::string_view name) {
  std::erase_if(extra_headers_, [name](const auto& header) {
    return base::EqualIgnoringAsciiCase(header.first, name);
  });
}

bool UrlRequest::GetExtraHeader(std::string_view name, std::string* value) const {
  for (const auto& header : extra_headers_) {
    if (base::EqualIgnoringAsciiCase(header.first, name)) {
      *value = header.second;
      return true;
    }
  }
  // On false, *value is left as it was.
  return false;
}

void UrlRequest::Start() {
  // A request starts once; a second call, or one after the end, does nothing.
  if (status_ != Status::kIdle) return;
  status_ = Status::kPending;
  request_start_ = base::MonotonicTime::Now();
  if (context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    // User and password in the URL are kept out of the network log.
    params.StoreStringForKey("url", url().TextWithoutCredentials());
    params.StoreStringForKey("method", method_);
    LogNetworkEvent(kNetworkLogRequestEvent, NetworkLogPhase::kStart, std::move(params));
  }
  BeginJob();
}

void UrlRequest::BeginJob() {
  DropJob();
  // Answers still queued from the previous hop's job carry an older number and are dropped when
  // they arrive.
  ++job_generation_;
  // Done before the hooks, so the list OnBeforeSendHeaders may edit already holds the cookies for
  // this hop's URL.
  AddCookieHeader();
  BaseNetworkDelegate* network = network_delegate();
  if (network == nullptr) return StartJob();
  hook_new_url_ = ParsedUrl();
  RunHookResult(HookStage::kBeforeRequest,
                network->OnBeforeRequest(this, NewHookCompletion(), &hook_new_url_));
}

base::Callback<void(int)> UrlRequest::NewHookCompletion() {
  // Each hook call gets a completion stamped with a new serial. The callback is repeating, so the
  // delegate can run it more than once; OnHookResult lets one run count.
  return base::BindRepeating(&UrlRequest::PostHookResult, weak_links_.GetWeakLink(),
                             ++hook_serial_);
}

// Takes the weak link as a plain argument, not as its receiver, so a completion can be run even
// after the request is gone.
void UrlRequest::PostHookResult(base::WeakLink<UrlRequest> request, uint64_t serial, int result) {
  // Always through a task, so a completion run from inside its hook waits for the hook's return.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&UrlRequest::OnHookResult, std::move(request), serial, result));
}

void UrlRequest::OnHookResult(uint64_t serial, int result) {
  // The serial drops completions of earlier hook calls; the stage drops one that arrives when no
  // hook is being waited for.
  if (serial != hook_serial_ || waiting_stage_ == HookStage::kNone) return;
  if (status_ != Status::kPending) return;
  HookStage stage = std::exchange(waiting_stage_, HookStage::kNone);
  ++hook_serial_;  // this completion counts once
  ContinueAfterHook(stage, result);
}

// Takes what the hook returned directly. Say serial 5 was handed out: a pending return keeps 5
// valid and waits, while an immediate answer moves on to 6, so a later completion with 5 is
// ignored.
void UrlRequest::RunHookResult(HookStage stage, int result) {
  if (status_ != Status::kPending) return;  // the hook cancelled the request
  if (result == kNetIoPending) {
    waiting_stage_ = stage;
    return;
  }
  ++hook_serial_;  // an answer given at once: the completion no longer counts
  ContinueAfterHook(stage, result);
}

void UrlRequest::ContinueAfterHook(HookStage stage, int result) {
  // Hooks answer with kNetOk or a negative error; a positive value becomes kNetFailed.
  if (result != kNetOk) return Fail(result < 0 ? result : kNetFailed);
  switch (stage) {
    case HookStage::kBeforeRequest:
      return AfterBeforeRequest(result);
    case HookStage::kBeforeSendHeaders:
      return AfterBeforeSendHeaders(result);
    case HookStage::kHeadersReceived:
      return AfterHeadersReceived(result);
    case HookStage::kNone:
      return;
  }
}

void UrlRequest::AfterBeforeRequest(int result) {
  ParsedUrl new_url = std::move(hook_new_url_);
  hook_new_url_ = ParsedUrl();
  if (!new_url.is_empty() && new_url != url()) {
    // The delegate moved the request: followed like a 307 answer, method and body kept.
    if (!new_url.is_valid()) return Fail(kNetInvalidUrl);
    // The move counts against the redirect limit and BeginJob asks the hook again for the new URL,
    // so a delegate that keeps moving the request ends in kNetTooManyRedirects.
    if (FollowRedirectTo(std::move(new_url))) BeginJob();
    return;
  }
  // The delegate may have been taken off the context while it held the request.
  BaseNetworkDelegate* network = network_delegate();
  if (network == nullptr) return StartJob();
  // The hook edits a copy, so an edit that is refused leaves the request's own headers as they
  // were.
  hook_headers_ = extra_headers_;
  RunHookResult(HookStage::kBeforeSendHeaders,
                network->OnBeforeSendHeaders(this, NewHookCompletion(), &hook_headers_));
}

void UrlRequest::AfterBeforeSendHeaders(int result) {
  // The delegate changes the list directly, past the tests in SetExtraHeader, so each name and
  // value is tested before the list is taken over.
  if (!IsSafeHeaderList(hook_headers_)) return Fail(kNetInvalidHeader);
  extra_headers_ = std::move(hook_headers_);
  hook_headers_.clear();
  if (BaseNetworkDelegate* network = network_delegate()) {
    network->OnSendHeaders(this, extra_headers_);
    // OnSendHeaders may cancel the request, and no job may be started for one that has ended.
    if (status_ != Status::kPending) return;
  }
  StartJob();
}

void UrlRequest::AfterHeadersReceived(int result) {
  // An override replaces the received headers as a whole. Both fields are then cleared for the
  // next hop or login round.
  ResponseHeaders headers = override_headers_ ? *override_headers_ : std::move(received_headers_);
  override_headers_.reset();
  received_headers_ = ResponseHeaders();
  HandleResponseHeaders(std::move(headers));
}

void UrlRequest::StartJob() {
  DropJob();
  ++job_generation_;
  // Posted even though the error is known at once, so a bad URL does not call the delegate from
  // inside Start.
  if (!url().is_valid()) return PostJobStartError(job_generation_, kNetInvalidUrl);
  // Request handlers come first and their word is final: a claim without a job means not found,
  // and the factory and protocol handlers are not tried.
  if (CreateJobFromRequestHandlers(this, &job_)) {
    if (!job_) return PostJobStartError(job_generation_, kNetFileNotFound);
    return job_->Start();
  }
  if (JobFactory* factory = context_->job_factory()) {
    job_ = factory->CreateJobForRequest(url().scheme(), this);
  }
  // The protocol handler is asked only when the factory made no job.
  ProtocolHandler* handler = job_ ? nullptr : context_->GetProtocolHandler(url().scheme());
  if (handler != nullptr) job_ = handler->CreateJob(this);
  if (!job_) return PostJobStartError(job_generation_, kNetUnknownUrlScheme);
  if (context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreStringForKey("url", url().TextWithoutCredentials());
    LogNetworkEvent(kNetworkLogTransactionEvent, NetworkLogPhase::kStart, std::move(params));
    transaction_logged_ = true;
  }
  job_->Start();
}

void UrlRequest::LogNetworkEvent(const char* type, NetworkLogPhase phase,
                                 base::ValueDictionary params) {
  if (context_ == nullptr || !context_->HasNetworkLogObservers()) return;
  NetworkLogEvent event;
  event.type = type;
  event.phase = phase;
  event.source = identifier_;
  event.params = std::move(params);
  context_->NotifyNetworkEvent(event);
}

void UrlRequest::EndLoggedTransaction(int status_or_error) {
  // The flag pairs each logged start with one end. HandleResponseHeaders closes it with the
  // status, such as 404, and the later call from NotifyCompleted then finds nothing open.
  if (!transaction_logged_) return;
  transaction_logged_ = false;
  base::ValueDictionary params;
  params.StoreIntegerForKey(status_or_error < 0 ? "net_error" : "status", status_or_error);
  LogNetworkEvent(kNetworkLogTransactionEvent, NetworkLogPhase::kEnd, std::move(params));
}

bool UrlRequest::GetLoadTimingRecord(LoadTimingRecord* timing) const {
  if (request_start_.IsNull()) return false;
  // While a job is held, its own record is read; afterwards the copy taken when the response
  // started serves. The start time is the whole request's, not the last hop's.
  if (job_) {
    *timing = LoadTimingRecord();
    job_->GetLoadTimingRecord(timing);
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
  EndAuthWait();
  // State and generation change before the job is dropped and the network delegate is called, so
  // whatever these set off finds the request already ended.
  status_ = Status::kCanceled;
  net_error_ = kNetAborted;
  ++job_generation_;
  waiting_stage_ = HookStage::kNone;
  DropJob();
  NotifyCompleted();
}

void UrlRequest::NotifyCompleted() {
  // Cancel, Fail and the read results all lead here, and more than one may do so for the same
  // request; the flag lets the first one through.
  if (completed_notified_) return;
  completed_notified_ = true;
  EndLoggedTransaction(net_error_ < 0 ? net_error_ : 0);
  if (context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreIntegerForKey("net_error", net_error_);
    LogNetworkEvent(kNetworkLogRequestEvent, NetworkLogPhase::kEnd, std::move(params));
  }
  if (BaseNetworkDelegate* network = network_delegate()) {
    network->OnCompleted(this, response_started_);
  }
}

int UrlRequest::Read(char* buffer, int size) {
  // An ended request answers from its state: the stored error again, or 0 once the body was read
  // out. Misuse, such as a second read while one is pending, gives kNetInvalidArgument below and
  // changes nothing.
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

// Turns a read's result into state: 0 succeeds, a negative value fails the request, and a count
// leaves it pending. The job is kept, so its timing can still be asked for after the end.
int UrlRequest::NoteReadResult(int result) {
  if (result > 0 && context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreIntegerForKey("bytes", result);
    LogNetworkEvent(kNetworkLogReadEvent, NetworkLogPhase::kNone, std::move(params));
  }
  if (result < 0 && context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreIntegerForKey("net_error", result);
    LogNetworkEvent(kNetworkLogErrorEvent, NetworkLogPhase::kNone, std::move(params));
  }
  if (result == 0) {
    status_ = Status::kSucceeded;
    NotifyCompleted();
  }
  if (result < 0) {
    status_ = Status::kFailed;
    net_error_ = result;
    NotifyCompleted();
  }
  return result;
}

// Decodes and refills raw_ in turns until there is output, an end or an error. raw_offset_ and
// raw_size_ mark what the decoder has not taken yet: 32768 bytes in and 30000 used leave 2768 for
// the next round.
int UrlRequest::ReadDecoded(char* buffer, int size) {
  while (true) {
    // What the decoder holds or can make from the raw bytes in comes first.
    size_t used = 0;
    size_t made = 0;
    bool ok = decoder_->Decode(raw_.get() + raw_offset_, raw_size_ - raw_offset_, &used, buffer,
                               static_cast<size_t>(size), &made);
    raw_offset_ += used;
    if (!ok) return NoteReadResult(kNetContentDecodingFailed);
    // Input may give no output yet, as when just the coding's own header has come in. Returning 0
    // would mean the end, so the loop goes on instead.
    if (made > 0) return NoteReadResult(static_cast<int>(made));
    if (decoder_->finished()) return NoteReadResult(0);
    // A coded body that stops before its coding ends is cut short; an empty one is empty.
    if (raw_ended_) return NoteReadResult(raw_total_ == 0 ? 0 : kNetContentDecodingFailed);
    if (raw_offset_ < raw_size_) continue;
    int result = job_->ReadRawData(raw_.get(), static_cast<int>(kRawReadSize));
    if (result == kNetIoPending) {
      // The job fills raw_, not the caller's buffer. That buffer is remembered for
      // OnJobReadComplete to decode into, so it must stay valid until the delegate is told.
      read_pending_ = true;
      decoded_buffer_ = buffer;
      decoded_size_ = size;
      return kNetIoPending;
    }
    if (result < 0) return NoteReadResult(result);
    raw_offset_ = 0;
    raw_size_ = static_cast<size_t>(result);
    raw_total_ += raw_size_;
    // The end is just noted here; the loop calls the decoder once more without input, so that
    // output it still holds comes out before the end is judged.
    raw_ended_ = result == 0;
  }
}

// Job answers travel as tasks that carry a generation, so a job that answers from inside its Start
// does not re-enter the request, and one that was replaced meanwhile is ignored.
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
  BaseNetworkDelegate* network = network_delegate();
  if (network == nullptr) return HandleResponseHeaders(std::move(headers));
  received_headers_ = std::move(headers);
  override_headers_.reset();
  RunHookResult(
      HookStage::kHeadersReceived,
      network->OnHeadersReceived(this, NewHookCompletion(), received_headers_, &override_headers_));
}

// Ties cookies to this origin: FollowRedirectTo turns them off at the first hop that leaves it.
// Left unset, a redirect puts no such limit on them.
void UrlRequest::set_cookie_origin(const ParsedUrl& url) { cookie_origin_ = OriginOf(url); }

CookieStore* UrlRequest::cookie_store() const {
  // This one gate serves both sending and storing, so kLoadDoNotSendCookies also keeps the
  // response's cookies out of the store.
  if (context_ == nullptr || (load_flags_ & kLoadDoNotSendCookies) != 0) return nullptr;
  return context_->cookie_store();
}

void UrlRequest::AddCookieHeader() {
  CookieStore* store = cookie_store();
  if (store == nullptr) return;
  // Removes a line only if this method added it. A redirect from /a to /b thus gets a line made
  // for /b, while a Cookie header set by the caller is kept.
  if (std::exchange(cookie_header_added_, false)) {
    std::erase_if(extra_headers_, [](const auto& header) {
      return base::EqualIgnoringAsciiCase(header.first, "cookie");
    });
  }
  std::string existing;
  if (GetExtraHeader("Cookie", &existing)) return;  // the caller's own header stands
  // SameSite rules let a top-level GET navigation carry Lax cookies that other cross-site requests
  // may not, so the store has to know which kind this is.
  bool top_level_get = method() == "GET" && resource_record_ &&
                       resource_record_->resource_type == kMainFrameResourceType;
  std::string line =
      store->GetCookieLineForUrl(url(), SameSiteContextOf(url(), site_for_cookies_, top_level_get));
  if (line.empty()) return;
  extra_headers_.emplace_back("Cookie", std::move(line));
  cookie_header_added_ = true;
}

void UrlRequest::HandleResponseHeaders(ResponseHeaders headers) {
  // Comes before the redirect and login tests, so a cookie set by a 302 is handed to the store
  // before the next hop asks for its line.
  if (CookieStore* store = cookie_store()) store->SetCookiesFromResponse(url(), headers);
  EndLoggedTransaction(headers.status_code());
  // True from either test means the request was moved, is waiting, has failed or is gone, so
  // nothing of it may be touched afterwards.
  if (MaybeFollowRedirect(headers)) return;
  if (MaybeAskForLogin(headers)) return;
  GetLoadTimingRecord(&last_timing_);
  // Without a decoder, Read passes the job's bytes straight into the caller's buffer and raw_ is
  // not needed.
  decoder_ = ContentDecoder::Create(job_->GetContentCoding(headers));
  if (decoder_) raw_ = std::make_unique<char[]>(kRawReadSize);
  response_headers_ = std::move(headers);
  response_started_ = true;
  if (BaseNetworkDelegate* network = network_delegate()) {
    base::WeakLink<UrlRequest> alive = weak_links_.GetWeakLink();
    network->OnResponseStarted(this, kNetOk);
    // The network delegate may have destroyed or cancelled the request. The weak link is tested
    // first because status_ cannot be read once the request is gone.
    if (!alive || status_ != Status::kPending) return;
  }
  delegate_->OnResponseStarted(this, kNetOk);
}

void UrlRequest::OnJobStartError(uint64_t generation, int error) {
  if (generation != job_generation_ || status_ != Status::kPending) return;
  Fail(error < 0 ? error : kNetFailed);
}

void UrlRequest::OnJobReadComplete(uint64_t generation, int result) {
  if (generation != job_generation_ || status_ != Status::kPending || !read_pending_) return;
  read_pending_ = false;
  // Under a decoder the result counts raw bytes in raw_, not bytes for the caller. The fields are
  // set just as ReadDecoded sets them after a read that answers at once.
  if (decoder_ && result >= 0) {
    raw_offset_ = 0;
    raw_size_ = static_cast<size_t>(result);
    raw_total_ += raw_size_;
    raw_ended_ = result == 0;
    result = ReadDecoded(decoded_buffer_, decoded_size_);
    // The raw bytes gave no output and another raw read is under way, so the delegate hears
    // nothing yet.
    if (result == kNetIoPending) return;
  } else {
    NoteReadResult(result);
  }
  if (result <= 0) NotifyCompleted();
  // Comes last because the delegate may destroy the request here, as UrlFetcher's core does when
  // its fetch is over.
  delegate_->OnReadCompleted(this, result);
}

bool UrlRequest::MaybeAskForLogin(const ResponseHeaders& headers) {
  if (headers.status_code() == 407) return MaybeAskForProxyLogin(headers);
  if (headers.status_code() != 401 || !url().IsSpecial()) return false;
  proxy_challenge_ = false;
  auto challenge = base::MakeRefCounted<AuthChallengeRecord>();
  // These marks choose the scheme in SetAuth, so those of an earlier challenge must go before this
  // one is examined.
  digest_.reset();
  connection_challenge_ = ConnectionAuthScheme::kNone;
  DigestChallenge digest;
  // Basic is looked for first, then Digest, then the connection schemes; the first one found
  // decides how the login is answered.
  if (FindBasicChallenge(headers, &challenge->scheme, &challenge->realm)) {
    if (AnswerFromCredentialCache(challenge->realm)) return true;
  } else if (FindDigestChallenge(headers, &digest)) {
    challenge->scheme = digest.scheme;
    challenge->realm = digest.realm;
    digest_ = std::move(digest);
  } else {
    if (MaybeAnswerIntegratedLogin(headers)) return true;
    // No scheme here can be answered, so the 401 goes to the delegate as an ordinary response.
    if (connection_challenge_ == ConnectionAuthScheme::kNone) return false;
    challenge->scheme = "NTLM";
  }
  challenge->challenger_host = url().host();
  // Without the floor, a negative port would wrap in the cast: -1 would become 65535.
  challenge->challenger_port = static_cast<uint16_t>(std::max(0, url().EffectivePort()));
  return AskForLogin(std::move(challenge));
}

bool UrlRequest::MaybeAskForProxyLogin(const ResponseHeaders& headers) {
  // Only the HTTP proxy the request went through asks for its own credentials: a 407 from a
  // server (or from no proxy) is an answer like any other.
  std::string host;
  int port = 0;
  if (job_ == nullptr || !job_->GetHttpProxy(&host, &port) || port <= 0 || port > 65535) {
    return false;
  }
  auto challenge = base::MakeRefCounted<AuthChallengeRecord>();
  std::string basic_realm;
  const bool basic =
      FindBasicChallenge(headers, &challenge->scheme, &basic_realm, "Proxy-Authenticate");
  DigestChallenge digest;
  const bool offers_digest = FindDigestChallenge(headers, &digest, "Proxy-Authenticate");
  if (!basic && !offers_digest) return false;
  // The handler is told of the strongest scheme offered, the one the transfer answers.
  if (offers_digest) {
    challenge->scheme = digest.scheme;
    challenge->realm = digest.realm;
  } else {
    challenge->realm = basic_realm;
  }
  // The transfer learns of both schemes, while the handler is shown one: with Basic and Digest
  // offered, the challenge carries Digest's scheme and realm.
  proxy_credentials_.basic = basic;
  proxy_credentials_.digest = offers_digest;
  challenge->is_proxy = true;
  challenge->challenger_host = host;
  challenge->challenger_port = static_cast<uint16_t>(port);
  digest_.reset();
  connection_challenge_ = ConnectionAuthScheme::kNone;
  proxy_challenge_ = true;
  // The stored credentials of the proxy's origin and realm answer first, once per request.
  const bool v6 = host.find(':') != std::string::npos;
  // An IPv6 host holds colons itself and needs brackets, or the port could not be told from it.
  const ParsedUrl proxy_origin("http://" + (v6 ? "[" + host + "]" : host) + ":" +
                               std::to_string(port) + "/");
  // A stored pair is tried once. If the proxy refuses it, the next 407 skips this step and asks
  // for a login instead of sending the same pair again.
  const Credential* stored = basic && proxy_origin.is_valid() && !proxy_credentials_tried_
                                 ? context_->services()->credential_cache()->Find(
                                       proxy_origin, basic_realm, kAuthSchemeBasic)
                                 : nullptr;
  if (stored != nullptr) {
    proxy_credentials_tried_ = true;
    // The 407's body is not read.
    ++job_generation_;
    DropJob();
    RestartWithProxyAuth(stored->user, stored->secret);
    return true;
  }
  return AskForLogin(std::move(challenge));
}

void UrlRequest::RestartWithProxyAuth(const std::u16string& user, const std::u16string& secret) {
  proxy_challenge_ = false;
  proxy_credentials_.user = base::ConvertWideToUtf8(user);
  proxy_credentials_.password = base::ConvertWideToUtf8(secret);
  // StartJob and not BeginJob: a login round repeats the same hop, so the hooks before sending do
  // not run again and no redirect is counted.
  StartJob();
}

// True tells the callers to stop, because the request is waiting, has ended or is gone. False
// hands the 401 or 407 on as an ordinary response, which is why the job is dropped only after
// someone has taken the challenge.
bool UrlRequest::AskForLogin(base::RefPtr<AuthChallengeRecord> challenge) {
  // The request's own delegate may answer the challenge itself.
  base::WeakLink<UrlRequest> alive = weak_links_.GetWeakLink();
  if (delegate_->OnAuthRequired(this, challenge)) {
    if (!alive || status_ != Status::kPending) return true;
    ++job_generation_;
    DropJob();
    // Set after OnAuthRequired has returned, so the delegate must answer later: SetAuth or
    // CancelAuth called from inside it has no effect.
    auth_pending_ = true;
    delegate_answers_auth_ = true;
    return true;
  }
  if (!alive) return true;
  LoginHandlerFactory* factory = GetLoginHandlerFactory();
  if (factory == nullptr) return false;
  base::RefPtr<LoginHandler> handler = factory->CreateLoginHandler(challenge, this);
  if (!handler) return false;
  // The challenge's body is not read: the transfer restarts with credentials or the request
  // fails.
  ++job_generation_;
  DropJob();
  auth_pending_ = true;
  LoginHandlerRegistry::Get()->Add(this, std::move(handler));
  return true;
}

bool UrlRequest::AnswerFromCredentialCache(const std::string& realm) {
  // One try per request: a stored pair that the server refuses brings a second 401, and that one
  // asks for a login.
  if (cached_credentials_tried_) return false;
  const Credential* stored =
      context_->services()->credential_cache()->Find(url(), realm, kAuthSchemeBasic);
  if (stored == nullptr) return false;
  cached_credentials_tried_ = true;
  // The 401's body is not read.
  ++job_generation_;
  DropJob();
  RestartWithBasicAuth(stored->user, stored->secret);
  return true;
}

void UrlRequest::RestartWithBasicAuth(const std::u16string& user, const std::u16string& secret) {
  std::string pair = base::ConvertWideToUtf8(user) + ":" + base::ConvertWideToUtf8(secret);
  // User a and password b make the pair a:b and the header value "Basic YTpi".
  std::string value = "Basic " + base::EncodeBase64(pair.data(), pair.size());
  WipeText(&pair);
  WipeAuthorization(&extra_headers_);
  extra_headers_.emplace_back("Authorization", std::move(value));
  // Remembered so that FollowRedirectTo can remove the header once a redirect leads to another
  // origin.
  auth_origin_ = OriginOf(url());
  StartJob();
}

void UrlRequest::RestartWithDigestAuth(const std::u16string& user, const std::u16string& secret) {
  // RFC 7616 with MD5: HA1 = MD5(user:realm:password), HA2 = MD5(method:uri), and with the
  // "auth" quality of protection the response covers a client nonce and a count.
  const DigestChallenge& digest = *digest_;
  std::string user_text = base::ConvertWideToUtf8(user);
  std::string a1 = user_text + ":" + digest.realm + ":" + base::ConvertWideToUtf8(secret);
  std::string ha1 = base::Md5HexOfText(a1.data(), a1.size());
  WipeText(&a1);
  // The hash and the header must name the same uri: path /a with query x=1 gives /a?x=1, and an
  // empty path counts as /.
  std::string uri = url().path().empty() ? "/" : url().path();
  if (!url().query().empty()) uri += "?" + url().query();
  std::string a2 = method_ + ":" + uri;
  std::string ha2 = base::Md5HexOfText(a2.data(), a2.size());
  std::string value = "Digest username=\"" + user_text + "\", realm=\"" + digest.realm +
                      "\", nonce=\"" + digest.nonce + "\", uri=\"" + uri + "\"";
  std::string answer;
  if (digest.qop_auth) {
    // Eight random bytes become 32 hex digits, of which the first 16 are the client nonce. The
    // count stays at one because each challenge kept in digest_ is answered once.
    uint8_t random[8];
    base::FillRandomBytes(random, sizeof(random));
    std::string cnonce =
        base::Md5HexOfText(reinterpret_cast<const char*>(random), sizeof(random)).substr(0, 16);
    const char* count = "00000001";
    answer = ha1 + ":" + digest.nonce + ":" + count + ":" + cnonce + ":auth:" + ha2;
    value += ", qop=auth, nc=" + std::string(count) + ", cnonce=\"" + cnonce + "\"";
  } else {
    // The form without qop has no client nonce and no count, neither in the hash nor in the
    // header.
    answer = ha1 + ":" + digest.nonce + ":" + ha2;
  }
  value += ", response=\"" + base::Md5HexOfText(answer.data(), answer.size()) + "\"";
  if (!digest.opaque.empty()) value += ", opaque=\"" + digest.opaque + "\"";
  value += ", algorithm=MD5";
  WipeText(&ha1);
  WipeAuthorization(&extra_headers_);
  extra_headers_.emplace_back("Authorization", std::move(value));
  auth_origin_ = OriginOf(url());
  // `digest` refers into digest_, so the reset must come after its last use.
  digest_.reset();
  StartJob();
}

bool UrlRequest::MaybeAnswerIntegratedLogin(const ResponseHeaders& headers) {
  // Once per request: a second challenge after an answer is the server's refusal.
  if (connection_auth_.scheme != ConnectionAuthScheme::kNone) return false;
  const AuthSettings* settings = context_->services()->auth_settings();
  // Negotiate is answered without asking, but only for a host on the allow list; a second list
  // decides on delegation. NTLM is merely noted below, and the false then makes the caller ask for
  // a user and password.
  if (OffersConnectionScheme(headers, ConnectionAuthScheme::kNegotiate) &&
      HostMatchesAllowList(settings->text(), url().host())) {
    ConnectionAuth auth;
    auth.scheme = ConnectionAuthScheme::kNegotiate;
    auth.delegate = HostMatchesAllowList(settings->delegate_text(), url().host());
    // The 401's body is not read.
    ++job_generation_;
    DropJob();
    RestartWithConnectionAuth(std::move(auth));
    return true;
  }
  if (OffersConnectionScheme(headers, ConnectionAuthScheme::kNtlm)) {
    connection_challenge_ = ConnectionAuthScheme::kNtlm;
  }
  return false;
}

void UrlRequest::RestartWithConnectionAuth(ConnectionAuth auth) {
  connection_auth_ = std::move(auth);
  connection_challenge_ = ConnectionAuthScheme::kNone;
  // The transfer writes its own Authorization header, which one of ours would replace.
  WipeAuthorization(&extra_headers_);
  // Ties connection_auth_ to this origin too: leaving it clears the scheme, after which another
  // server's challenge can be answered again.
  auth_origin_ = OriginOf(url());
  StartJob();
}

void UrlRequest::SetAuth(const AuthCredentials& credentials) {
  // Ignored unless a challenge is open, so a late or second answer does not restart the transfer.
  if (!auth_pending_ || status_ != Status::kPending) return;
  auth_pending_ = false;
  delegate_answers_auth_ = false;
  // Each new challenge clears the marks of the other kinds, so at most one of these tests matches.
  // With no mark set, the scheme was Basic.
  if (proxy_challenge_) return RestartWithProxyAuth(credentials.username(), credentials.password());
  if (connection_challenge_ == ConnectionAuthScheme::kNtlm) {
    ConnectionAuth auth;
    auth.scheme = ConnectionAuthScheme::kNtlm;
    auth.user = base::ConvertWideToUtf8(credentials.username());
    auth.password = base::ConvertWideToUtf8(credentials.password());
    return RestartWithConnectionAuth(std::move(auth));
  }
  if (digest_) return RestartWithDigestAuth(credentials.username(), credentials.password());
  RestartWithBasicAuth(credentials.username(), credentials.password());
}

void UrlRequest::CancelAuth() {
  if (!auth_pending_ || status_ != Status::kPending) return;
  // Cleared now although the failure arrives by a task, so a SetAuth made in between is ignored.
  auth_pending_ = false;
  delegate_answers_auth_ = false;
  // Through a posted task, as every delegate call: the caller may still use the request.
  PostJobStartError(job_generation_, kNetAborted);
}

void UrlRequest::EndAuthWait() {
  if (!auth_pending_) return;
  auth_pending_ = false;
  // When the request's delegate took the challenge itself, no login handler was registered and the
  // registry is not told.
  if (std::exchange(delegate_answers_auth_, false)) return;
  LoginHandlerRegistry::Get()->RequestGone(this);
}

void UrlRequest::Fail(int error) {
  EndAuthWait();
  // The state is final before anyone is told, so a Read from a delegate already gets the error.
  // The request's own delegate comes last because it may destroy the request.
  status_ = Status::kFailed;
  net_error_ = error;
  ++job_generation_;
  waiting_stage_ = HookStage::kNone;
  DropJob();
  if (context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreIntegerForKey("net_error", error);
    LogNetworkEvent(kNetworkLogErrorEvent, NetworkLogPhase::kNone, std::move(params));
  }
  if (BaseNetworkDelegate* network = network_delegate()) network->OnResponseStarted(this, error);
  NotifyCompleted();
  delegate_->OnResponseStarted(this, error);
}

bool UrlRequest::MaybeFollowRedirect(const ResponseHeaders& headers) {
  std::string location;
  if (!IsRedirectStatus(headers.status_code()) || !headers.GetValue("location", &location)) {
    return false;
  }
  // A relative location is resolved against the current URL, so /echo stays on the same host.
  ParsedUrl next = url().Resolve(location);
  if (!next.is_valid()) {
    Fail(kNetInvalidUrl);
    return true;
  }
  // A remote site's answer may move the request only within http and https: a file, data, the
  // application's own or a script-answered scheme is what local content reaches, never a server.
  if (IsHttpOrHttps(url()) && !IsHttpOrHttps(next)) {
    Fail(kNetUnsafeRedirect);
    return true;
  }
  response_headers_ = headers;  // the redirect's, while the delegates hear of it
  int code = headers.status_code();
  // A POST answered with 302 becomes a GET without a body. A PUT answered with 302, and whatever
  // is answered with 307 or 308, is sent again unchanged; HEAD stays HEAD.
  bool to_get =
      (code == 303 && method_ != "HEAD") || ((code == 301 || code == 302) && method_ == "POST");
  if (to_get) {
    method_ = "GET";
    upload_.reset();
    // These headers describe the body that was just dropped.
    std::erase_if(extra_headers_, [](const auto& header) {
      return base::EqualIgnoringAsciiCase(header.first, "content-type") ||
             base::EqualIgnoringAsciiCase(header.first, "content-length");
    });
  }
  RedirectRecord redirect{code, method_, next};
  bool defer = false;
  base::WeakLink<UrlRequest> alive = weak_links_.GetWeakLink();
  delegate_->OnRedirectReceived(this, redirect, &defer);
  if (!alive || status_ != Status::kPending) return true;
  if (defer) {
    // The job of the redirect is done with; the next one starts when the delegate follows.
    ++job_generation_;
    DropJob();
    // The request stays pending without a job until FollowDeferredRedirect takes this URL or the
    // request is cancelled.
    deferred_redirect_ = std::move(next);
    return true;
  }
  if (FollowRedirectTo(std::move(next))) BeginJob();
  return true;
}

void UrlRequest::FollowDeferredRedirect() {
  if (!deferred_redirect_ || status_ != Status::kPending) return;
  ParsedUrl next = std::move(*deferred_redirect_);
  // Cleared before the hop is followed, so a second call finds nothing to follow.
  deferred_redirect_.reset();
  if (FollowRedirectTo(std::move(next))) BeginJob();
}

bool UrlRequest::FollowRedirectTo(ParsedUrl next) {
  if (redirect_count() >= kMaxRedirects) {
    Fail(kNetTooManyRedirects);
    return false;
  }
  base::WeakLink<UrlRequest> alive = weak_links_.GetWeakLink();
  if (BaseNetworkDelegate* network = network_delegate()) {
    network->OnBeforeRedirect(this, next);
    if (!alive || status_ != Status::kPending) return false;
  }
  // Credentials stay with the origin they were given for.
  if (!auth_origin_.empty() && OriginOf(next) != auth_origin_) {
    WipeAuthorization(&extra_headers_);
    connection_auth_ = ConnectionAuth();
    auth_origin_.clear();
  }
  if (!cookie_origin_.empty() && OriginOf(next) != cookie_origin_) {
    // With this flag AddCookieHeader returns before it removes its old line, so that line has to
    // be dropped here. The flag stays set even if a later hop comes back to the first origin.
    load_flags_ |= kLoadDoNotSendCookies;
    // The first origin's cookies stay behind too.
    if (std::exchange(cookie_header_added_, false)) {
      std::erase_if(extra_headers_, [](const auto& header) {
        return base::EqualIgnoringAsciiCase(header.first, "cookie");
      });
    }
  }
  url_chain_.push_back(next);
  if (context_ != nullptr && context_->HasNetworkLogObservers()) {
    base::ValueDictionary params;
    params.StoreStringForKey("location", next.TextWithoutCredentials());
    LogNetworkEvent(kNetworkLogRedirectEvent, NetworkLogPhase::kNone, std::move(params));
  }
  delegate_->OnReceivedRedirect(this, next);
  // False tells the caller to leave the request alone, since the delegate may have cancelled or
  // destroyed it; only true permits BeginJob.
  return alive && status_ == Status::kPending;
}

}  // namespace runtime_base
