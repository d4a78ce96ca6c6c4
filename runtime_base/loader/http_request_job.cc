#include "runtime_base/loader/http_request_job.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "crashlib/curl_functions.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/upload_data.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {
namespace {

using crashlib::Curl;

int NetErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return kNetOk;
    case CURLE_COULDNT_RESOLVE_HOST:
      return kNetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kNetConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return kNetTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
      return kNetSslProtocolError;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return kNetCertAuthorityInvalid;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return kNetConnectionReset;
    case CURLE_GOT_NOTHING:
      return kNetEmptyResponse;
    case CURLE_PARTIAL_FILE:
      return kNetContentLengthMismatch;
    case CURLE_WEIRD_SERVER_REPLY:
    // The job runs only for http and https, so an unsupported protocol is the server's answer
    // (HTTP/0.9, or a version this client does not speak), never the address's scheme.
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kNetInvalidResponse;
    case CURLE_URL_MALFORMAT:
      return kNetInvalidUrl;
    default:
      return kNetFailed;
  }
}

}  // namespace

// ---- HttpTransferDriver ----

HttpTransferDriver::HttpTransferDriver() {
  // Without the library no transfer is added: each request fails at its start.
  if (crashlib::LoadCurl() == nullptr) return;
  multi_ = Curl().multi_init();
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpTransferDriver::OnSocket);
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpTransferDriver::OnTimer);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

HttpTransferDriver::~HttpTransferDriver() {
  weak_links_.Invalidate();
  DescriptorWatchPump* pump = DescriptorWatchPump::Current();
  for (const auto& [socket, events] : watched_) {
    if (pump != nullptr) pump->Unwatch(socket);
  }
  if (multi_ != nullptr) Curl().multi_cleanup(multi_);
}

bool HttpTransferDriver::AddTransfer(HttpRequestJob* job, void* easy) {
  if (multi_ == nullptr || DescriptorWatchPump::Current() == nullptr) return false;
  if (Curl().multi_add_handle(multi_, easy) != CURLM_OK) return false;
  jobs_.insert(job);
  return true;
}

void HttpTransferDriver::RemoveTransfer(HttpRequestJob* job, void* easy) {
  std::erase(filled_reads_, job);
  if (jobs_.erase(job) == 0) return;
  Curl().multi_remove_handle(multi_, easy);
}

int HttpTransferDriver::OnSocket(void* /*easy*/, int socket, int what, void* driver_data,
                                 void* /*socket_data*/) {
  auto* driver = static_cast<HttpTransferDriver*>(driver_data);
  DescriptorWatchPump* pump = DescriptorWatchPump::Current();
  if (pump == nullptr) return -1;
  if (what == CURL_POLL_REMOVE) {
    pump->Unwatch(socket);
    driver->watched_.erase(socket);
    return 0;
  }
  uint32_t events = 0;
  if (what & CURL_POLL_IN) events |= kWatchReadable;
  if (what & CURL_POLL_OUT) events |= kWatchWritable;
  if (events == 0) {
    pump->Unwatch(socket);
    driver->watched_.erase(socket);
    return 0;
  }
  // Optimization: libcurl repeats itself for every transfer on a kept connection; the pump is
  // only told of changes.
  auto known = driver->watched_.find(socket);
  if (known != driver->watched_.end() && known->second == events) return 0;
  if (!pump->Watch(socket, events, driver)) return -1;
  driver->watched_[socket] = events;
  return 0;
}

int HttpTransferDriver::OnTimer(void* /*multi*/, long timeout_ms, void* driver_data) {
  auto* driver = static_cast<HttpTransferDriver*>(driver_data);
  if (timeout_ms < 0) {
    driver->timer_deadline_ = base::MonotonicTime();
    return 0;
  }
  driver->timer_deadline_ =
      base::MonotonicTime::Now() + base::Duration::FromMilliseconds(timeout_ms);
  driver->ArmTimer();
  return 0;
}

