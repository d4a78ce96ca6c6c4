#include "runtime_base/loader/http_wire_exchange.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/base64.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "crashlib/curl_functions.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/upload_body_stream.h"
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

std::atomic<long> g_stall_seconds{HttpWireExchange::kDefaultStallSeconds};

}  // namespace

void HttpWireExchange::SetStallSeconds(long seconds) {
  g_stall_seconds.store(seconds < 1 ? 1 : seconds, std::memory_order_relaxed);
}

long HttpWireExchange::StallSeconds() { return g_stall_seconds.load(std::memory_order_relaxed); }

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

bool HttpTransferDriver::AddTransfer(HttpWireExchange* job, void* easy) {
  if (multi_ == nullptr || DescriptorWatchPump::Current() == nullptr) return false;
  if (Curl().multi_add_handle(multi_, easy) != CURLM_OK) return false;
  jobs_.insert(job);
  return true;
}

void HttpTransferDriver::RemoveTransfer(HttpWireExchange* job, void* easy) {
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
  std::vector<HttpWireExchange*> filled = std::move(filled_reads_);
  filled_reads_.clear();
  for (HttpWireExchange* job : filled) {
    if (jobs_.count(job) != 0) job->CompletePendingRead();
  }
  CollectDone();
}

void HttpTransferDriver::NoteFilledRead(HttpWireExchange* job) { filled_reads_.push_back(job); }

void HttpTransferDriver::CollectDone() {
  int left = 0;
  while (CURLMsg* message = Curl().multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* data = nullptr;
    Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
    auto* job = reinterpret_cast<HttpWireExchange*>(data);
    CURLcode code = message->data.result;
    RemoveTransfer(job, message->easy_handle);
    if (job != nullptr) job->OnTransferDone(code);
  }
}

// ---- HttpWireExchange ----

HttpWireExchange::HttpWireExchange(RequestContext* context) : context_(context) {}

HttpWireExchange::~HttpWireExchange() {
  if (pending_lookup_ != nullptr && lookup_service_) {
    lookup_service_->CancelResolve(pending_lookup_);
  }
  awaiting_answer_ = false;
  Release();
  WipeText(&authorization_);
}

