// RequestContext: what the requests of one session share: the table of protocol handlers by
// scheme, the trust settings of HTTPS and the transfer driver of http and https.
//
//   runtime_base::RequestContext context;              // on the network thread
//   context.SetProtocolHandler("file", std::make_unique<FileHandler>());
//   runtime_base::UrlRequest request(&context, ParsedUrl("http://127.0.0.1:8080/"), &delegate);
//
// http, https and data are handled from construction; other schemes are added by their owners
// (the application layer adds file and its own schemes). A context and everything it owns belong
// to the network thread, which must run a DescriptorWatchPump; it must outlive its requests.

#ifndef RUNTIME_BASE_LOADER_REQUEST_CONTEXT_H_
#define RUNTIME_BASE_LOADER_REQUEST_CONTEXT_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/host_mapping_rules.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/network_log.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class BaseNetworkDelegate;
class ClientIdentity;
class CookieStore;
class HttpTransferDriver;
class RequestThreadServices;

// The key of `url`'s host in the certificate exceptions: "host:port" with the effective port.
std::string CertificateExceptionKey(const ParsedUrl& url);

class RequestContext {
 public:
  RequestContext();
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;
  ~RequestContext();

  // Installs (or with null removes) the handler of a lower-case scheme.
  void SetProtocolHandler(const std::string& scheme, std::unique_ptr<ProtocolHandler> handler);
  ProtocolHandler* GetProtocolHandler(const std::string& scheme) const;

  // The factory asked first for every request (null: none). Owned.
  void set_job_factory(std::unique_ptr<JobFactory> factory) { job_factory_ = std::move(factory); }
  JobFactory* job_factory() const { return job_factory_.get(); }

  // The delegate told about every request (null: none). Not owned: it must stay installed, and
  // alive, while requests of this context live.
  void set_network_delegate(BaseNetworkDelegate* delegate) { network_delegate_ = delegate; }
  BaseNetworkDelegate* network_delegate() const { return network_delegate_; }

  // The PEM file of the roots HTTPS servers are checked against; empty: the system's roots.
  void set_trusted_roots_file(std::string path) { trusted_roots_file_ = std::move(path); }
  const std::string& trusted_roots_file() const { return trusted_roots_file_; }

  // Hosts whose certificates are no longer checked, because the user accepted a certificate
  // error there: "host:port" (CertificateExceptionKey). Kept for the context's life.
  void AllowCertificateErrors(const std::string& host_port) {
    certificate_exceptions_.insert(host_port);
  }
  bool AreCertificateErrorsAllowed(const std::string& host_port) const {
    return certificate_exceptions_.count(host_port) != 0;
  }

  // The client identity chosen for a host ("host:port", CertificateExceptionKey); null: go on
  // without one. Kept for the context's life; a later choice replaces it.
  void ChooseClientIdentity(const std::string& host_port, base::RefPtr<ClientIdentity> identity);
  // Whether a choice was made for the host; `*identity` gets it.
  bool FindClientIdentityChoice(const std::string& host_port,
                                base::RefPtr<ClientIdentity>* identity) const;

  // The session's cookies (null: requests carry and keep none). Owned.
  void set_cookie_store(std::unique_ptr<CookieStore> store);
  CookieStore* cookie_store() const { return cookie_store_.get(); }

  // The User-Agent text http and https requests send when they carry none of their own (empty:
  // they send none).
  void set_user_agent(std::string text) { user_agent_ = std::move(text); }
  const std::string& user_agent() const { return user_agent_; }

  // The factory of the http and https transactions (the context's own HttpWireLayer until
  // another is set). A layer above may set one that wraps the context's own: NewNetworkLayer
  // makes one over this context. Owned; set it before requests start.
  void set_http_exchange_factory(std::unique_ptr<HttpExchangeFactory> factory) {
    transaction_factory_ = std::move(factory);
  }
  HttpExchangeFactory* http_exchange_factory();
  std::unique_ptr<HttpExchangeFactory> NewNetworkLayer();

  // Header names (any case) that say which emulation client a request belongs to: the layers
  // above read them, and no transaction ever sends them. Registrations add up.
  void RegisterClientIdHeaders(const std::set<std::string>& names);
  bool IsClientIdHeader(std::string_view name) const;
  // The first registered name (empty: none).
  const std::string& client_id_header() const { return client_id_header_; }
  // The client id the http and https jobs give every request that names none (empty: none), in
  // the first registered client-id header.
  void set_emulation_client(std::string client_id) { emulation_client_ = std::move(client_id); }
  const std::string& emulation_client() const { return emulation_client_; }

  // The network log's observers (not owned; each stays until removed or the context goes). An
  // observer added twice is told once.
  void AddNetworkLogObserver(NetworkLogObserver* observer);
  void RemoveNetworkLogObserver(NetworkLogObserver* observer);
  bool HasNetworkLogObservers() const { return !log_observers_.empty(); }
  void NotifyNetworkEvent(const NetworkLogEvent& event) const;

  // Where http and https connections go instead of the hosts the URLs name (empty: nowhere
  // else). Set it before requests start.
  void set_host_mapping_rules(HostMappingRules rules) { host_mapping_ = std::move(rules); }
  const HostMappingRules& host_mapping_rules() const { return host_mapping_; }

  // The driver of the http and https transfers, made on first use.
  HttpTransferDriver* transfer_driver();

  // The proxy lookup, caches, credentials and hooks of the context, made on first use.
  RequestThreadServices* services();

  // Where the context's jobs do blocking file work (null: none given).
  void set_file_task_runner(base::RefPtr<base::TaskRunner> runner) {
    file_task_runner_ = std::move(runner);
  }
  const base::RefPtr<base::TaskRunner>& file_task_runner() const { return file_task_runner_; }

 private:
  std::unique_ptr<JobFactory> job_factory_;
  BaseNetworkDelegate* network_delegate_ = nullptr;
  std::map<std::string, std::unique_ptr<ProtocolHandler>> handlers_;
  std::string trusted_roots_file_;
  std::string user_agent_;
  HostMappingRules host_mapping_;
  std::unique_ptr<HttpExchangeFactory> transaction_factory_;
  std::set<std::string> client_id_headers_;  // lower case
  std::string client_id_header_;
  std::string emulation_client_;
  std::vector<NetworkLogObserver*> log_observers_;
  std::set<std::string> certificate_exceptions_;
  std::map<std::string, base::RefPtr<ClientIdentity>> client_identities_;
  std::unique_ptr<HttpTransferDriver> driver_;
  std::unique_ptr<CookieStore> cookie_store_;
  std::unique_ptr<RequestThreadServices> services_;
  base::RefPtr<base::TaskRunner> file_task_runner_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_CONTEXT_H_
