/*
 * Passes one HTTP transaction through the network conditions of the client its request names, and
 * keeps those conditions per partition. ApplyNetworkConditions stores a client's record in the
 * holder's controller and stamps the client on the context. Start then takes the client id off the
 * request and looks up that client's interceptor. Each guarded operation first asks CheckFailed,
 * then runs on the wrapped transaction, and its result goes through Throttle, which may hold it
 * until OnThrottled delivers it. A disconnection is remembered in failed_ and is final for the
 * transaction.
 */
#include "app/services/partitions/emulated_network_transaction.h"

#include <utility>

#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

using runtime_base::kNetInternetDisconnected;
using runtime_base::kNetIoPending;
using runtime_base::kNetOk;

NetworkConditionsHolder::~NetworkConditionsHolder() = default;

NetworkConditionsController* EnsureNetworkConditionsController(NetworkConditionsHolder* holder) {
  if (holder->controller_ == nullptr) {
    holder->controller_ =
        std::make_unique<NetworkConditionsController>(holder->clock_, holder->runner_);
  }
  return holder->controller_.get();
}

void ApplyNetworkConditions(NetworkConditionsHolder* holder, const std::string& client_id,
                            std::unique_ptr<NetworkConditions> conditions) {
  // Read before the move below, which gives the record away.
  const bool set = conditions != nullptr;
  EnsureNetworkConditionsController(holder)->SetConditions(client_id, std::move(conditions));
  // The stamp follows the latest client set. With "a" stamped, setting "b" stamps "b", while
  // clearing "b" instead leaves "a" in place.
  if (set) {
    holder->set_stamped_client(client_id);
  } else if (holder->stamped_client() == client_id) {
    holder->set_stamped_client(std::string());
  }
  // With no context yet, the stamp waits in the holder and the emulating factory copies it when it
  // is made.
  if (runtime_base::RequestContext* context = holder->context()) {
    context->set_emulation_client(holder->stamped_client());
  }
}

void SetNetworkConditions(base::RefPtr<NetworkConditionsHolder> holder, std::string client_id,
                          std::unique_ptr<NetworkConditions> conditions,
                          base::RefPtr<base::TaskRunner> network) {
  // The record is moved into the task once and taken from it once, when the task runs.
  base::BoundCallback task = base::BindOnce(
      [](const base::RefPtr<NetworkConditionsHolder>& holder, const std::string& client,
         std::unique_ptr<NetworkConditions> record) {
        ApplyNetworkConditions(holder.get(), client, std::move(record));
      },
      std::move(holder), std::move(client_id), std::move(conditions));
  // The bound task holds its own reference to the holder, so the caller may drop its reference
  // before the task runs.
  if (network != nullptr) {
    network->PostTask(KILN_FROM_HERE, std::move(task));
    return;
  }
  runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, std::move(task));
}

EmulatedNetworkTransaction::EmulatedNetworkTransaction(
    NetworkConditionsController* controller, std::unique_ptr<runtime_base::HttpExchange> network)
    : controller_(controller), network_(std::move(network)) {}

EmulatedNetworkTransaction::~EmulatedNetworkTransaction() {
  // A non-empty throttle_callback_ means that a result is still waiting in the interceptor, and
  // that wait is cancelled here.
  if (InterceptorUsable() && !throttle_callback_.is_empty()) {
    interceptor_->StopThrottle(throttle_callback_);
  }
  // Cut before the members go, so that a completion arriving during teardown finds no transaction
  // to call.
  weak_links_.Invalidate();
  // The wrapped transaction reads the request copy and its upload stream: it goes first.
  network_.reset();
  custom_request_.reset();
  custom_upload_.reset();
}

// Going offline is noticed here, at the next guarded step, and Fail makes it stick: a client that
// comes back online does not revive this transaction.
int EmulatedNetworkTransaction::CheckFailed() {
  if (failed_) return kNetInternetDisconnected;
  if (InterceptorUsable() && interceptor_->IsOffline()) {
    Fail();
    return kNetInternetDisconnected;
  }
  return kNetOk;
}