void HttpWireExchange::Release() {
  if (easy_ != nullptr) {
    context_->transfer_driver()->RemoveTransfer(this, easy_);
    Curl().easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (header_list_ != nullptr) Curl().slist_free_all(static_cast<curl_slist*>(header_list_));
  header_list_ = nullptr;
  if (resolve_list_ != nullptr) Curl().slist_free_all(static_cast<curl_slist*>(resolve_list_));
  resolve_list_ = nullptr;
  if (connect_to_list_ != nullptr) {
    Curl().slist_free_all(static_cast<curl_slist*>(connect_to_list_));
  }
  connect_to_list_ = nullptr;
}

bool HttpWireExchange::ApplyHostMapping() {
  const ParsedUrl& url = info_->url;
  std::string host;
  int port = url.EffectivePort();
  if (Proxied() || !context_->host_mapping_rules().Rewrite(url.host(), &host, &port)) return false;
  // The connection goes to the mapped host; the request keeps its URL and Host header.
  std::string entry = url.host() + ":" + std::to_string(url.EffectivePort()) + ":" + host + ":" +
                      std::to_string(port);
  connect_to_list_ = Curl().slist_append(nullptr, entry.c_str());
  Curl().easy_setopt(easy_, CURLOPT_CONNECT_TO, connect_to_list_);
  return true;
}

int HttpWireExchange::BeginOperation(CompletionCallback callback) {
  start_callback_ = std::move(callback);
  in_operation_ = true;
  operation_result_ = kNetIoPending;
  BeginTransfer();
  in_operation_ = false;
  int result = operation_result_;
  operation_result_ = kNetIoPending;
  if (result != kNetIoPending) start_callback_.Reset();
  return result;
}

void HttpWireExchange::CompleteStart(int result) {
  // Answered from inside the operation: it returns the answer itself.
  if (in_operation_) {
    operation_result_ = result;
    return;
  }
  if (start_callback_.is_empty()) return;
  start_callback_.RunOnce(result);
}

void HttpWireExchange::CompleteRead(int result) {
  if (read_callback_.is_empty()) return;
  read_callback_.RunOnce(result);
}

int HttpWireExchange::Start(const HttpRequestRecord* info, CompletionCallback callback,
                            const TransactionLogContext& /*log*/) {
  KILN_CHECK(!started_, "a transaction starts once");
  started_ = true;
  info_ = info;
  priority_ = info->priority;
  RequestThreadServices* services = context_->services();
  check_peer_ = info->url.scheme() == "https" && services->verify_hook();
  LookupService* lookup = services->lookup();
  int route = lookup->ResolveForUrl(
      info->url, info->method, &route_,
      base::BindRepeating(&HttpWireExchange::OnRouteResolved, weak_links_.GetWeakLink()),
      &pending_lookup_);
  if (route == kNetIoPending) {
    lookup_service_ = lookup->GetWeakLink();
    start_callback_ = std::move(callback);
    return kNetIoPending;
  }
  if (route == kNetOk) proxies_ = route_.servers();
  return BeginOperation(std::move(callback));
}

void HttpWireExchange::OnRouteResolved(int result) {
  pending_lookup_ = nullptr;
  lookup_service_.Reset();
  // A lookup that failed goes direct.
  if (result == kNetOk) proxies_ = route_.servers();
  in_operation_ = true;
  operation_result_ = kNetIoPending;
  BeginTransfer();
  in_operation_ = false;
  int answer = operation_result_;
  operation_result_ = kNetIoPending;
  // The start's callback runs last: its owner may destroy this transaction from it.
  if (answer != kNetIoPending) CompleteStart(answer);
}

int HttpWireExchange::RestartIgnoringLastError(CompletionCallback callback) {
  if (info_ == nullptr) return kNetFailed;
  if (info_->url.scheme() == "https") {
    context_->AllowCertificateErrors(CertificateExceptionKey(info_->url));
  }
  return Restart(std::move(callback));
}

int HttpWireExchange::RestartWithCertificate(base::RefPtr<ClientIdentity> identity,
                                             CompletionCallback callback) {
  if (info_ == nullptr) return kNetFailed;
  context_->ChooseClientIdentity(CertificateExceptionKey(info_->url), std::move(identity));
  return Restart(std::move(callback));
}

int HttpWireExchange::RestartWithAuth(const AuthCredentials& credentials,
                                      CompletionCallback callback) {
  if (info_ == nullptr) return kNetFailed;
  std::string pair = base::ConvertWideToUtf8(credentials.username()) + ":" +
                     base::ConvertWideToUtf8(credentials.password());
  WipeText(&authorization_);
  authorization_ = "Basic " + base::EncodeBase64(pair.data(), pair.size());
  WipeText(&pair);
  return Restart(std::move(callback));
}

bool HttpWireExchange::IsReadyToRestartForAuth() const {
  return response_headers_ != nullptr &&
         (response_headers_->status_code() == 401 || response_headers_->status_code() == 407);
}

bool HttpWireExchange::GetHttpProxy(std::string* host, int* port) const {
  if (!Proxied()) return false;
  const ProxyServer& server = proxies_[proxy_index_];
  if (server.scheme != "http" && server.scheme != "https") return false;
  *host = server.host;
  *port = server.port;
  return true;
}

int HttpWireExchange::Restart(CompletionCallback callback) {
  // The same request again, from nothing it received.
  response_headers_.reset();
  headers_done_ = false;
  done_ = false;
  error_ = 0;
  body_.clear();
  body_offset_ = 0;
  paused_ = false;
  read_callback_.Reset();
  SetPendingRead(nullptr, 0);
  return BeginOperation(std::move(callback));
}

int HttpWireExchange::ResumeNetworkStart() {
  if (!network_start_deferred_) return kNetOk;
  network_start_deferred_ = false;
  AddTransfer();
  return kNetOk;
}

void HttpWireExchange::BeginTransfer() {
  // A transfer made again after a certificate question starts from a clean slate, its body
  // from the first byte.
  Release();
  header_text_.clear();
  awaiting_tunnel_ = false;
  tunnel_challenge_.reset();
  proxy_probe_pending_ = false;
  upload_buffered_ = 0;
  upload_offset_ = 0;
  upload_reading_ = false;
  upload_paused_ = false;
  upload_ended_ = false;
  if (info_->upload != nullptr) {
    int result = info_->upload->Init(
        base::BindOnce(&HttpWireExchange::OnUploadInit, weak_links_.GetWeakLink()));
    if (result == kNetIoPending) return;
    if (result < 0) return CompleteStart(result);
  }
  SetUpTransfer();
}

void HttpWireExchange::OnUploadInit(int result) {
  if (result < 0) return CompleteStart(result);
  SetUpTransfer();
}

void HttpWireExchange::SetUpTransfer() {
  if (crashlib::LoadCurl() == nullptr) return CompleteStart(kNetFailed);
  easy_ = Curl().easy_init();
  if (easy_ == nullptr) return CompleteStart(kNetFailed);
  const HttpRequestRecord* r = info_;
  std::string url = r->url.SpecWithoutFragment();
  Curl().easy_setopt(easy_, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(easy_, CURLOPT_PRIVATE, this);
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpWireExchange::OnHeaderData);
  Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpWireExchange::OnBodyData);
  Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // Optimization: larger socket reads mean fewer pieces (and fewer completions) per body.
  Curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  // Less than one byte a second over the stall limit ends the transfer (paused transfers are
  // left out of the check).
  Curl().easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, StallSeconds());
  const std::string& roots = context_->trusted_roots_file();
  if (!roots.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_CAINFO, roots.c_str());
    Curl().easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
  }
  // The user accepted a certificate error at this host: its certificates are not checked, and
  // the application's verify hook is not asked again.
  const bool excepted = r->url.scheme() == "https" &&
                        context_->AreCertificateErrorsAllowed(CertificateExceptionKey(r->url));
  if (excepted) {
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  ApplyProxy(roots);
  if (!ApplyHostMapping()) UseCachedAddresses();
  checking_peer_ = check_peer_ && !excepted;
  if (checking_peer_) {
    // The job checks the chain and the name itself (OnPeerChain). Resumed sessions would skip
    // the check, so none are kept.
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
  if (r->url.scheme() == "https") {
    Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &HttpWireExchange::OnTlsContext);
    Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : r->extra_headers) {
    // Client-id headers are for the layers above; they never go out.
    if (context_->IsClientIdHeader(name)) continue;
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = Curl().slist_append(list, line.c_str());
  }
  std::string accepted;
  const std::string& agent = context_->user_agent();
  // A text with a line break or NUL would add header lines of its own: it is not sent.
  const bool agent_is_safe =
      agent.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
  if (!agent.empty() && agent_is_safe && !r->GetHeader("User-Agent", &accepted)) {
    list = Curl().slist_append(list, ("User-Agent: " + agent).c_str());
  }
  if (!r->GetHeader("Accept-Encoding", &accepted)) {
    list = Curl().slist_append(list, "Accept-Encoding: gzip, deflate");
  }
  // The context's languages, unless the caller named its own.
  const ClientSettings* client = context_->services()->client_settings();
  if (client != nullptr && !client->accept_language.empty() &&
      !r->GetHeader("Accept-Language", &accepted)) {
    list = Curl().slist_append(list, ("Accept-Language: " + client->accept_language).c_str());
  }
  if (!authorization_.empty()) {
    list = Curl().slist_append(list, ("Authorization: " + authorization_).c_str());
  }
  // The body goes out at once; a server that refuses it answers anyway.
  list = Curl().slist_append(list, "Expect:");
  header_list_ = list;
  Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, list);
  // NTLM and Negotiate take several exchanges on one connection: libcurl runs them itself.
  const ConnectionAuth& auth = r->connection_auth;
  if (auth.scheme == ConnectionAuthScheme::kNtlm) {
    Curl().easy_setopt(easy_, CURLOPT_HTTPAUTH, CURLAUTH_NTLM);
    Curl().easy_setopt(easy_, CURLOPT_USERNAME, auth.user.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PASSWORD, auth.password.c_str());
  } else if (auth.scheme == ConnectionAuthScheme::kNegotiate) {
    // The process's own ticket: no user name or password of ours.
    Curl().easy_setopt(easy_, CURLOPT_HTTPAUTH, CURLAUTH_NEGOTIATE);
    Curl().easy_setopt(easy_, CURLOPT_USERPWD, ":");
    Curl().easy_setopt(easy_, CURLOPT_GSSAPI_DELEGATION,
                       auth.delegate ? CURLGSSAPI_DELEGATION_FLAG : CURLGSSAPI_DELEGATION_NONE);
  }

  const std::string& method = r->method;
  if (r->upload != nullptr) {
    upload_buffer_.resize(kUploadBufferSize);
    Curl().easy_setopt(easy_, CURLOPT_POST, 1L);
    // A chunked body has no size: libcurl sends it in chunks.
    curl_off_t size = r->upload->is_chunked() ? -1 : static_cast<curl_off_t>(r->upload->size());
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, size);
    Curl().easy_setopt(easy_, CURLOPT_READFUNCTION, &HttpWireExchange::OnUploadData);
    Curl().easy_setopt(easy_, CURLOPT_READDATA, this);
    if (method != "POST") Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (!before_network_start_.is_empty() && !network_start_asked_) {
    network_start_asked_ = true;
    bool defer = false;
    before_network_start_.Run(&defer);
    if (defer) {
      network_start_deferred_ = true;
      return;
    }
  }
  AddTransfer();
}

