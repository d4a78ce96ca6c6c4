// RequestContextProvider: what the application host hands the base layer when it asks for the
// network request context: a RequestContextHolder, which builds the context the first time it is
// asked for it and names thread 6 as its network thread, and the address map query.
//
//   auto provider = base::MakeRefCounted<app::RequestContextProvider>();
//   base::RefPtr<app::RequestContextHolder> holder = provider->holder();
//   holder->GetNetworkTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce([holder] {
//     runtime_base::RequestContext* context = holder->GetContext();   // built here, once
//   }));
//   provider->GetAddressMap(base::BindOnce(&UseMap));   // {https://<scope>: u""}
//
// The context is built on the thread that first asks (the base layer asks on thread 6) with
// thread 6's runner for network work and thread 2's for file work; concurrent first asks build
// one context. The holder is counted atomically; its last release destroys the context on
// thread 6 when it is released elsewhere and thread 6 still runs. The provider and the holder may
// be held on any thread.

#ifndef APP_HOST_REQUEST_CONTEXT_PROVIDER_H_
#define APP_HOST_REQUEST_CONTEXT_PROVIDER_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

class RequestContextHolder final : public runtime_base::RequestContextGetter {
 public:
  RequestContextHolder() = default;

  runtime_base::RequestContext* GetContext() override;
  // The runner of thread 6 (null when it is not running).
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override;

  bool has_context() const;

 private:
  ~RequestContextHolder() override = default;
  void OnLastRelease() const override;

  mutable std::mutex mutex_;
  std::unique_ptr<runtime_base::RequestContext> context_;
};

// Orders addresses by their text.
struct ParsedUrlLess {
  bool operator()(const runtime_base::ParsedUrl& a, const runtime_base::ParsedUrl& b) const {
    return a.text() < b.text();
  }
};
using AddressMap = std::map<runtime_base::ParsedUrl, std::u16string, ParsedUrlLess>;

// The address of the application scope: this prefix, then the preset variable's value (or its
// fallback, app/host/application_switches.h).
inline constexpr char kAddressMapPrefix[] = "https://";

class RequestContextProvider : public base::RefCountedObject {
 public:
  using AddressMapCallback = base::Callback<void(const AddressMap&, RequestContextHolder*)>;

  RequestContextProvider();

  const base::RefPtr<RequestContextHolder>& holder() const { return holder_; }

  // Runs `callback` at once with the one-entry map {scope address: empty text} and the holder.
  void GetAddressMap(AddressMapCallback callback);

 private:
  ~RequestContextProvider() override = default;

  base::RefPtr<RequestContextHolder> holder_;
};

}  // namespace app

#endif  // APP_HOST_REQUEST_CONTEXT_PROVIDER_H_
