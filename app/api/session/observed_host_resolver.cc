#include "app/api/session/observed_host_resolver.h"

#include <list>
#include <utility>

#include "base/callback/bind.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

// One shared resolution: the key, the inner resolution and the requests waiting for it.
class ResolutionJob {
 public:
  ResolutionJob(ObservedHostResolver* owner, runtime_base::HostResolveKey key,
                ResolutionObserver observer)
      : owner_(owner), key_(std::move(key)), observer_(std::move(observer)) {}
  ~ResolutionJob() { weak_links_.Invalidate(); }

  void Start(int32_t priority, const runtime_base::ResolveLogContext& log);
  // Adds a waiting request and returns its id.
  int64_t AddWaiter(runtime_base::AddressList* addresses, runtime_base::ResolveCompletion done);
  // Drops a waiting request; the job goes when none is left.
  void RemoveWaiter(int64_t id);

  base::WeakLink<ResolutionJob> GetWeakLink() { return weak_links_.GetWeakLink(); }
  const runtime_base::HostResolveKey& key() const { return key_; }

 private:
  struct Waiter {
    int64_t id;
    runtime_base::AddressList* addresses;
    runtime_base::ResolveCompletion completion;
  };

  void OnInnerComplete(int result);
  void OnObserverReply(int32_t code);
  // Completes every waiting request, oldest first, then lets the job go.
  void CompleteAll();
  void Complete(Waiter waiter);

  ObservedHostResolver* owner_;
  runtime_base::HostResolveKey key_;
  ResolutionObserver observer_;
  int inner_result_ = runtime_base::kNetIoPending;
  int32_t observer_result_ = runtime_base::kNetIoPending;
  bool waiting_for_observer_ = true;
  std::list<Waiter> waiters_;
  int64_t next_waiter_id_ = 1;
  runtime_base::AddressList addresses_;
  std::unique_ptr<runtime_base::HostResolver::Request> inner_request_;
  base::WeakLinkIssuerFor<ResolutionJob> weak_links_{this};
};

namespace {

// The handle a requester holds for its place in a shared resolution.
class WaiterHandle : public runtime_base::HostResolver::Request {
 public:
  WaiterHandle(base::WeakLink<ResolutionJob> job, int64_t id) : job_(std::move(job)), id_(id) {}
  ~WaiterHandle() override {
    if (job_.IsValid() && job_.get() != nullptr) job_.get()->RemoveWaiter(id_);
  }

 private:
  base::WeakLink<ResolutionJob> job_;
  int64_t id_;
};

// Main thread: asks the observer; its reply goes back to the network thread.
void AskObserver(ResolutionObserver observer, ResolutionReport report,
                 base::Callback<void(int32_t)> on_reply) {
  observer.Run(report, std::move(on_reply));
}

}  // namespace

void ResolutionJob::Start(int32_t priority, const runtime_base::ResolveLogContext& log) {
  int result = owner_->inner_->Resolve(
      key_, priority, &addresses_, base::BindOnce(&ResolutionJob::OnInnerComplete, GetWeakLink()),
      &inner_request_, log);
  if (result != runtime_base::kNetIoPending) OnInnerComplete(result);
}

int64_t ResolutionJob::AddWaiter(runtime_base::AddressList* addresses,
                                 runtime_base::ResolveCompletion done) {
  int64_t id = next_waiter_id_++;
  waiters_.push_front(Waiter{id, addresses, std::move(done)});
  return id;
}

void ResolutionJob::RemoveWaiter(int64_t id) {
  waiters_.remove_if([id](const Waiter& waiter) { return waiter.id == id; });
  if (!waiters_.empty() || owner_ == nullptr) return;
  // Nobody waits any more: the job goes, cancelling the inner resolution and dropping a late
  // observer answer.
  std::unique_ptr<ResolutionJob> self = owner_->TakeJob(key_);
}

