// HttpExchange: one HTTP exchange on the wire (the request out, the response's headers and
// body in), and HttpExchangeFactory, which makes the transactions of a request context. The
// http and https jobs (http_request_job.h) run each request through a transaction of their
// context's factory, so a layer above (the application's emulated network conditions) can
// replace the factory and wrap every transaction.
//
//   std::unique_ptr<HttpExchange> transaction;
//   int result = context->http_exchange_factory()->CreateTransaction(priority, &transaction);
//   result = transaction->Start(&info, base::BindOnce(&Job::OnStarted, this), log_context);
//   // kNetIoPending: the callback runs with 0 (headers in) or an error; else that answer now
//   result = transaction->Read(buffer, size, base::BindOnce(&Job::OnRead, this));
//
// Answers of the operations that take a completion: 0 or a count, a negative error, or
// kNetIoPending, after which the completion runs exactly once (never from inside the call) unless
// the transaction is destroyed first. The request description and its upload stream must outlive
// the transaction. Headers named by the context's client-id registration
// (RequestContext::RegisterClientIdHeaders) are never sent. Network thread only.

#ifndef RUNTIME_BASE_LOADER_HTTP_EXCHANGE_H_
#define RUNTIME_BASE_LOADER_HTTP_EXCHANGE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class AuthCredentials;
class ClientIdentity;
class RequestContext;
class UploadBodyStream;
class X509Certificate;

// The connection-based schemes the transfer answers itself, over one connection: NTLM with the
// given user ("DOMAIN\\user" names a domain) and password, or Negotiate with the process's own
// ticket (`delegate`: the ticket may be handed on to the server).
enum class ConnectionAuthScheme { kNone = 0, kNtlm = 1, kNegotiate = 2 };
struct ConnectionAuth {
  ConnectionAuth() = default;
  ConnectionAuth(const ConnectionAuth&) = default;
  ConnectionAuth& operator=(const ConnectionAuth&) = default;
  // The password is wiped.
  ~ConnectionAuth();
  ConnectionAuthScheme scheme = ConnectionAuthScheme::kNone;
  std::string user;
  std::string password;
  bool delegate = false;
};

// The Basic credentials a transfer gives its HTTP proxy (on each request through it, and on the
// CONNECT of a tunnel); empty: none. The texts are wiped.
struct ProxyCredentials {
  ProxyCredentials() = default;
  ProxyCredentials(const ProxyCredentials&) = default;
  ProxyCredentials& operator=(const ProxyCredentials&) = default;
  ~ProxyCredentials();
  bool empty() const { return user.empty() && password.empty(); }
  std::string user;
  std::string password;
  // The schemes the proxy's challenge offered. Basic alone is sent with the first request; with
  // Digest on offer the transfer first learns the proxy's challenge and answers the strongest
  // scheme offered, so a password never goes in the clear to a proxy that did not ask for Basic.
  bool basic = true;
  bool digest = false;
};

// What a transaction sends.
struct HttpRequestRecord {
  ParsedUrl url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> extra_headers;
  // The body (null: none); not owned.
  UploadBodyStream* upload = nullptr;
  int32_t priority = kDefaultPriority;
  // Credentials the transfer answers a connection-based challenge with (none by default).
  ConnectionAuth connection_auth;
  ProxyCredentials proxy_credentials;

  // The first value of a header (names compare without case); false when there is none.
  bool GetHeader(std::string_view name, std::string* value) const;
  // Removes every header of that name.
  void RemoveHeader(std::string_view name);
};

// Which log the transaction reports to: the request's serial number (0: none).
struct TransactionLogContext {
  uint64_t source = 0;
};

class HttpExchange {
 public:
  using CompletionCallback = base::Callback<void(int)>;
  // Run before the first connection is made; setting `*defer` holds it until ResumeNetworkStart.
  using BeforeNetworkStartCallback = base::Callback<void(bool* defer)>;

  virtual ~HttpExchange() = default;

  // Sends the request `info` describes; completes when the response's headers are in.
  [[nodiscard]] virtual int Start(const HttpRequestRecord* info, CompletionCallback callback,
                                  const TransactionLogContext& log) = 0;
  // After a certificate error: the same request again, the host's certificate errors accepted.
  [[nodiscard]] virtual int RestartIgnoringLastError(CompletionCallback callback) = 0;
  // After kNetClientCertificateNeeded: again, presenting `identity` (null: none).
  [[nodiscard]] virtual int RestartWithCertificate(base::RefPtr<ClientIdentity> identity,
                                                   CompletionCallback callback) = 0;
  // After a 401 answer: again, with basic credentials.
  [[nodiscard]] virtual int RestartWithAuth(const AuthCredentials& credentials,
                                            CompletionCallback callback) = 0;
  // Whether the last answer asked for credentials.
  virtual bool IsReadyToRestartForAuth() const = 0;

  // Body bytes into `buffer` (valid until the answer): a count, 0 at the end, an error, or
  // kNetIoPending.
  [[nodiscard]] virtual int Read(char* buffer, int length, CompletionCallback callback) = 0;

  // The bytes received so far, headers included.
  virtual int64_t GetTotalReceivedBytes() const = 0;
  // The bytes sent so far, headers included.
  virtual int64_t GetTotalSentBytes() const = 0;
  // The response's headers (null before they are in).
  virtual const ResponseHeaders* GetResponseHeaders() const = 0;
  // The certificate a server showed when it failed the check (null: none).
  virtual base::RefPtr<X509Certificate> GetPeerCertificate() const = 0;
  // The send and receive times known so far; false before the request went out.
  virtual bool GetLoadTimingRecord(LoadTimingRecord* timing) const = 0;
  virtual void SetPriority(int32_t priority) = 0;
  // Replaces (an empty callback removes) the before-network-start callback.
  virtual void SetBeforeNetworkStartCallback(BeforeNetworkStartCallback callback) = 0;
  // Lets a start held by the before-network-start callback go on.
  [[nodiscard]] virtual int ResumeNetworkStart() = 0;
  // The address the transaction connected to ("" before it connected).
  virtual std::string GetRemoteAddress() const = 0;
  // The HTTP proxy the transaction's request went through (its host and port); false for one
  // that went direct or through a SOCKS proxy. What a 407 answer's challenge comes from.
  virtual bool GetHttpProxy(std::string* host, int* port) const { return false; }
};

class HttpExchangeFactory {
 public:
  virtual ~HttpExchangeFactory() = default;

  // A new transaction in `*transaction` (replacing what was there) and 0, or an error that
  // leaves `*transaction` as it was.
  [[nodiscard]] virtual int CreateTransaction(int32_t priority,
                                              std::unique_ptr<HttpExchange>* transaction) = 0;
  // The response cache behind the factory (none is kept: null).
  virtual void* GetCache() = 0;
  // The shared network state the transactions run over.
  virtual RequestContext* GetSession() = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_EXCHANGE_H_
