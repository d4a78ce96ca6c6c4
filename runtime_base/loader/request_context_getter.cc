#include "runtime_base/loader/request_context_getter.h"

#include <utility>

#include "base/callback/bind.h"

namespace runtime_base {

LazyRequestContextGetter::LazyRequestContextGetter(base::RefPtr<base::TaskRunner> network_runner,
                                                   Builder builder)
    : network_runner_(std::move(network_runner)), builder_(std::move(builder)) {}

LazyRequestContextGetter::~LazyRequestContextGetter() = default;

RequestContext* LazyRequestContextGetter::GetContext() {
  if (context_ == nullptr) {
    if (!builder_.is_empty()) context_ = builder_.RunOnce();
    if (context_ == nullptr) context_ = std::make_unique<RequestContext>();
  }
  return context_.get();
}

void LazyRequestContextGetter::OnLastRelease() const {
  auto* self = const_cast<LazyRequestContextGetter*>(this);
  if (network_runner_ == nullptr || network_runner_->IsCurrentSequence()) {
    delete self;
    return;
  }
  bool posted = network_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](LazyRequestContextGetter* getter) { delete getter; }, self));
  if (!posted) delete self;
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