void HttpWireExchange::AddTransfer() {
  started_at_ = base::MonotonicTime::Now();
  if (!context_->transfer_driver()->AddTransfer(this, easy_)) {
    Curl().easy_cleanup(easy_);
    easy_ = nullptr;
    CompleteStart(kNetFailed);
  }
}

size_t HttpWireExchange::OnHeaderData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpWireExchange*>(job_data);
  std::string_view line(data, size * count);
  job->received_bytes_ += static_cast<int64_t>(line.size());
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
  if (job->awaiting_tunnel_) {
    // The proxy's answer to the tunnel's CONNECT, not the response: a 2xx opens the tunnel; a
    // 407 becomes the response once libcurl has failed the transfer, so that the proxy's
    // challenge can be answered as a server's is.
    if (headers.status_code() / 100 == 2) {
      job->awaiting_tunnel_ = false;
      // A refusal before (the CONNECT that learnt the proxy's challenge) is no longer the answer.
      job->tunnel_challenge_.reset();
    } else if (headers.status_code() == 407) {
      job->tunnel_challenge_ = std::make_unique<ResponseHeaders>(std::move(headers));
    }
    return line.size();
  }
  // So is the proxy's first refusal when libcurl answers its challenge itself; it is the
  // response only when the transfer ends without asking again.
  if (job->proxy_probe_pending_ && !job->headers_done_ && headers.status_code() == 407) {
    job->proxy_probe_pending_ = false;
    job->tunnel_challenge_ = std::make_unique<ResponseHeaders>(std::move(headers));
    job->skipping_handshake_body_ = true;
    return line.size();
  }
  // So is a step of a connection-based handshake: libcurl answers its token and drops its body.
  const ConnectionAuthScheme scheme = job->info_->connection_auth.scheme;
  if (!job->headers_done_ && headers.status_code() == 401 &&
      scheme != ConnectionAuthScheme::kNone && HasConnectionSchemeToken(headers, scheme)) {
    job->skipping_handshake_body_ = true;
    return line.size();
  }
  job->skipping_handshake_body_ = false;
  if (!job->headers_done_) {
    job->headers_done_ = true;
    job->NoteHeadersTime();
    job->response_headers_ = std::make_unique<ResponseHeaders>(std::move(headers));
    job->CompleteStart(kNetOk);
  }
  return line.size();
}

