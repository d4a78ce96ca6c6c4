// HostResolver: turns host names into address lists for the network stack; SystemHostResolver,
// the resolver of the operating system (getaddrinfo on a worker thread of its own).
//
//   runtime_base::SystemHostResolver resolver;              // on the network thread
//   std::unique_ptr<runtime_base::HostResolver::Request> request;
//   int result = resolver.Resolve(HostResolveKey{"localhost", 80}, 0, &addresses,
//                                 base::BindOnce(&Fetch::OnResolved, weak_fetch), &request, {});
//   // kNetIoPending: the completion follows (unless `request` is deleted first); else done.
//
// Results are network error codes: 0 success, kNetIoPending for a later completion, negative
// errors (kNetNameNotResolved when the name has no address). The output list and the completion
// belong to the caller; the list must stay valid until the completion ran or the request handle
// was deleted, which cancels the resolution: its completion then never runs. Resolve, the
// completion and the deletion of a request happen on the thread that called Resolve, which must
// have a current task runner; a resolver must outlive its requests.

#ifndef RUNTIME_BASE_LOADER_HOST_RESOLVER_H_
#define RUNTIME_BASE_LOADER_HOST_RESOLVER_H_

#include <stdint.h>

#include <compare>
#include <memory>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/tasks/loop_thread.h"

namespace runtime_base {

// What a resolution is asked for; requests with equal keys may share one resolution.
struct HostResolveKey {
  // 0 any, 4 IPv4 only, 6 IPv6 only.
  static constexpr int32_t kAnyFamily = 0;

  std::string host;
  uint16_t port = 0;
  int32_t address_family = kAnyFamily;
  int32_t flags = 0;

  friend auto operator<=>(const HostResolveKey&, const HostResolveKey&) = default;
};

struct IpEndpoint {
  // The numeric text of the address ("127.0.0.1", "::1").
  std::string address;
  uint16_t port = 0;
  // 4 or 6.
  int32_t family = 4;

  friend bool operator==(const IpEndpoint&, const IpEndpoint&) = default;
};

struct AddressList {
  std::vector<IpEndpoint> endpoints;
  // The host the list was made for.
  std::string host;

  void Reset() {
    endpoints.clear();
    host.clear();
  }
  friend bool operator==(const AddressList&, const AddressList&) = default;
};

// Where a resolution is logged from.
struct ResolveLogContext {
  int64_t source_id = 0;
};

using ResolveCompletion = base::Callback<void(int)>;

class HostResolver {
 public:
  // A resolution in progress; deleting it cancels the resolution.
  class Request {
   public:
    virtual ~Request() = default;
  };

  virtual ~HostResolver() = default;

  // See the header comment. `*out_request` receives the handle of a pending resolution and is
  // left as it is when the result is known at once.
  virtual int Resolve(const HostResolveKey& key, int32_t priority, AddressList* addresses,
                      ResolveCompletion completion, std::unique_ptr<Request>* out_request,
                      const ResolveLogContext& log) = 0;
  // True when the resolver could answer `key` from results it keeps, without asking further.
  virtual bool HasCachedResolution(const HostResolveKey& key) const = 0;
};

class SystemHostResolver : public HostResolver {
 public:
  SystemHostResolver();
  // Waits for the resolution the worker is in, if any (pending completions are dropped).
  ~SystemHostResolver() override;

  int Resolve(const HostResolveKey& key, int32_t priority, AddressList* addresses,
              ResolveCompletion completion, std::unique_ptr<Request>* out_request,
              const ResolveLogContext& log) override;
  // This resolver keeps no results: false.
  bool HasCachedResolution(const HostResolveKey& key) const override { return false; }

  // How many resolutions reached the system, for tests.
  int64_t system_resolution_count() const { return system_resolutions_; }

 private:
  base::LoopThread worker_{"KilnResolver"};
  bool worker_started_ = false;
  int64_t system_resolutions_ = 0;
};

// Resolves `key` with getaddrinfo on the calling thread: 0 with the list filled, or
// kNetNameNotResolved.
int ResolveWithSystem(const HostResolveKey& key, AddressList* addresses);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HOST_RESOLVER_H_