void HttpTransferDriver::ArmTimer() {
  // Optimization: libcurl moves its timer on every step of every transfer; a task already posted
  // for no later than the deadline serves it (the task looks at the deadline when it runs).
  if (!earliest_timer_task_.IsNull() && earliest_timer_task_ <= timer_deadline_) return;
  earliest_timer_task_ = timer_deadline_;
  // Note: libcurl may not be re-entered from its own callbacks, so even a zero timeout runs from
  // a posted task.
  base::GetCurrentTaskRunner()->PostTaskAfter(
      KILN_FROM_HERE,
      base::BindOnce(&HttpTransferDriver::RunTimer, weak_links_.GetWeakLink(), timer_deadline_),
      timer_deadline_ - base::MonotonicTime::Now());
}

void HttpTransferDriver::RunTimer(base::MonotonicTime posted_for) {
  if (posted_for == earliest_timer_task_) earliest_timer_task_ = base::MonotonicTime();
  if (timer_deadline_.IsNull()) return;
  if (base::MonotonicTime::Now() < timer_deadline_) return ArmTimer();
  timer_deadline_ = base::MonotonicTime();
  Act(CURL_SOCKET_TIMEOUT, 0);
}

void HttpTransferDriver::OnDescriptorReady(int descriptor, uint32_t events) {
  int mask = 0;
  if (events & kWatchReadable) mask |= CURL_CSELECT_IN;
  if (events & kWatchWritable) mask |= CURL_CSELECT_OUT;
  Act(descriptor, mask);
}

void HttpTransferDriver::Act(int socket, int mask) {
  int running = 0;
  Curl().multi_socket_action(multi_, socket, mask, &running);
  // Reads that took bytes during the action complete once, with all of them.
  std::vector<HttpRequestJob*> filled = std::move(filled_reads_);
  filled_reads_.clear();
  for (HttpRequestJob* job : filled) {
    if (jobs_.count(job) != 0) job->CompletePendingRead();
  }
  CollectDone();
}

void HttpTransferDriver::NoteFilledRead(HttpRequestJob* job) { filled_reads_.push_back(job); }

void HttpTransferDriver::CollectDone() {
  int left = 0;
  while (CURLMsg* message = Curl().multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* data = nullptr;
    Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
    auto* job = reinterpret_cast<HttpRequestJob*>(data);
    CURLcode code = message->data.result;
    RemoveTransfer(job, message->easy_handle);
    if (job != nullptr) job->OnTransferDone(code);
  }
}

// ---- HttpRequestJob ----

HttpRequestJob::HttpRequestJob(UrlRequest* request) : RequestJob(request) {}

HttpRequestJob::~HttpRequestJob() { Release(); }