size_t HttpWireExchange::OnBodyData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpWireExchange*>(job_data);
  size_t length = size * count;
  job->received_bytes_ += static_cast<int64_t>(length);
  if (!job->headers_done_ && job->skipping_handshake_body_) return length;
  // The body of a proxy's refusal of the tunnel is not the response's.
  if (job->awaiting_tunnel_) return length;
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
        job->context_->transfer_driver()->NoteFilledRead(job);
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

size_t HttpWireExchange::OnUploadData(char* data, size_t size, size_t count, void* job_data) {
  auto* job = static_cast<HttpWireExchange*>(job_data);
  if (job->error_ != 0) return CURL_READFUNC_ABORT;
  if (job->upload_offset_ == job->upload_buffered_ && !job->upload_ended_) {
    // Nothing in hand: the next piece of the stream, which may come later.
    if (!job->upload_reading_) job->ReadUpload();
    if (job->error_ != 0) return CURL_READFUNC_ABORT;
    if (job->upload_reading_) {
      job->upload_paused_ = true;
      return CURL_READFUNC_PAUSE;
    }
  }
  size_t now = std::min(size * count, job->upload_buffered_ - job->upload_offset_);
  std::memcpy(data, job->upload_buffer_.data() + job->upload_offset_, now);
  job->upload_offset_ += now;
  job->sent_bytes_ += static_cast<int64_t>(now);
  if (job->upload_ended_ && job->upload_offset_ == job->upload_buffered_ &&
      job->timing_.send_end.IsNull()) {
    job->timing_.send_end = base::MonotonicTime::Now();
  }
  return now;
}

