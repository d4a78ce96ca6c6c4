/*
 * Wraps the transactions of a request context, and the upload bodies they send, for network
 * emulation. The factory ties a holder to its context and puts an EmulatedNetworkTransaction
 * around each transaction its network layer makes. The upload stream reads from a stream it does
 * not own, which must outlive it, and passes each read through ThrottleRead, whether it finished
 * at once or later. Bytes held by the interceptor reach the reader through OnThrottled.
 */
#include "app/services/partitions/emulated_transaction_factory.h"

#include <set>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"

namespace app {

using runtime_base::kNetIoPending;
using runtime_base::kNetOk;

EmulatedTransactionFactory::EmulatedTransactionFactory(base::RefPtr<NetworkConditionsHolder> holder,
                                                       runtime_base::RequestContext* context)
    : holder_(std::move(holder)),
      controller_(EnsureNetworkConditionsController(holder_.get())),
      network_layer_(context->NewNetworkLayer()) {
  context->RegisterClientIdHeaders(std::set<std::string>{kClientIdHeaderName});
  holder_->set_context(context);
  // Conditions set before the context was made apply to its first request.
  context->set_emulation_client(holder_->stamped_client());
}

EmulatedTransactionFactory::~EmulatedTransactionFactory() {
  // The holder may by now point at another context, whose link must stay.
  if (holder_->context() == network_layer_->GetSession()) holder_->set_context(nullptr);
}

int EmulatedTransactionFactory::CreateTransaction(
    int32_t priority, std::unique_ptr<runtime_base::HttpExchange>* transaction) {
  std::unique_ptr<runtime_base::HttpExchange> network;
  int result = network_layer_->CreateTransaction(priority, &network);
  // On failure the caller's pointer is left untouched.
  if (result != kNetOk) return result;
  *transaction = std::make_unique<EmulatedNetworkTransaction>(controller_, std::move(network));
  return result;
}

EmulatedTransactionFactory* InstallNetworkEmulation(runtime_base::RequestContext* context) {
  // The cast also gives null when the context has no factory, so that case installs one as well.
  auto* factory = dynamic_cast<EmulatedTransactionFactory*>(context->http_exchange_factory());
  if (factory != nullptr) return factory;
  auto made = std::make_unique<EmulatedTransactionFactory>(
      base::MakeRefCounted<NetworkConditionsHolder>(), context);
  // Taken before the move, which leaves made empty.
  factory = made.get();
  context->set_http_exchange_factory(std::move(made));
  return factory;
}

EmulatedUploadStream::EmulatedUploadStream(runtime_base::UploadBodyStream* stream)
    : UploadBodyStream(stream->is_chunked(), stream->identifier()), stream_(stream) {
  // Bound here: the weak links are made after the other members.
  throttle_callback_ =
      base::BindRepeating(&EmulatedUploadStream::OnThrottled, weak_links_.GetWeakLink());
}

EmulatedUploadStream::~EmulatedUploadStream() {
  if (NetworkInterceptor* interceptor = interceptor_.get()) {
    interceptor->StopThrottle(throttle_callback_);
  }
  weak_links_.Invalidate();
}

int EmulatedUploadStream::InitInternal() {
  throttled_byte_count_ = 0;
  int result = stream_->Init(
      base::BindOnce(&EmulatedUploadStream::OnInitCompleted, weak_links_.GetWeakLink()));
  // A chunked body has no size known in advance. A pending start sets the size in OnInitCompleted
  // instead.
  if (result == kNetOk && !is_chunked()) SetSize(stream_->size());
  return result;
}

void EmulatedUploadStream::OnInitCompleted(int result) {
  if (!is_chunked()) SetSize(stream_->size());
  UploadBodyStream::OnInitCompleted(result);
}

int EmulatedUploadStream::ReadInternal(char* buffer, int length) {
  int result = stream_->Read(
      buffer, length,
      base::BindOnce(&EmulatedUploadStream::OnReadCompleted, weak_links_.GetWeakLink()));
  return ThrottleRead(result);
}

void EmulatedUploadStream::OnReadCompleted(int result) {
  int answer = ThrottleRead(result);
  // When the bytes are held, OnThrottled reports the read, so it must not be reported here too.
  if (answer != kNetIoPending) UploadBodyStream::OnReadCompleted(answer);
}

int EmulatedUploadStream::ThrottleRead(int result) {
  // The final chunk is marked before the bytes wait, so the read that carries them ends the body.
  if (is_chunked() && stream_->IsEOF()) SetIsFinalChunk();
  NetworkInterceptor* interceptor = interceptor_.get();
  // Without an interceptor the read passes unthrottled; errors and kNetIoPending pass as they are.
  if (interceptor == nullptr || result < 0) return result;
  // Two reads of 16000 bytes with no wait finished between them give totals of 16000 and then
  // 32000.
  if (result > 0) throttled_byte_count_ += result;
  return interceptor->StartThrottle(result, throttled_byte_count_, base::MonotonicTime(), false,
                                    true, throttle_callback_);
}

void EmulatedUploadStream::OnThrottled(int32_t result, int64_t byte_count) {
  throttled_byte_count_ = byte_count;
  // Calls the base version, since this class's own OnReadCompleted would throttle the same bytes
  // again.
  UploadBodyStream::OnReadCompleted(result);
}

void EmulatedUploadStream::ResetInternal() {
  stream_->Reset();
  throttled_byte_count_ = 0;
  // A wait left from before the reset would otherwise complete a read with old bytes.
  if (NetworkInterceptor* interceptor = interceptor_.get()) {
    interceptor->StopThrottle(throttle_callback_);
  }
}

}  // namespace app