void HttpRequestJob::Release() {
  if (easy_ != nullptr) {
    request()->context()->transfer_driver()->RemoveTransfer(this, easy_);
    Curl().easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (header_list_ != nullptr) Curl().slist_free_all(static_cast<curl_slist*>(header_list_));
  header_list_ = nullptr;
  if (resolve_list_ != nullptr) Curl().slist_free_all(static_cast<curl_slist*>(resolve_list_));
  resolve_list_ = nullptr;
}

void HttpRequestJob::Kill() {
  awaiting_answer_ = false;
  Release();
  RequestJob::Kill();
}

void HttpRequestJob::Start() {
  // Offline: no connection is tried.
  if (request()->context()->IsOffline()) return NotifyStartError(kNetInternetDisconnected);
  UrlRequest* r = request();
  RequestThreadServices* services = r->context()->services();
  check_peer_ = r->url().scheme() == "https" && services->verify_hook();
  LookupResult route;
  if (services->lookup()->ResolveForUrl(r->url(), r->method(), &route, {}, nullptr) == kNetOk) {
    proxies_ = route.servers();
  }
  BeginTransfer();
}

void HttpRequestJob::BeginTransfer() {
  // A transfer made again after a certificate question starts from a clean slate.
  Release();
  header_text_.clear();
  if (crashlib::LoadCurl() == nullptr) return NotifyStartError(kNetFailed);
  easy_ = Curl().easy_init();
  if (easy_ == nullptr) return NotifyStartError(kNetFailed);
  UrlRequest* r = request();
  std::string url = r->url().SpecWithoutFragment();
  Curl().easy_setopt(easy_, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpRequestJob::OnHeaderData);
  Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpRequestJob::OnBodyData);
  Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // Optimization: larger socket reads mean fewer pieces (and fewer completions) per body.
  Curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  const std::string& roots = r->context()->trusted_roots_file();
  if (!roots.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_CAINFO, roots.c_str());
    Curl().easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
  }
  // The user accepted a certificate error at this host: its certificates are not checked, and
  // the application's verify hook is not asked again.
  const bool excepted = r->url().scheme() == "https" && r->context()->AreCertificateErrorsAllowed(
                                                            CertificateExceptionKey(r->url()));
  if (excepted) {
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  ApplyProxy(roots);
  UseCachedAddresses();
  checking_peer_ = check_peer_ && !excepted;
  if (checking_peer_) {
    // The job checks the chain and the name itself (OnPeerChain). Resumed sessions would skip
    // the check, so none are kept.
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
  if (r->url().scheme() == "https") {
    Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &HttpRequestJob::OnTlsContext);
    Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : r->extra_headers()) {
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = Curl().slist_append(list, line.c_str());
  }
  std::string accepted;
  const std::string& agent = r->context()->user_agent();
  // A text with a line break or NUL would add header lines of its own: it is not sent.
  const bool agent_is_safe =
      agent.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
  if (!agent.empty() && agent_is_safe && !r->GetExtraHeader("User-Agent", &accepted)) {
    list = Curl().slist_append(list, ("User-Agent: " + agent).c_str());
  }
  if (!r->GetExtraHeader("Accept-Encoding", &accepted)) {
    list = Curl().slist_append(list, "Accept-Encoding: gzip, deflate");
  }
  // The context's languages, unless the caller named its own.
  const ClientSettings* client = r->context()->services()->client_settings();
  if (client != nullptr && !client->accept_language.empty() &&
      !r->GetExtraHeader("Accept-Language", &accepted)) {
    list = Curl().slist_append(list, ("Accept-Language: " + client->accept_language).c_str());
  }
  // The body goes out at once; a server that refuses it answers anyway.
  list = Curl().slist_append(list, "Expect:");
  header_list_ = list;
  Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, list);

  const std::string& method = r->method();
  if (r->upload()) {
    upload_ = std::make_unique<UploadReader>(r->upload());
    upload_sent_ = 0;
    upload_total_ = r->upload()->TotalSize();
    Curl().easy_setopt(easy_, CURLOPT_POST, 1L);
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(r->upload()->TotalSize()));
    Curl().easy_setopt(easy_, CURLOPT_READFUNCTION, &HttpRequestJob::OnUploadData);
    Curl().easy_setopt(easy_, CURLOPT_READDATA, this);
    if (method != "POST") Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  started_at_ = base::MonotonicTime::Now();
  if (!r->context()->transfer_driver()->AddTransfer(this, easy_)) {
    Curl().easy_cleanup(easy_);
    easy_ = nullptr;
    NotifyStartError(kNetFailed);
  }
}

size_t HttpRequestJob::OnHeaderData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpRequestJob*>(job_data);
  std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") job->header_text_.clear();
  job->header_text_.append(line);
  if (job->header_text_.size() > 256 * 1024) {
    job->error_ = kNetInvalidResponse;
    return 0;
  }
  if (line != "\r\n" && line != "\n") return line.size();
  ResponseHeaders headers;
  // Only HTTP/1.x answers are read: the transfer asks for HTTP/1.1 and nothing else.
  if (!headers.Parse(job->header_text_) || !headers.status_line().starts_with("HTTP/1.")) {
    job->error_ = kNetInvalidResponse;
    return 0;
  }
  job->header_text_.clear();
  // An interim answer (100 Continue and the like) is followed by the real one.
  if (headers.status_code() < 200) return line.size();
  if (!job->headers_done_) {
    job->headers_done_ = true;
    job->NoteHeadersTime();
    job->NotifyHeadersComplete(std::move(headers));
  }
  return line.size();
}

