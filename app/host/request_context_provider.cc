#include "app/host/request_context_provider.h"

#include "app/host/application_switches.h"
#include "base/callback/code_location.h"
#include "base/process/process_environment.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

runtime_base::RequestContext* RequestContextHolder::GetContext() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (context_) return context_.get();
  runtime_base::RequestContextBuilder builder;
  base::RefPtr<base::TaskRunner> network_runner =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo);
  base::RefPtr<base::TaskRunner> file_runner =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
  builder.set_runners(runtime_base::MakeContextRunners(network_runner, file_runner));
  context_ = builder.Build();
  return context_.get();
}

base::RefPtr<base::TaskRunner> RequestContextHolder::GetNetworkTaskRunner() const {
  return runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo);
}

bool RequestContextHolder::has_context() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return context_ != nullptr;
}

void RequestContextHolder::OnLastRelease() const {
  // The context belongs to the network thread: it is destroyed there while that thread runs.
  base::RefPtr<base::TaskRunner> runner = GetNetworkTaskRunner();
  if (context_ && runner && !runner->IsCurrentSequence()) {
    auto destroy = [](const RequestContextHolder* holder) { delete holder; };
    if (runner->PostDeletion(KILN_FROM_HERE, +destroy, this)) return;
  }
  delete this;
}

RequestContextProvider::RequestContextProvider()
    : holder_(base::MakeRefCounted<RequestContextHolder>()) {
  // The login registry exists before any request can meet a challenge.
  runtime_base::LoginHandlerRegistry::Get();
}

void RequestContextProvider::GetAddressMap(AddressMapCallback callback) {
  std::unique_ptr<base::ProcessEnvironment> environment = base::ProcessEnvironment::Create();
  std::string scope;
  if (!environment->Read(kPresetVariable, &scope)) scope = kPresetValue;
  AddressMap map;
  map.emplace(runtime_base::ParsedUrl(kAddressMapPrefix + scope), std::u16string());
  callback.RunOnce(map, holder_.get());
}

}  // namespace app