int EmulatedNetworkTransaction::Start(const runtime_base::HttpRequestRecord* info,
                                      CompletionCallback callback,
                                      const runtime_base::TransactionLogContext& log) {
  request_ = info;
  std::string client_id;
  // The request may be the caller's own record, so it stays untouched; without the header it is
  // passed on as it is, with no copy.
  if (info->GetHeader(kClientIdHeaderName, &client_id)) {
    // The request is the client's: an own copy, without the header, goes out.
    custom_request_ = std::make_unique<runtime_base::HttpRequestRecord>(*info);
    custom_request_->RemoveHeader(kClientIdHeaderName);
    if (custom_request_->upload != nullptr) {
      // The wrapper reads from the caller's upload stream and replaces it only in the copy.
      custom_upload_ = std::make_unique<EmulatedUploadStream>(custom_request_->upload);
      custom_request_->upload = custom_upload_.get();
    }
    request_ = custom_request_.get();
  }
  // The lookup happens only here. A client that has no conditions at this point leaves the
  // transaction unthrottled, even if some are set later.
  if (!controller_->empty() && !client_id.empty()) {
    if (NetworkInterceptor* interceptor = controller_->FindInterceptor(client_id)) {
      interceptor_ = interceptor->GetWeakLink();
      if (custom_upload_ != nullptr) custom_upload_->SetInterceptor(interceptor_);
    }
  }
  // Checked after the lookup, because before it there is no interceptor that could report offline.
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  return RunStartKind(std::move(callback), [&](CompletionCallback done) {
    return network_->Start(request_, std::move(done), log);
  });
}

// The operation runs exactly once on either path, so the callers' lambdas may capture by reference
// and move their arguments out. The callback is copied into the completion, since an immediate
// result needs it again for Throttle.
template <typename Operation>
int EmulatedNetworkTransaction::RunStartKind(CompletionCallback callback, Operation operation) {
  if (!InterceptorUsable()) return operation(std::move(callback));
  int result = operation(base::BindOnce(&EmulatedNetworkTransaction::OnIoComplete,
                                        weak_links_.GetWeakLink(), callback, Kind::kStart));
  return Throttle(callback, Kind::kStart, result);
}

int EmulatedNetworkTransaction::RestartIgnoringLastError(CompletionCallback callback) {
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  return RunStartKind(std::move(callback), [&](CompletionCallback done) {
    return network_->RestartIgnoringLastError(std::move(done));
  });
}

int EmulatedNetworkTransaction::RestartWithCertificate(
    base::RefPtr<runtime_base::ClientIdentity> identity, CompletionCallback callback) {
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  return RunStartKind(std::move(callback), [&](CompletionCallback done) {
    return network_->RestartWithCertificate(std::move(identity), std::move(done));
  });
}

int EmulatedNetworkTransaction::RestartWithAuth(const runtime_base::AuthCredentials& credentials,
                                                CompletionCallback callback) {
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  return RunStartKind(std::move(callback), [&](CompletionCallback done) {
    return network_->RestartWithAuth(credentials, std::move(done));
  });
}

bool EmulatedNetworkTransaction::IsReadyToRestartForAuth() const {
  return network_->IsReadyToRestartForAuth();
}

int EmulatedNetworkTransaction::Read(char* buffer, int length, CompletionCallback callback) {
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  if (!InterceptorUsable()) return network_->Read(buffer, length, std::move(callback));
  int result = network_->Read(buffer, length,
                              base::BindOnce(&EmulatedNetworkTransaction::OnIoComplete,
                                             weak_links_.GetWeakLink(), callback, Kind::kRead));
  // The end of the data is passed back as it is.
  if (result == 0) return 0;
  // A pending read comes back from Throttle unchanged and is throttled later in OnIoComplete. An
  // end of data that arrives that way does go to the interceptor, as a result of 0.
  return Throttle(callback, Kind::kRead, result);
}

