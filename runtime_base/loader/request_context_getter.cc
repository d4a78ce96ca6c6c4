#include "runtime_base/loader/request_context_getter.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"

namespace runtime_base {

LazyRequestContextGetter::LazyRequestContextGetter(base::RefPtr<base::TaskRunner> network_runner,
                                                   Builder builder)
    : network_runner_(std::move(network_runner)), builder_(std::move(builder)) {}

LazyRequestContextGetter::~LazyRequestContextGetter() = default;

void LazyRequestContextGetter::AddShutdownObserver(ShutdownObserver* observer) {
  if (shutting_down_) return;
  if (std::find(shutdown_observers_.begin(), shutdown_observers_.end(), observer) ==
      shutdown_observers_.end()) {
    shutdown_observers_.push_back(observer);
  }
}

void LazyRequestContextGetter::RemoveShutdownObserver(ShutdownObserver* observer) {
  std::erase(shutdown_observers_, observer);
}

void LazyRequestContextGetter::NotifyContextShuttingDown() {
  if (std::exchange(shutting_down_, true)) return;
  // Each observer is taken off before it is told, so one that removes itself (or another) finds
  // the list as it should be.
  while (!shutdown_observers_.empty()) {
    ShutdownObserver* observer = shutdown_observers_.front();
    shutdown_observers_.erase(shutdown_observers_.begin());
    observer->OnContextShuttingDown();
  }
}

RequestContext* LazyRequestContextGetter::GetContext() {
  if (context_ == nullptr) {
    if (!builder_.is_empty()) context_ = builder_.RunOnce();
    if (context_ == nullptr) context_ = std::make_unique<RequestContext>();
  }
  return context_.get();
}

void RequestContextGetter::OnLastRelease() const {
  base::RefPtr<base::TaskRunner> runner = GetNetworkTaskRunner();
  if (runner == nullptr || runner->IsCurrentSequence()) {
    delete this;
    return;
  }
  // When the network thread takes no more tasks, nothing can use the context any more.
  if (!runner->PostDeletion(KILN_FROM_HERE, &RequestContextGetter::Delete, this)) delete this;
}

namespace {

class StandaloneGetter final : public RequestContextGetter {
 public:
  StandaloneGetter(base::RefPtr<base::TaskRunner> network_runner,
                   std::function<void(RequestContext*)> setup)
      : network_runner_(std::move(network_runner)), setup_(std::move(setup)) {}

  RequestContext* GetContext() override {
    if (!context_) {
      context_ = std::make_unique<RequestContext>();
      if (setup_) setup_(context_.get());
      setup_ = nullptr;
    }
    return context_.get();
  }
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override { return network_runner_; }

 private:
  base::RefPtr<base::TaskRunner> network_runner_;
  std::function<void(RequestContext*)> setup_;
  std::unique_ptr<RequestContext> context_;
};

class BorrowingGetter final : public RequestContextGetter {
 public:
  BorrowingGetter(base::RefPtr<base::TaskRunner> network_runner, RequestContext* context)
      : network_runner_(std::move(network_runner)), context_(context) {}

  RequestContext* GetContext() override { return context_; }
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override { return network_runner_; }

 private:
  base::RefPtr<base::TaskRunner> network_runner_;
  RequestContext* context_;
};

}  // namespace

base::RefPtr<RequestContextGetter> MakeStandaloneRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, std::function<void(RequestContext*)> setup) {
  return base::MakeRefCounted<StandaloneGetter>(std::move(network_runner), std::move(setup));
}

base::RefPtr<RequestContextGetter> MakeBorrowingRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, RequestContext* context) {
  return base::MakeRefCounted<BorrowingGetter>(std::move(network_runner), context);
}

std::unique_ptr<ContextRunners> MakeContextRunners(base::RefPtr<base::TaskRunner> network_runner,
                                                   base::RefPtr<base::TaskRunner> file_runner) {
  auto runners = std::make_unique<ContextRunners>();
  runners->network_runner = std::move(network_runner);
  runners->file_runner = std::move(file_runner);
  return runners;
}

std::unique_ptr<RequestContext> RequestContextBuilder::Build() {
  auto context = std::make_unique<RequestContext>();
  if (runners_) context->set_file_task_runner(runners_->file_runner);
  return context;
}

}  // namespace runtime_base