void HttpWireExchange::ReadUpload() {
  upload_buffered_ = 0;
  upload_offset_ = 0;
  UploadBodyStream* stream = info_->upload;
  if (stream->IsEOF()) {
    upload_ended_ = true;
    return;
  }
  upload_reading_ = true;
  int result =
      stream->Read(upload_buffer_.data(), static_cast<int>(upload_buffer_.size()),
                   base::BindOnce(&HttpWireExchange::OnUploadRead, weak_links_.GetWeakLink()));
  if (result == kNetIoPending) return;
  upload_reading_ = false;
  if (result < 0) {
    error_ = result;
    return;
  }
  upload_buffered_ = static_cast<size_t>(result);
  if (result == 0 || stream->IsEOF()) upload_ended_ = true;
}

void HttpWireExchange::OnUploadRead(int result) {
  upload_reading_ = false;
  if (result < 0) {
    error_ = result;
  } else {
    upload_buffered_ = static_cast<size_t>(result);
    if (result == 0 || info_->upload->IsEOF()) upload_ended_ = true;
  }
  if (!upload_paused_ || easy_ == nullptr) return;
  // libcurl asks for the bytes again once it is resumed (outside its own callbacks here).
  upload_paused_ = false;
  Curl().easy_pause(easy_, CURLPAUSE_CONT);
}