size_t HttpRequestJob::OnBodyData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpRequestJob*>(job_data);
  size_t length = size * count;
  if (!job->headers_done_) {
    job->error_ = kNetInvalidResponse;
    return 0;
  }
  // Optimization: bytes go straight into a waiting read; the read completes when it is full or
  // when the transfer driver's current step ends, so one completion carries every piece libcurl
  // handed over meanwhile.
  if (job->pending_buffer_ != nullptr && job->body_offset_ == job->body_.size()) {
    size_t room = static_cast<size_t>(job->pending_size_ - job->pending_filled_);
    size_t now = std::min(room, length);
    std::memcpy(job->pending_buffer_ + job->pending_filled_, data, now);
    job->pending_filled_ += static_cast<int>(now);
    data += now;
    length -= now;
    // While ReadRawData resumes the transfer, it takes the filled read itself.
    if (!job->in_unpause_) {
      if (job->pending_filled_ == job->pending_size_) {
        job->CompletePendingRead();
      } else if (now > 0) {
        job->request()->context()->transfer_driver()->NoteFilledRead(job);
      }
    }
    // The rest joins an empty buffer, so it never has to pause (which would make libcurl hand
    // the whole piece over again).
    if (length == 0) return size * count;
  }
  if (job->body_.size() - job->body_offset_ >= kMaxBufferedBytes) {
    job->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  job->body_.append(data, length);
  return size * count;
}

size_t HttpRequestJob::OnUploadData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpRequestJob*>(job_data);
  int64_t got = job->upload_->Read(data, size * count);
  if (got < 0) {
    job->error_ = static_cast<int>(got);
    return CURL_READFUNC_ABORT;
  }
  job->upload_sent_ += static_cast<uint64_t>(got);
  if (job->upload_sent_ >= job->upload_total_ && job->timing_.send_end.IsNull()) {
    job->timing_.send_end = base::MonotonicTime::Now();
  }
  return static_cast<size_t>(got);
}

int HttpRequestJob::CopyOut(char* buffer, int size) {
  size_t count = std::min(body_.size() - body_offset_, static_cast<size_t>(size));
  std::memcpy(buffer, body_.data() + body_offset_, count);
  body_offset_ += count;
  if (body_offset_ == body_.size()) {
    body_.clear();
    body_offset_ = 0;
  } else if (body_offset_ > kMaxBufferedBytes) {
    body_.erase(0, body_offset_);
    body_offset_ = 0;
  }
  return static_cast<int>(count);
}

void HttpRequestJob::CompletePendingRead() {
  if (pending_buffer_ == nullptr) return;
  int result;
  if (pending_filled_ > 0) {
    result = pending_filled_;
  } else if (body_.size() > body_offset_) {
    result = CopyOut(pending_buffer_, pending_size_);
  } else if (done_) {
    result = error_;
  } else {
    return;
  }
  pending_buffer_ = nullptr;
  pending_size_ = 0;
  pending_filled_ = 0;
  NotifyReadComplete(result);
}

void HttpRequestJob::SetPendingRead(char* buffer, int size) {
  pending_buffer_ = buffer;
  pending_size_ = size;
  pending_filled_ = 0;
}

