// The transport under every http and https transaction: HttpTransferDriver runs the transfers
// of a RequestContext as one libcurl multi handle on the network thread, watching its sockets
// through the thread's DescriptorWatchPump; HttpWireExchange is one transfer, and
// HttpWireLayer the context's own factory of them (http_exchange.h has the interface).
//
//   HttpWireLayer layer(context);
//   std::unique_ptr<HttpExchange> transaction;
//   layer.CreateTransaction(kDefaultPriority, &transaction);
//
// The transport is kept to bytes on the wire: it never follows redirects, keeps no cookies and
// does not authenticate (UrlRequest does what is wanted of those). The response header block is
// read by ResponseHeaders, so a malformed block fails the request with kNetInvalidResponse.
// Requests say they accept gzip and deflate unless they name codings themselves (the body is
// decoded by the request), and carry the context's client languages (ClientSettings) as
// Accept-Language unless they name languages themselves; headers the context registered as
// client-id headers are left out. Received body bytes go straight into a waiting read (which
// completes once per step of the driver, with every piece that arrived), or wait in the
// transaction until read; past kMaxBufferedBytes the transfer pauses until reads drain it. The
// body sent is read from the request's upload stream; while a read of it waits, the transfer's
// sending pauses. While the context has a certificate-verify hook, an HTTPS handshake whose chain
// the transaction has not accepted yet is ended before anything is sent; it asks the hook and,
// when it accepts, makes the transfer again accepting exactly that chain
// (request_thread_services.h says what the answers mean). When a server asks for a client
// certificate, the transaction presents the identity the context holds for the host (or goes on
// without one when "none" was chosen); while nothing was chosen the handshake ends before
// anything is sent and the start fails with kNetClientCertificateNeeded. A server that then ends
// the connection refused what was presented: kNetClientCertificateRefused. Network thread only.
//
// Each request goes the way the context's proxy rules say (LookupService::ResolveForUrl): direct,
// or through the named HTTP, HTTPS, SOCKS4 or SOCKS5 proxy (a SOCKS5 proxy resolves the host
// itself); when a proxy cannot be reached, or refuses, the next server of the list is tried, and
// after the last one the request fails with kNetProxyConnectionFailed. Under a configuration given
// by a script URL the start waits for the script's answer; when the script cannot be fetched or
// run, requests go direct. Proxies the environment names are
// never used. Host names are looked up in the context's host cache first, and the address a
// direct transfer connected to after resolving a name is put there (request_thread_services.h).

#ifndef RUNTIME_BASE_LOADER_HTTP_WIRE_EXCHANGE_H_
#define RUNTIME_BASE_LOADER_HTTP_WIRE_EXCHANGE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/peer_certificate_check.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {

class HttpWireExchange;
class RequestContext;

class HttpTransferDriver final : public DescriptorWatcher {
 public:
  HttpTransferDriver();
  HttpTransferDriver(const HttpTransferDriver&) = delete;
  HttpTransferDriver& operator=(const HttpTransferDriver&) = delete;
  ~HttpTransferDriver() override;

  // Adds or removes a job's transfer (`easy` is its libcurl easy handle).
  bool AddTransfer(HttpWireExchange* job, void* easy);
  void RemoveTransfer(HttpWireExchange* job, void* easy);

  void OnDescriptorReady(int descriptor, uint32_t events) override;
  // A job's waiting read took bytes during the current step; it completes when the step ends.
  void NoteFilledRead(HttpWireExchange* job);

 private:
  static int OnSocket(void* easy, int socket, int what, void* driver, void* socket_data);
  static int OnTimer(void* multi, long timeout_ms, void* driver);
  void ArmTimer();
  void RunTimer(base::MonotonicTime posted_for);
  void Act(int socket, int mask);
  void CollectDone();

  void* multi_ = nullptr;
  std::set<HttpWireExchange*> jobs_;
  std::map<int, uint32_t> watched_;
  std::vector<HttpWireExchange*> filled_reads_;
  // libcurl's deadline (null: none), and the earliest a posted timer task runs for.
  base::MonotonicTime timer_deadline_;
  base::MonotonicTime earliest_timer_task_;
  base::WeakLinkIssuerFor<HttpTransferDriver> weak_links_{this};
};