int HttpWireExchange::CopyOut(char* buffer, int size) {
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

void HttpWireExchange::CompletePendingRead() {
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
  CompleteRead(result);
}

void HttpWireExchange::SetPendingRead(char* buffer, int size) {
  pending_buffer_ = buffer;
  pending_size_ = size;
  pending_filled_ = 0;
}

int HttpWireExchange::Read(char* buffer, int size, CompletionCallback callback) {
  KILN_CHECK(read_callback_.is_empty(), "one read at a time");
  int result = ReadBody(buffer, size);
  if (result == kNetIoPending) read_callback_ = std::move(callback);
  return result;
}

int HttpWireExchange::ReadBody(char* buffer, int size) {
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

bool HttpWireExchange::Proxied() const {
  return proxy_index_ < proxies_.size() && !proxies_[proxy_index_].is_direct();
}

void HttpWireExchange::UseCachedAddresses() {
  used_cached_addresses_ = false;
  const ParsedUrl& url = info_->url;
  if (Proxied() || url.host().empty() || IsIpAddressHost(url.host())) return;
  const std::vector<std::string>* addresses =
      context_->services()->cache_owner()->GetCache()->Find(url.host());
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

void HttpWireExchange::NoteConnectedAddress() {
  const ParsedUrl& url = info_->url;
  if (easy_ == nullptr || used_cached_addresses_ || Proxied() || url.host().empty() ||
      IsIpAddressHost(url.host())) {
    return;
  }
  char* address = nullptr;
  if (Curl().easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr ||
      *address == '\0') {
    return;
  }
  context_->services()->cache_owner()->GetCache()->Put(url.host(), {address});
}

void HttpWireExchange::ApplyProxy(const std::string& roots) {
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
  if (server.scheme == "http" || server.scheme == "https") {
    // An https request goes through a tunnel the proxy opens with CONNECT.
    awaiting_tunnel_ = info_->url.scheme() == "https";
    const ProxyCredentials& credentials = info_->proxy_credentials;
    proxy_probe_pending_ = false;
    if (!credentials.empty()) {
      // Basic alone goes out with the first request. With Digest among the schemes, libcurl
      // first sends the request without credentials, reads the proxy's challenge and answers
      // the strongest scheme offered; that first 407 is not the response.
      long schemes =
          (credentials.basic ? CURLAUTH_BASIC : 0) | (credentials.digest ? CURLAUTH_DIGEST : 0);
      if (schemes == 0) schemes = CURLAUTH_BASIC;
      proxy_probe_pending_ = credentials.digest && !awaiting_tunnel_;
      Curl().easy_setopt(easy_, CURLOPT_PROXYAUTH, schemes);
      Curl().easy_setopt(easy_, CURLOPT_PROXYUSERNAME, credentials.user.c_str());
      Curl().easy_setopt(easy_, CURLOPT_PROXYPASSWORD, credentials.password.c_str());
    }
  }
  if (!roots.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_PROXY_CAINFO, roots.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PROXY_CAPATH, nullptr);
  }
}

bool HttpWireExchange::FailedAtProxy(int curl_code) const {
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

int HttpWireExchange::OnTlsContext(void* /*easy*/, void* ssl_context, void* job_data) {
  auto* job = static_cast<HttpWireExchange*>(job_data);
  // Certificates the user chose to trust anchor chains as the system roots do.
  ApplicationTrustStore::Get().AddAnchorsTo(
      SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context)));
  if (job->checking_peer_) InstallPeerCheck(ssl_context, job);
  // Called only when the server asks for a client certificate.
  SSL_CTX_set_cert_cb(
      static_cast<SSL_CTX*>(ssl_context),
      [](SSL* ssl, void* data) {
        return static_cast<HttpWireExchange*>(data)->OnCertificateAsked(ssl);
      },
      job);
  return CURLE_OK;
}

int HttpWireExchange::OnCertificateAsked(void* ssl) {
  base::RefPtr<ClientIdentity> identity;
  if (!context_->FindClientIdentityChoice(CertificateExceptionKey(info_->url), &identity)) {
    // Note: the handshake ends here, before any request byte goes out; the request fails with
    // kNetClientCertificateNeeded and is made again once an identity (or none) was chosen.
    client_certificate_asked_ = true;
    return 0;
  }
  client_certificate_presented_ = true;
  if (identity == nullptr) return 1;  // on without a certificate
  return PresentClientIdentity(ssl, *identity) ? 1 : 0;
}

bool HttpWireExchange::OnPeerChain(void* store_context) {
  std::string host = info_->url.host();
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

void HttpWireExchange::AskAboutCertificate() {
  if (++questions_ > kMaxVerifyQuestions) return CompleteStart(kNetCertInvalid);
  awaiting_answer_ = true;
  // A hook removed since the handshake leaves the verifier's verdict.
  const VerifyHook& hook = context_->services()->verify_hook();
  if (!hook) return OnVerifyAnswer(kVerifyUseVerifierVerdict);
  VerifyRequest question;
  question.host = info_->url.host();
  question.code = asked_.code;
  question.verdict = NetErrorText(asked_.code);
  question.certificate = X509Certificate::CreateFromDer(asked_.leaf, asked_.intermediates);
  hook.Run(std::move(question),
           base::BindRepeating(&HttpWireExchange::OnVerifyAnswer, weak_links_.GetWeakLink()));
}

void HttpWireExchange::OnVerifyAnswer(int32_t code) {
  // Only the first answer counts, and none after the job was killed.
  if (!awaiting_answer_) return;
  awaiting_answer_ = false;
  bool accepted = code == 0 || (code == kVerifyUseVerifierVerdict && asked_.code == 0);
  if (!accepted) return CompleteStart(asked_.code != 0 ? asked_.code : kNetCertInvalid);
  accepted_chain_ = asked_.ChainBytes();
  BeginTransfer();
}

void HttpWireExchange::OnTransferDone(int curl_code) {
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
    return CompleteStart(error_);
  }
  if (!headers_done_ && tunnel_challenge_ != nullptr) {
    if (easy_ != nullptr) {
      Curl().easy_cleanup(easy_);
      easy_ = nullptr;
    }
    // The proxy wants credentials before it opens the tunnel (or forwards the request): its 407
    // is the response, without a body (the request never reached the server).
    done_ = true;
    headers_done_ = true;
    error_ = 0;
    NoteHeadersTime();
    response_headers_ = std::move(tunnel_challenge_);
    return CompleteStart(kNetOk);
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
    return CompleteStart(error_ != 0 ? error_ : kNetEmptyResponse);
  }
  CompletePendingRead();
}

bool HttpWireExchange::StartCertificateProbe() {
  const HttpRequestRecord* r = info_;
  if (r->url.scheme() != "https") return false;
  easy_ = Curl().easy_init();
  if (easy_ == nullptr) return false;
  // Note: only the handshake runs, so nothing of the request reaches the server that failed the
  // check; its certificate is read, not trusted.
  std::string url = r->url.SpecWithoutFragment();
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
  if (context_->transfer_driver()->AddTransfer(this, easy_)) return true;
  probing_certificate_ = false;
  Curl().easy_cleanup(easy_);
  easy_ = nullptr;
  return false;
}

void HttpWireExchange::FinishCertificateProbe() {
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
    if (!list.empty()) peer_certificate_ = list[0];
  }
  Curl().easy_cleanup(easy_);
  easy_ = nullptr;
  headers_done_ = true;
  CompleteStart(error_);
}

void HttpWireExchange::NoteHeadersTime() {
  NoteConnectedAddress();
  char* address = nullptr;
  if (easy_ != nullptr && Curl().easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address) == CURLE_OK &&
      address != nullptr) {
    remote_address_ = address;
  }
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

bool HttpWireExchange::GetLoadTimingRecord(LoadTimingRecord* timing) const {
  if (timing_.send_start.IsNull()) return false;
  timing->send_start = timing_.send_start;
  timing->send_end = timing_.send_end;
  timing->receive_headers_end = timing_.receive_headers_end;
  return true;
}

int HttpWireLayer::CreateTransaction(int32_t priority, std::unique_ptr<HttpExchange>* transaction) {
  auto made = std::make_unique<HttpWireExchange>(context_);
  made->SetPriority(priority);
  *transaction = std::move(made);
  return kNetOk;
}

}  // namespace runtime_base