int HttpRequestJob::ReadRawData(char* buffer, int size) {
  int result = kNetIoPending;
  if (body_.size() > body_offset_) {
    result = CopyOut(buffer, size);
  } else if (done_) {
    return error_;
  }
  if (paused_ && easy_ != nullptr && body_.size() - body_offset_ < kMaxBufferedBytes / 2) {
    paused_ = false;
    if (result == kNetIoPending) SetPendingRead(buffer, size);
    // Resuming hands the held bytes over at once: into this read when it waits, then into the
    // buffer.
    in_unpause_ = true;
    Curl().easy_pause(easy_, CURLPAUSE_CONT);
    in_unpause_ = false;
    if (result == kNetIoPending && pending_filled_ > 0) {
      result = pending_filled_;
      SetPendingRead(nullptr, 0);
    }
    return result;
  }
  if (result == kNetIoPending) SetPendingRead(buffer, size);
  return result;
}

bool HttpRequestJob::Proxied() const {
  return proxy_index_ < proxies_.size() && !proxies_[proxy_index_].is_direct();
}

void HttpRequestJob::UseCachedAddresses() {
  used_cached_addresses_ = false;
  const ParsedUrl& url = request()->url();
  if (Proxied() || url.host().empty() || IsIpAddressHost(url.host())) return;
  const std::vector<std::string>* addresses =
      request()->context()->services()->cache_owner()->GetCache()->Find(url.host());
  if (addresses == nullptr) return;
  // "+" lets libcurl's copy of the entry age like its own resolutions.
  std::string entry = "+" + url.host() + ":" + std::to_string(url.EffectivePort()) + ":";
  bool any = false;
  for (const std::string& address : *addresses) {
    std::string text = address.find(':') != std::string::npos && address.front() != '['
                           ? "[" + address + "]"
                           : address;
    if (!IsIpAddressHost(text)) continue;  // only addresses go into the entry
    entry += (any ? "," : "") + text;
    any = true;
  }
  if (!any) return;
  resolve_list_ = Curl().slist_append(nullptr, entry.c_str());
  Curl().easy_setopt(easy_, CURLOPT_RESOLVE, resolve_list_);
  used_cached_addresses_ = true;
}

void HttpRequestJob::NoteConnectedAddress() {
  const ParsedUrl& url = request()->url();
  if (easy_ == nullptr || used_cached_addresses_ || Proxied() || url.host().empty() ||
      IsIpAddressHost(url.host())) {
    return;
  }
  char* address = nullptr;
  if (Curl().easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr ||
      *address == '\0') {
    return;
  }
  request()->context()->services()->cache_owner()->GetCache()->Put(url.host(), {address});
}

void HttpRequestJob::ApplyProxy(const std::string& roots) {
  if (!Proxied()) {
    // Direct: no proxy, also none from the environment.
    Curl().easy_setopt(easy_, CURLOPT_PROXY, "");
    return;
  }
  const ProxyServer& server = proxies_[proxy_index_];
  // A SOCKS5 proxy is given the host name; SOCKS4 knows only addresses.
  std::string scheme = server.scheme == "socks5" ? "socks5h" : server.scheme;
  bool v6 = server.host.find(':') != std::string::npos;
  std::string proxy = scheme + "://" + (v6 ? "[" + server.host + "]" : server.host) + ":" +
                      std::to_string(server.port);
  Curl().easy_setopt(easy_, CURLOPT_PROXY, proxy.c_str());
  if (!roots.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_PROXY_CAINFO, roots.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PROXY_CAPATH, nullptr);
  }
}

bool HttpRequestJob::FailedAtProxy(int curl_code) const {
  if (!Proxied()) return false;
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
      return true;
    default:
      return false;
  }
}

int HttpRequestJob::OnTlsContext(void* /*easy*/, void* ssl_context, void* job_data) {
  auto* job = static_cast<HttpRequestJob*>(job_data);
  if (job->checking_peer_) InstallPeerCheck(ssl_context, job);
  // Called only when the server asks for a client certificate.
  SSL_CTX_set_cert_cb(
      static_cast<SSL_CTX*>(ssl_context),
      [](SSL* ssl, void* data) {
        return static_cast<HttpRequestJob*>(data)->OnCertificateAsked(ssl);
      },
      job);
  return CURLE_OK;
}

