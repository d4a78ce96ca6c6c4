// EmulatedTransactionFactory: a partition's transaction factory when its network conditions can
// be emulated; it wraps every transaction of the context's own network layer in an
// EmulatedNetworkTransaction. EmulatedUploadStream wraps the body of a request that names a
// client, so that sending it is throttled as upload traffic.
//
//   context->set_http_exchange_factory(
//       std::make_unique<EmulatedTransactionFactory>(holder, context));   // network thread
//   EmulatedTransactionFactory* factory = InstallNetworkEmulation(context);  // or this
//
// The factory registers kClientIdHeaderName with the context (so no transaction sends it) and
// tells the holder which context stamps the client id on its requests. Network thread only.

#ifndef APP_SERVICES_PARTITIONS_EMULATED_TRANSACTION_FACTORY_H_
#define APP_SERVICES_PARTITIONS_EMULATED_TRANSACTION_FACTORY_H_

#include <stdint.h>

#include <memory>

#include "app/services/partitions/emulated_network_transaction.h"
#include "app/services/partitions/network_interceptor.h"
#include "base/memory/weak_link.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/upload_body_stream.h"

namespace app {

class EmulatedTransactionFactory final : public runtime_base::HttpExchangeFactory {
 public:
  // `context` is the shared network state; it owns the factory.
  EmulatedTransactionFactory(base::RefPtr<NetworkConditionsHolder> holder,
                             runtime_base::RequestContext* context);
  ~EmulatedTransactionFactory() override;

  int CreateTransaction(int32_t priority,
                        std::unique_ptr<runtime_base::HttpExchange>* transaction) override;
  void* GetCache() override { return network_layer_->GetCache(); }
  runtime_base::RequestContext* GetSession() override { return network_layer_->GetSession(); }

  NetworkConditionsHolder* holder() const { return holder_.get(); }

 private:
  const base::RefPtr<NetworkConditionsHolder> holder_;
  NetworkConditionsController* const controller_;
  std::unique_ptr<runtime_base::HttpExchangeFactory> network_layer_;
};

// The emulating factory of `context`, installed first (over a fresh holder) when the context
// has another. Network thread.
EmulatedTransactionFactory* InstallNetworkEmulation(runtime_base::RequestContext* context);

class EmulatedUploadStream final : public runtime_base::UploadBodyStream {
 public:
  // `stream` (the request's own body) must outlive this one.
  explicit EmulatedUploadStream(runtime_base::UploadBodyStream* stream);
  ~EmulatedUploadStream() override;

  // Set by the transaction that owns the stream; reads pass straight through until then, and
  // once the interceptor has gone.
  void SetInterceptor(base::WeakLink<NetworkInterceptor> interceptor) {
    interceptor_ = std::move(interceptor);
  }

 private:
  int InitInternal() override;
  int ReadInternal(char* buffer, int length) override;
  void ResetInternal() override;

  void OnInitCompleted(int result);
  void OnReadCompleted(int result);
  int ThrottleRead(int result);
  void OnThrottled(int32_t result, int64_t byte_count);

  NetworkInterceptor::ThrottleCallback throttle_callback_;
  int64_t throttled_byte_count_ = 0;
  runtime_base::UploadBodyStream* const stream_;
  base::WeakLink<NetworkInterceptor> interceptor_;
  base::WeakLinkIssuerFor<EmulatedUploadStream> weak_links_{this};
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_EMULATED_TRANSACTION_FACTORY_H_
