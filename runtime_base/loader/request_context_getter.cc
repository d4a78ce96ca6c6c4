#include "runtime_base/loader/request_context_getter.h"

#include <utility>

#include "base/callback/bind.h"

namespace runtime_base {

RequestContextGetter::RequestContextGetter(base::RefPtr<base::TaskRunner> network_runner,
                                           Builder builder)
    : network_runner_(std::move(network_runner)), builder_(std::move(builder)) {}

RequestContextGetter::~RequestContextGetter() = default;

RequestContext* RequestContextGetter::GetRequestContext() {
  if (context_ == nullptr) {
    if (!builder_.is_empty()) context_ = builder_.RunOnce();
    if (context_ == nullptr) context_ = std::make_unique<RequestContext>();
  }
  return context_.get();
}

void RequestContextGetter::OnLastRelease() const {
  auto* self = const_cast<RequestContextGetter*>(this);
  if (network_runner_ == nullptr || network_runner_->IsCurrentSequence()) {
    delete self;
    return;
  }
  bool posted = network_runner_->PostTask(
      KILN_FROM_HERE, base::BindOnce([](RequestContextGetter* getter) { delete getter; }, self));
  if (!posted) delete self;
}

}  // namespace runtime_base