void ResolutionJob::OnInnerComplete(int result) {
  inner_request_.reset();
  inner_result_ = result;
  ResolutionReport report;
  report.host = key_.host;
  report.error_text = runtime_base::NetErrorText(result);
  report.inner_result = result;
  report.host_part = key_.host;
  // The reply may run twice from a script; only the first one finds the job.
  auto reply = base::BindRepeating(
      [](base::WeakLink<ResolutionJob> job, int32_t code) {
        runtime_base::PostTaskToThread(
            runtime_base::kHostThreadIo, KILN_FROM_HERE,
            base::BindOnce(&ResolutionJob::OnObserverReply, std::move(job), code));
      },
      GetWeakLink());
  bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&AskObserver, observer_, std::move(report), std::move(reply)));
  // No main thread to ask: the inner result stands. The answer still comes from a task, so no
  // completion runs inside Resolve.
  if (!posted) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce(&ResolutionJob::OnObserverReply, GetWeakLink(),
                                       int32_t{runtime_base::kNetAborted}));
  }
}

void ResolutionJob::OnObserverReply(int32_t code) {
  if (!waiting_for_observer_) return;
  observer_result_ = code;
  waiting_for_observer_ = false;
  CompleteAll();
}

void ResolutionJob::CompleteAll() {
  // Out of the map first: a completion may ask for the same key again, which then starts anew.
  std::unique_ptr<ResolutionJob> self = owner_->TakeJob(key_);
  while (!waiters_.empty()) {
    Waiter waiter = std::move(waiters_.back());
    waiters_.pop_back();
    Complete(std::move(waiter));
  }
}

void ResolutionJob::Complete(Waiter waiter) {
  if (observer_result_ == runtime_base::kNetAborted) {
    *waiter.addresses = addresses_;
    waiter.completion.RunOnce(inner_result_);
    return;
  }
  waiter.addresses->Reset();
  waiter.addresses->host = key_.host;
  owner_->overridden_->keys.insert(key_);
  waiter.completion.RunOnce(observer_result_);
}

ObservedHostResolver::ObservedHostResolver(OverriddenHostKeys* overridden)
    : ObservedHostResolver(overridden, std::make_unique<runtime_base::SystemHostResolver>()) {}

ObservedHostResolver::ObservedHostResolver(OverriddenHostKeys* overridden,
                                           std::unique_ptr<runtime_base::HostResolver> inner)
    : inner_(std::move(inner)), overridden_(overridden) {}

ObservedHostResolver::~ObservedHostResolver() {
  // The jobs go before the inner resolver their inner requests belong to.
  jobs_.clear();
  inner_.reset();
}

int ObservedHostResolver::Resolve(const runtime_base::HostResolveKey& key, int32_t priority,
                                  runtime_base::AddressList* addresses,
                                  runtime_base::ResolveCompletion completion,
                                  std::unique_ptr<Request>* out_request,
                                  const runtime_base::ResolveLogContext& log) {
  if (observer_.is_empty()) {
    overridden_->keys.clear();
    return inner_->Resolve(key, priority, addresses, std::move(completion), out_request, log);
  }
  out_request->reset();
  ResolutionJob* job = nullptr;
  auto found = jobs_.find(key);
  bool fresh = found == jobs_.end();
  if (fresh) {
    auto made = std::make_unique<ResolutionJob>(this, key, observer_);
    job = made.get();
    jobs_.emplace(key, std::move(made));
  } else {
    job = found->second.get();
  }
  int64_t id = job->AddWaiter(addresses, std::move(completion));
  *out_request = std::make_unique<WaiterHandle>(job->GetWeakLink(), id);
  if (fresh) job->Start(priority, log);
  return runtime_base::kNetIoPending;
}

bool ObservedHostResolver::HasCachedResolution(const runtime_base::HostResolveKey& key) const {
  if (!observer_.is_empty()) return false;
  return inner_->HasCachedResolution(key);
}

std::unique_ptr<ResolutionJob> ObservedHostResolver::TakeJob(
    const runtime_base::HostResolveKey& key) {
  auto found = jobs_.find(key);
  if (found == jobs_.end()) return nullptr;
  std::unique_ptr<ResolutionJob> job = std::move(found->second);
  jobs_.erase(found);
  return job;
}

}  // namespace app
