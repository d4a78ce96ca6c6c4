#include "runtime_base/loader/request_context_getter.h"

#include "base/callback/code_location.h"

namespace runtime_base {
namespace {

class StandaloneGetter final : public RequestContextGetter {
 public:
  StandaloneGetter(base::RefPtr<base::TaskRunner> network_runner,
                   std::function<void(RequestContext*)> setup)
      : RequestContextGetter(std::move(network_runner)), setup_(std::move(setup)) {}

  RequestContext* GetRequestContext() override {
    if (!context_) {
      context_ = std::make_unique<RequestContext>();
      if (setup_) setup_(context_.get());
      setup_ = nullptr;
    }
    return context_.get();
  }

 private:
  std::function<void(RequestContext*)> setup_;
  std::unique_ptr<RequestContext> context_;
};

class BorrowingGetter final : public RequestContextGetter {
 public:
  BorrowingGetter(base::RefPtr<base::TaskRunner> network_runner, RequestContext* context)
      : RequestContextGetter(std::move(network_runner)), context_(context) {}

  RequestContext* GetRequestContext() override { return context_; }

 private:
  RequestContext* context_;
};

}  // namespace

void RequestContextGetter::OnLastRelease() const {
  if (!network_runner_ || network_runner_->IsCurrentSequence()) {
    delete this;
    return;
  }
  // Note: when the network thread is gone already there is nowhere better to go.
  if (!network_runner_->PostDeletion(KILN_FROM_HERE, &RequestContextGetter::Delete, this)) {
    delete this;
  }
}

base::RefPtr<RequestContextGetter> MakeStandaloneRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, std::function<void(RequestContext*)> setup) {
  return base::MakeRefCounted<StandaloneGetter>(std::move(network_runner), std::move(setup));
}

base::RefPtr<RequestContextGetter> MakeBorrowingRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, RequestContext* context) {
  return base::MakeRefCounted<BorrowingGetter>(std::move(network_runner), context);
}

}  // namespace runtime_base