int EmulatedNetworkTransaction::Throttle(const CompletionCallback& callback, Kind kind,
                                         int result) {
  // A completion that arrives after the failure is reported as disconnected, whatever it carried.
  if (failed_) return kNetInternetDisconnected;
  // Errors are not delayed, and neither is kNetIoPending, which is also negative.
  if (!InterceptorUsable() || result < 0) return result;
  base::MonotonicTime send_end;
  if (kind == Kind::kStart) {
    // A start's result is a status and not a byte count, so the bytes received so far are taken
    // from the wrapped transaction.
    throttled_byte_count_ += network_->GetTotalReceivedBytes();
    runtime_base::LoadTimingRecord timing;
    if (network_->GetLoadTimingRecord(&timing) && !timing.send_end.IsNull()) {
      send_end = timing.send_end;
    } else {
      // Without a recorded send end, the interceptor's present time stands in for it.
      send_end = interceptor_->Now();
    }
  }
  // With 300 bytes still counted, a read of 4096 hands the interceptor a total of 4396.
  if (result > 0) throttled_byte_count_ += result;
  // Kept in a member so that the destructor can name this same wait to StopThrottle.
  throttle_callback_ = base::BindRepeating(&EmulatedNetworkTransaction::OnThrottled,
                                           weak_links_.GetWeakLink(), callback);
  int answer = interceptor_->StartThrottle(result, throttled_byte_count_, send_end,
                                           kind == Kind::kStart, false, throttle_callback_);
  // The interceptor answered at once, so there is no wait left to cancel.
  if (answer != kNetIoPending) throttle_callback_.Reset();
  if (answer == kNetInternetDisconnected) Fail();
  return answer;
}

void EmulatedNetworkTransaction::OnIoComplete(CompletionCallback callback, Kind kind, int result) {
  int answer = Throttle(callback, kind, result);
  // OnThrottled will run the callback later; running it here too would complete the operation
  // twice.
  if (answer == kNetIoPending) return;
  callback.RunOnce(answer);
}

void EmulatedNetworkTransaction::OnThrottled(CompletionCallback callback, int32_t result,
                                             int64_t byte_count) {
  // Cleared before the callback runs, because the callback may start the next read, which stores a
  // new wait here, or destroy the transaction. For the same reason the callback comes last.
  throttle_callback_.Reset();
  if (result == kNetInternetDisconnected) Fail();
  // The interceptor's count replaces the total, and later reads add to it.
  throttled_byte_count_ = byte_count;
  callback.RunOnce(result);
}

// The wrapped transaction is kept, so the plain getters can still forward to it after a failure.
void EmulatedNetworkTransaction::Fail() {
  failed_ = true;
  network_->SetBeforeNetworkStartCallback(BeforeNetworkStartCallback());
  if (InterceptorUsable()) interceptor_.Reset();
}

// The count comes straight from the wrapped transaction, not from throttled_byte_count_, so it
// shows bytes that may still be held back.
int64_t EmulatedNetworkTransaction::GetTotalReceivedBytes() const {
  return network_->GetTotalReceivedBytes();
}

int64_t EmulatedNetworkTransaction::GetTotalSentBytes() const {
  return network_->GetTotalSentBytes();
}

const runtime_base::ResponseHeaders* EmulatedNetworkTransaction::GetResponseHeaders() const {
  return network_->GetResponseHeaders();
}

base::RefPtr<runtime_base::X509Certificate> EmulatedNetworkTransaction::GetPeerCertificate() const {
  return network_->GetPeerCertificate();
}

bool EmulatedNetworkTransaction::GetLoadTimingRecord(runtime_base::LoadTimingRecord* timing) const {
  return network_->GetLoadTimingRecord(timing);
}

void EmulatedNetworkTransaction::SetPriority(int32_t priority) { network_->SetPriority(priority); }

void EmulatedNetworkTransaction::SetBeforeNetworkStartCallback(
    BeforeNetworkStartCallback callback) {
  network_->SetBeforeNetworkStartCallback(std::move(callback));
}

int EmulatedNetworkTransaction::ResumeNetworkStart() {
  if (int failed = CheckFailed(); failed != kNetOk) return failed;
  return network_->ResumeNetworkStart();
}

std::string EmulatedNetworkTransaction::GetRemoteAddress() const {
  return network_->GetRemoteAddress();
}

bool EmulatedNetworkTransaction::GetHttpProxy(std::string* host, int* port) const {
  return network_->GetHttpProxy(host, port);
}

}  // namespace app