int HttpRequestJob::OnCertificateAsked(void* ssl) {
  base::RefPtr<ClientIdentity> identity;
  if (!request()->context()->FindClientIdentityChoice(CertificateExceptionKey(request()->url()),
                                                      &identity)) {
    // Note: the handshake ends here, before any request byte goes out; the request fails with
    // kNetClientCertificateNeeded and is made again once an identity (or none) was chosen.
    client_certificate_asked_ = true;
    return 0;
  }
  client_certificate_presented_ = true;
  if (identity == nullptr) return 1;  // on without a certificate
  return PresentClientIdentity(ssl, *identity) ? 1 : 0;
}

bool HttpRequestJob::OnPeerChain(void* store_context) {
  std::string host = request()->url().host();
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  PeerChainCheck check = CheckPeerChain(store_context, host);
  if (!accepted_chain_.empty() && check.ChainBytes() == accepted_chain_) {
    return AcceptPeerChain(store_context, true);
  }
  // Note: the handshake ends here, before any request byte goes out; the transfer is made again
  // once the hook has answered.
  asked_ = std::move(check);
  question_open_ = true;
  return AcceptPeerChain(store_context, false);
}

void HttpRequestJob::AskAboutCertificate() {
  if (++questions_ > kMaxVerifyQuestions) return NotifyStartError(kNetCertInvalid);
  awaiting_answer_ = true;
  // A hook removed since the handshake leaves the verifier's verdict.
  const VerifyHook& hook = request()->context()->services()->verify_hook();
  if (!hook) return OnVerifyAnswer(kVerifyUseVerifierVerdict);
  VerifyRequest question;
  question.host = request()->url().host();
  question.code = asked_.code;
  question.verdict = NetErrorText(asked_.code);
  question.certificate = X509Certificate::CreateFromDer(asked_.leaf, asked_.intermediates);
  hook.Run(std::move(question),
           base::BindRepeating(&HttpRequestJob::OnVerifyAnswer, weak_links_.GetWeakLink()));
}

void HttpRequestJob::OnVerifyAnswer(int32_t code) {
  // Only the first answer counts, and none after the job was killed.
  if (!awaiting_answer_) return;
  awaiting_answer_ = false;
  bool accepted = code == 0 || (code == kVerifyUseVerifierVerdict && asked_.code == 0);
  if (!accepted) return NotifyStartError(asked_.code != 0 ? asked_.code : kNetCertInvalid);
  accepted_chain_ = asked_.ChainBytes();
  BeginTransfer();
}

