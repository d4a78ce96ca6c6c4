#include "runtime_base/loader/request_context.h"

#include "base/text/ascii_case.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/data_request_job.h"
#include "runtime_base/loader/http_request_job.h"
#include "runtime_base/loader/http_wire_exchange.h"
#include "runtime_base/loader/proxy_script_evaluator.h"
#include "runtime_base/loader/request_thread_services.h"

namespace runtime_base {

std::string CertificateExceptionKey(const ParsedUrl& url) {
  return url.host() + ":" + std::to_string(url.EffectivePort());
}

RequestContext::RequestContext() {
  handlers_["http"] = std::make_unique<HttpProtocolHandler>();
  handlers_["https"] = std::make_unique<HttpProtocolHandler>();
  handlers_["data"] = std::make_unique<DataProtocolHandler>();
}

RequestContext::~RequestContext() {
  // An auto-config fetch runs on this context: it ends while the context is whole.
  if (services_) services_->lookup()->StopScriptWork();
  job_factory_.reset();
  handlers_.clear();
  transaction_factory_.reset();
  driver_.reset();
  cookie_store_.reset();  // writes a persistent store's last changes
}

HttpExchangeFactory* RequestContext::http_exchange_factory() {
  if (!transaction_factory_) transaction_factory_ = NewNetworkLayer();
  return transaction_factory_.get();
}

std::unique_ptr<HttpExchangeFactory> RequestContext::NewNetworkLayer() {
  return std::make_unique<HttpWireLayer>(this);
}

void RequestContext::RegisterClientIdHeaders(const std::set<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (client_id_header_.empty()) client_id_header_ = name;
    client_id_headers_.insert(base::LowerAsciiLetters(name));
  }
}

bool RequestContext::IsClientIdHeader(std::string_view name) const {
  return !client_id_headers_.empty() &&
         client_id_headers_.count(base::LowerAsciiLetters(name)) != 0;
}

RequestThreadServices* RequestContext::services() {
  if (!services_) {
    services_ = std::make_unique<RequestThreadServices>();
    services_->lookup()->set_script_loader(NewProxyScriptLoader(this));
  }
  return services_.get();
}

void RequestContext::ChooseClientIdentity(const std::string& host_port,
                                          base::RefPtr<ClientIdentity> identity) {
  client_identities_.insert_or_assign(host_port, std::move(identity));
}

bool RequestContext::FindClientIdentityChoice(const std::string& host_port,
                                              base::RefPtr<ClientIdentity>* identity) const {
  auto found = client_identities_.find(host_port);
  if (found == client_identities_.end()) return false;
  *identity = found->second;
  return true;
}

void RequestContext::set_cookie_store(std::unique_ptr<CookieStore> store) {
  cookie_store_ = std::move(store);
}

void RequestContext::SetProtocolHandler(const std::string& scheme,
                                        std::unique_ptr<ProtocolHandler> handler) {
  if (handler) {
    handlers_[scheme] = std::move(handler);
  } else {
    handlers_.erase(scheme);
  }
}

ProtocolHandler* RequestContext::GetProtocolHandler(const std::string& scheme) const {
  auto it = handlers_.find(scheme);
  return it == handlers_.end() ? nullptr : it->second.get();
}

HttpTransferDriver* RequestContext::transfer_driver() {
  if (!driver_) driver_ = std::make_unique<HttpTransferDriver>();
  return driver_.get();
}

void RequestContext::AddNetworkLogObserver(NetworkLogObserver* observer) {
  for (NetworkLogObserver* known : log_observers_) {
    if (known == observer) return;
  }
  log_observers_.push_back(observer);
}

void RequestContext::RemoveNetworkLogObserver(NetworkLogObserver* observer) {
  std::erase(log_observers_, observer);
}

void RequestContext::NotifyNetworkEvent(const NetworkLogEvent& event) const {
  // A copy: an observer may remove itself while it is told.
  const std::vector<NetworkLogObserver*> observers = log_observers_;
  for (NetworkLogObserver* observer : observers) observer->OnNetworkEvent(event);
}

}  // namespace runtime_base