class HttpWireExchange final : public HttpExchange, private PeerChecker {
 public:
  static constexpr size_t kMaxBufferedBytes = 1 << 20;
  static constexpr long kReceiveBufferSize = 128 * 1024;
  // The most one read of the upload stream asks for.
  static constexpr int kUploadBufferSize = 64 * 1024;
  // How often one transaction asks the verify hook (a server showing a new chain on every
  // connection).
  static constexpr int kMaxVerifyQuestions = 3;

  // A transfer that moves no byte for this long (waiting for the answer or in the middle of a
  // body) fails as timed out, so a server that stops answering never keeps its request waiting.
  // A transfer held by its reader or waiting for upload data is not counted as stalled.
  static constexpr long kDefaultStallSeconds = 300;
  // The stall limit of transfers set up from now on (seconds, at least 1); tests shorten it.
  static void SetStallSeconds(long seconds);
  static long StallSeconds();

  explicit HttpWireExchange(RequestContext* context);
  ~HttpWireExchange() override;

  int Start(const HttpRequestRecord* info, CompletionCallback callback,
            const TransactionLogContext& log) override;
  int RestartIgnoringLastError(CompletionCallback callback) override;
  int RestartWithCertificate(base::RefPtr<ClientIdentity> identity,
                             CompletionCallback callback) override;
  int RestartWithAuth(const AuthCredentials& credentials, CompletionCallback callback) override;
  bool IsReadyToRestartForAuth() const override;
  int Read(char* buffer, int length, CompletionCallback callback) override;
  int64_t GetTotalReceivedBytes() const override { return received_bytes_; }
  int64_t GetTotalSentBytes() const override { return sent_bytes_; }
  const ResponseHeaders* GetResponseHeaders() const override { return response_headers_.get(); }
  base::RefPtr<X509Certificate> GetPeerCertificate() const override { return peer_certificate_; }
  bool GetLoadTimingRecord(LoadTimingRecord* timing) const override;
  void SetPriority(int32_t priority) override { priority_ = priority; }
  void SetBeforeNetworkStartCallback(BeforeNetworkStartCallback callback) override {
    before_network_start_ = std::move(callback);
  }
  int ResumeNetworkStart() override;
  std::string GetRemoteAddress() const override { return remote_address_; }
  bool GetHttpProxy(std::string* host, int* port) const override;

  // For the driver: the transfer ended with a libcurl result code.
  void OnTransferDone(int curl_code);
  // Completes the waiting read with what is in (bytes, the end or the error), if anything is.
  void CompletePendingRead();

 private:
  static size_t OnHeaderData(char* data, size_t size, size_t count, void* job);
  static size_t OnBodyData(char* data, size_t size, size_t count, void* job);
  static size_t OnUploadData(char* data, size_t size, size_t count, void* job);
  static int OnTlsContext(void* easy, void* ssl_context, void* job);
  bool OnPeerChain(void* store_context) override;
  // The server asked for a client certificate: presents the context's choice for the host, or
  // ends the handshake when none was made. Answers what the TLS library's callback must.
  int OnCertificateAsked(void* ssl);
  // Makes and adds the libcurl transfer (the start error told when it cannot): the upload
  // stream's init first, then the easy handle, then the driver takes it.
  void BeginTransfer();
  void SetUpTransfer();
  void AddTransfer();
  // A restart: the same request again, from nothing received.
  int Restart(CompletionCallback callback);
  int ReadBody(char* buffer, int size);
  void AskAboutCertificate();
  void OnVerifyAnswer(int32_t code);
  // The route of a lookup that answered later (an auto-config script's): the start goes on.
  void OnRouteResolved(int result);
  // Sets the transfer's proxy from the current server of proxies_.
  void ApplyProxy(const std::string& roots);
  // The transfer failed on the way to its proxy, so the next one may be tried.
  bool FailedAtProxy(int curl_code) const;
  bool Proxied() const;
  // Connects to the host cache's live addresses of a host name, when it has them.
  void UseCachedAddresses();
  // Sends the connection where the context's mapping rules say; false when no rule applies.
  bool ApplyHostMapping();
  // Puts the address connected to into the host cache, when it came from a resolution.
  void NoteConnectedAddress();
  void Release();
  // The start's answer: returned by the operation under way, or given to its callback later.
  int BeginOperation(CompletionCallback callback);
  void CompleteStart(int result);
  void CompleteRead(int result);
  // Reads the next piece of the upload stream into upload_buffer_.
  void ReadUpload();
  void OnUploadInit(int result);
  void OnUploadRead(int result);
  int CopyOut(char* buffer, int size);
  void SetPendingRead(char* buffer, int size);
  void NoteHeadersTime();
  // After a certificate error: a handshake alone, unchecked, that reads the server's certificate
  // for the request; false when it could not start (the error is then reported at once).
  bool StartCertificateProbe();
  // Keeps what the handshake showed and reports the certificate error.
  void FinishCertificateProbe();