void HttpRequestJob::OnTransferDone(int curl_code) {
  if (probing_certificate_) return FinishCertificateProbe();
  if (question_open_ && !headers_done_) {
    question_open_ = false;
    if (easy_ != nullptr) {
      Curl().easy_cleanup(easy_);
      easy_ = nullptr;
    }
    return AskAboutCertificate();
  }
  question_open_ = false;
  if (client_certificate_asked_ && !headers_done_) {
    client_certificate_asked_ = false;
    done_ = true;
    headers_done_ = true;
    error_ = kNetClientCertificateNeeded;
    if (easy_ != nullptr) {
      Curl().easy_cleanup(easy_);
      easy_ = nullptr;
    }
    return NotifyStartError(error_);
  }
  if (!headers_done_ && FailedAtProxy(curl_code)) {
    if (easy_ != nullptr) {
      Curl().easy_cleanup(easy_);
      easy_ = nullptr;
    }
    // Nothing of the request went out: the next server may take it.
    if (++proxy_index_ < proxies_.size()) return BeginTransfer();
    error_ = kNetProxyConnectionFailed;
  }
  done_ = true;
  if (error_ == 0) error_ = NetErrorFromCurl(static_cast<CURLcode>(curl_code));
  // A server that asked for a client certificate and ends the connection before answering
  // refused the one presented (or the lack of one).
  if (!headers_done_ && client_certificate_presented_ &&
      (error_ == kNetSslProtocolError || error_ == kNetConnectionReset ||
       error_ == kNetEmptyResponse)) {
    error_ = kNetClientCertificateRefused;
  }
  if (easy_ != nullptr) {
    Curl().easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (!headers_done_ && error_ == kNetCertAuthorityInvalid && StartCertificateProbe()) return;
  if (!headers_done_) {
    headers_done_ = true;
    return NotifyStartError(error_ != 0 ? error_ : kNetEmptyResponse);
  }
  CompletePendingRead();
}

bool HttpRequestJob::StartCertificateProbe() {
  UrlRequest* r = request();
  if (r->url().scheme() != "https") return false;
  easy_ = Curl().easy_init();
  if (easy_ == nullptr) return false;
  // Note: only the handshake runs, so nothing of the request reaches the server that failed the
  // check; its certificate is read, not trusted.
  std::string url = r->url().SpecWithoutFragment();
  Curl().easy_setopt(easy_, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https");
  Curl().easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
  Curl().easy_setopt(easy_, CURLOPT_CERTINFO, 1L);
  Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
  Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, kCertificateProbeTimeoutMs);
  probing_certificate_ = true;
  if (r->context()->transfer_driver()->AddTransfer(this, easy_)) return true;
  probing_certificate_ = false;
  Curl().easy_cleanup(easy_);
  easy_ = nullptr;
  return false;
}

void HttpRequestJob::FinishCertificateProbe() {
  probing_certificate_ = false;
  curl_certinfo* info = nullptr;
  if (Curl().easy_getinfo(easy_, CURLINFO_CERTINFO, &info) == CURLE_OK && info != nullptr &&
      info->num_of_certs > 0) {
    // The server's own certificate comes first; its "Cert:" entry is the PEM text.
    std::string pem;
    for (curl_slist* item = info->certinfo[0]; item != nullptr; item = item->next) {
      std::string_view entry(item->data);
      if (entry.substr(0, 5) == "Cert:") pem = entry.substr(5);
    }
    std::vector<base::RefPtr<X509Certificate>> list =
        X509Certificate::CreateListFromText(pem, kCertificateFormatPem);
    if (!list.empty()) request()->set_peer_certificate(list[0]);
  }
  Curl().easy_cleanup(easy_);
  easy_ = nullptr;
  headers_done_ = true;
  NotifyStartError(error_);
}

void HttpRequestJob::NoteHeadersTime() {
  NoteConnectedAddress();
  timing_.receive_headers_end = base::MonotonicTime::Now();
  // libcurl counts from the transfer's start to the moment the request begins to go out
  // (connection and TLS done).
  curl_off_t before_send = 0;
  if (easy_ != nullptr) Curl().easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &before_send);
  timing_.send_start = started_at_ + base::Duration::FromMicroseconds(before_send);
  if (timing_.send_start > timing_.receive_headers_end) {
    timing_.send_start = timing_.receive_headers_end;
  }
  if (timing_.send_end.IsNull() || timing_.send_end < timing_.send_start) {
    timing_.send_end = timing_.send_start;
  }
}

ContentCoding HttpRequestJob::GetContentCoding(const ResponseHeaders& headers) const {
  int code = headers.status_code();
  if (request()->method() == "HEAD" || code == 204 || code == 304) return ContentCoding::kNone;
  return ContentCodingOf(headers);
}

void HttpRequestJob::GetLoadTimingInfo(LoadTimingInfo* timing) const {
  timing->send_start = timing_.send_start;
  timing->send_end = timing_.send_end;
  timing->receive_headers_end = timing_.receive_headers_end;
}

std::unique_ptr<RequestJob> HttpProtocolHandler::CreateJob(UrlRequest* request) {
  return std::make_unique<HttpRequestJob>(request);
}

}  // namespace runtime_base
