// Emulated network conditions of a partition: NetworkConditionsHolder keeps the partition's
// conditions controller on the network thread, SetNetworkConditions carries a client's conditions
// there from the main thread, and EmulatedNetworkTransaction wraps one transaction of the
// partition so that it fails as disconnected, or is throttled, as its client's conditions say.
//
//   auto holder = base::MakeRefCounted<NetworkConditionsHolder>();
//   SetNetworkConditions(holder, "client", std::move(conditions));   // main thread; null clears
//   // network thread: a request whose kClientIdHeaderName header says "client" now runs under
//   // those conditions; the header itself is taken off before the request goes out
//
// A transaction belongs to a client when its request carries the client-id header; without one
// it is never throttled or failed. Once failed (offline), every guarded operation of a
// transaction answers kNetInternetDisconnected. Everything but SetNetworkConditions lives on the
// network thread and takes no locks; interceptors are held through weak links, since one goes
// when its client's conditions are cleared.

#ifndef APP_SERVICES_PARTITIONS_EMULATED_NETWORK_TRANSACTION_H_
#define APP_SERVICES_PARTITIONS_EMULATED_NETWORK_TRANSACTION_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/services/partitions/network_conditions.h"
#include "app/services/partitions/network_interceptor.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/x509_certificate.h"

namespace runtime_base {
class RequestContext;
}

namespace app {

class EmulatedUploadStream;

// The request header that names a request's emulation client (47 characters).
inline constexpr char kClientIdHeaderName[] = "X-Kiln-Emulate-Network-Conditions-For-Client-Id";

// The controller of one partition. Made on any thread; its controller is made, used and destroyed
// on the network thread (the partition releases its reference there).
class NetworkConditionsHolder final : public base::RefCountedObject {
 public:
  // `clock` and `runner` (may be null: the monotonic clock and the network thread) are given to
  // the controller; the clock must outlive it.
  explicit NetworkConditionsHolder(const base::TickClock* clock = nullptr,
                                   base::RefPtr<base::TaskRunner> runner = nullptr)
      : clock_(clock), runner_(std::move(runner)) {}

  NetworkConditionsController* controller() const { return controller_.get(); }
  // The request context whose requests the partition's client id is stamped on (null: none);
  // set and cleared by the context's emulating transaction factory.
  runtime_base::RequestContext* context() const { return context_; }
  void set_context(runtime_base::RequestContext* context) { context_ = context; }
  // The client id stamped on the context's requests (empty: none); kept here as well, so a
  // context made later starts with it.
  const std::string& stamped_client() const { return stamped_client_; }
  void set_stamped_client(std::string client_id) { stamped_client_ = std::move(client_id); }

 private:
  friend NetworkConditionsController* EnsureNetworkConditionsController(
      NetworkConditionsHolder* holder);
  ~NetworkConditionsHolder() override;

  const base::TickClock* const clock_;
  const base::RefPtr<base::TaskRunner> runner_;
  std::unique_ptr<NetworkConditionsController> controller_;
  runtime_base::RequestContext* context_ = nullptr;
  std::string stamped_client_;
};

// Network thread: the holder's controller, made first when it has none.
NetworkConditionsController* EnsureNetworkConditionsController(NetworkConditionsHolder* holder);

// Network thread: sets (null: clears) the conditions of `client_id` and makes the holder's context
// stamp `client_id` on its requests while it has conditions.
void ApplyNetworkConditions(NetworkConditionsHolder* holder, const std::string& client_id,
                            std::unique_ptr<NetworkConditions> conditions);

// Any thread: posts ApplyNetworkConditions to `network` (null: the host's network thread), in
// order with the requests already posted there.
void SetNetworkConditions(base::RefPtr<NetworkConditionsHolder> holder, std::string client_id,
                          std::unique_ptr<NetworkConditions> conditions,
                          base::RefPtr<base::TaskRunner> network = nullptr);

class EmulatedNetworkTransaction final : public runtime_base::HttpExchange {
 public:
  // `controller` must outlive the transaction.
  EmulatedNetworkTransaction(NetworkConditionsController* controller,
                             std::unique_ptr<runtime_base::HttpExchange> network);
  ~EmulatedNetworkTransaction() override;

  int Start(const runtime_base::HttpRequestRecord* info, CompletionCallback callback,
            const runtime_base::TransactionLogContext& log) override;
  int RestartIgnoringLastError(CompletionCallback callback) override;
  int RestartWithCertificate(base::RefPtr<runtime_base::ClientIdentity> identity,
                             CompletionCallback callback) override;
  int RestartWithAuth(const runtime_base::AuthCredentials& credentials,
                      CompletionCallback callback) override;
  bool IsReadyToRestartForAuth() const override;
  int Read(char* buffer, int length, CompletionCallback callback) override;
  int64_t GetTotalReceivedBytes() const override;
  int64_t GetTotalSentBytes() const override;
  const runtime_base::ResponseHeaders* GetResponseHeaders() const override;
  base::RefPtr<runtime_base::X509Certificate> GetPeerCertificate() const override;
  bool GetLoadTimingRecord(runtime_base::LoadTimingRecord* timing) const override;
  void SetPriority(int32_t priority) override;
  void SetBeforeNetworkStartCallback(BeforeNetworkStartCallback callback) override;
  int ResumeNetworkStart() override;
  std::string GetRemoteAddress() const override;
  bool GetHttpProxy(std::string* host, int* port) const override;

  // For tests: the request description the wrapped transaction was given.
  const runtime_base::HttpRequestRecord* request_for_testing() const { return request_; }
  bool failed() const { return failed_; }

 private:
  enum class Kind { kStart, kRead };

  bool InterceptorUsable() const { return interceptor_ && interceptor_.get() != nullptr; }
  // The check of every guarded operation: kNetInternetDisconnected when failed or offline, else 0.
  int CheckFailed();
  // Runs a start-kind operation of the wrapped transaction through the throttle.
  template <typename Operation>
  int RunStartKind(CompletionCallback callback, Operation operation);
  int Throttle(const CompletionCallback& callback, Kind kind, int result);
  void OnIoComplete(CompletionCallback callback, Kind kind, int result);
  void OnThrottled(CompletionCallback callback, int32_t result, int64_t byte_count);
  void Fail();

  NetworkInterceptor::ThrottleCallback throttle_callback_;
  int64_t throttled_byte_count_ = 0;
  NetworkConditionsController* const controller_;
  base::WeakLink<NetworkInterceptor> interceptor_;
  std::unique_ptr<EmulatedUploadStream> custom_upload_;
  std::unique_ptr<runtime_base::HttpRequestRecord> custom_request_;
  std::unique_ptr<runtime_base::HttpExchange> network_;
  const runtime_base::HttpRequestRecord* request_ = nullptr;
  bool failed_ = false;
  base::WeakLinkIssuerFor<EmulatedNetworkTransaction> weak_links_{this};
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_EMULATED_NETWORK_TRANSACTION_H_