  static constexpr long kCertificateProbeTimeoutMs = 10000;

  RequestContext* const context_;
  const HttpRequestRecord* info_ = nullptr;
  int32_t priority_ = kDefaultPriority;
  // The callback of the start or restart under way, and of the waiting read.
  CompletionCallback start_callback_;
  CompletionCallback read_callback_;
  // Inside an operation, a start answer is kept here for it to return (kNetIoPending: none).
  bool in_operation_ = false;
  int operation_result_ = kNetIoPending;
  bool started_ = false;
  BeforeNetworkStartCallback before_network_start_;
  bool network_start_asked_ = false;
  bool network_start_deferred_ = false;
  std::unique_ptr<ResponseHeaders> response_headers_;
  base::RefPtr<X509Certificate> peer_certificate_;
  std::string remote_address_;
  std::string authorization_;
  int64_t received_bytes_ = 0;
  int64_t sent_bytes_ = 0;
  void* easy_ = nullptr;
  void* header_list_ = nullptr;
  // The upload stream's bytes not yet handed to libcurl, and whether a read of it waits.
  std::vector<char> upload_buffer_;
  size_t upload_buffered_ = 0;
  size_t upload_offset_ = 0;
  bool upload_reading_ = false;
  bool upload_paused_ = false;
  bool upload_ended_ = false;
  std::string header_text_;
  bool headers_done_ = false;
  // The last answer was a step of an NTLM or Negotiate handshake; its body is not the response's.
  bool skipping_handshake_body_ = false;
  // The transfer goes through an HTTP proxy's tunnel that is not open yet, and the proxy's 407
  // answer to its CONNECT, when it refused.
  bool awaiting_tunnel_ = false;
  std::unique_ptr<ResponseHeaders> tunnel_challenge_;
  // The request goes through an HTTP proxy with credentials for a scheme libcurl answers only
  // after the proxy's first 407, which is not the response (then kept in `tunnel_challenge_`, the
  // response when the transfer ends without another answer).
  bool proxy_probe_pending_ = false;
  std::string body_;
  size_t body_offset_ = 0;
  bool paused_ = false;
  bool done_ = false;
  int error_ = 0;
  // The waiting read, and how much of it is filled.
  char* pending_buffer_ = nullptr;
  int pending_size_ = 0;
  int pending_filled_ = 0;
  bool in_unpause_ = false;
  bool probing_certificate_ = false;
  base::MonotonicTime started_at_;
  LoadTimingRecord timing_;
  // The verify hook: whether handshakes are checked by the job, the check that ended the last
  // one (while a question is open), and the chain the hook accepted.
  bool check_peer_ = false;
  bool checking_peer_ = false;
  // The server asked for a client certificate before any choice was made; a choice (perhaps
  // none) was presented to it.
  bool client_certificate_asked_ = false;
  bool client_certificate_presented_ = false;
  bool question_open_ = false;
  bool awaiting_answer_ = false;
  int questions_ = 0;
  PeerChainCheck asked_;
  std::string accepted_chain_;
  // The proxy servers of the request's rules and the one in use (none: direct).
  std::vector<ProxyServer> proxies_;
  size_t proxy_index_ = 0;
  // A lookup still under way: its answer, its handle and the service to cancel it with.
  LookupResult route_;
  void* pending_lookup_ = nullptr;
  base::WeakLink<LookupService> lookup_service_;
  // The host-cache entry given to libcurl (a curl_slist), and whether one was given.
  void* resolve_list_ = nullptr;
  // The CONNECT_TO entry of a host the context's mapping rules send elsewhere.
  void* connect_to_list_ = nullptr;
  bool used_cached_addresses_ = false;
  base::WeakLinkIssuerFor<HttpWireExchange> weak_links_{this};
};

class HttpWireLayer final : public HttpExchangeFactory {
 public:
  explicit HttpWireLayer(RequestContext* context) : context_(context) {}

  int CreateTransaction(int32_t priority, std::unique_ptr<HttpExchange>* transaction) override;
  void* GetCache() override { return nullptr; }
  RequestContext* GetSession() override { return context_; }

 private:
  RequestContext* const context_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_WIRE_EXCHANGE_H_
