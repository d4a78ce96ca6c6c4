// ObservedHostResolver: the host resolver a session hands to its network stack. It wraps the
// system resolver; while an observer is installed, requests with equal keys share one
// resolution, the observer hears of each finished resolution on the main thread and answers
// with a result code, and every waiting request is completed on the network thread with either
// the inner result (observer answer kNetAborted, -3) or the observer's code. Without an observer
// it forwards to the inner resolver.
//
//   OverriddenHostKeys overridden;
//   ObservedHostResolver resolver(&overridden);                     // network thread
//   resolver.SetObserver(base::BindRepeating(&AskScript, holder));  // runs on the main thread
//   resolver.Resolve(key, 0, &addresses, base::BindOnce(&OnResolved), &request, {});
//   // -1; OnResolved(code) follows once the observer answered (reply.Run(-3) passes through)
//
// A key completed with an observer's code is recorded in the overridden-keys object; the record
// is cleared by the first request made without an observer. Every requester gets its own
// request handle: deleting it drops that request only (its completion never runs); the shared
// resolution is cancelled when its last request is gone, and a late observer answer is dropped.
//
// Resolve, completions, the observer's installation and the destruction of requests and of the
// resolver run on the network thread (host thread 6); the observer and its reply on the main
// thread (host thread 0). The two meet only through posted tasks that hold weak links to the
// shared resolution. The resolver owns its inner resolver and its shared resolutions; it must
// outlive its requests' handles being used (a handle deleted after it does nothing).

#ifndef APP_API_SESSION_OBSERVED_HOST_RESOLVER_H_
#define APP_API_SESSION_OBSERVED_HOST_RESOLVER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/callback/callback.h"
#include "runtime_base/loader/host_resolver.h"

namespace app {

// What the observer hears of one finished resolution.
struct ResolutionReport {
  std::string host;
  // The network stack's name of the inner result.
  std::string error_text;
  int64_t inner_result = 0;
  std::string host_part;
};

// The observer's answer; runs on the main thread, at most once counts.
using ResolutionReply = base::Callback<void(int32_t)>;
// Main thread. Answers through the reply, now or later.
using ResolutionObserver = base::Callback<void(const ResolutionReport&, ResolutionReply)>;

// The keys completed with an observer's code. Network thread.
struct OverriddenHostKeys {
  std::set<runtime_base::HostResolveKey> keys;
};

class ResolutionJob;

class ObservedHostResolver : public runtime_base::HostResolver {
 public:
  // Over the system resolver. `overridden` must outlive the resolver.
  explicit ObservedHostResolver(OverriddenHostKeys* overridden);
  // Over `inner` (tests count its resolutions through it).
  ObservedHostResolver(OverriddenHostKeys* overridden,
                       std::unique_ptr<runtime_base::HostResolver> inner);
  // Cancels the shared resolutions in progress; their requests never complete.
  ~ObservedHostResolver() override;

  // Empty removes the observer. Shared resolutions already waiting keep the observer they had.
  void SetObserver(ResolutionObserver observer) { observer_ = std::move(observer); }
  bool has_observer() const { return !observer_.is_empty(); }

  int Resolve(const runtime_base::HostResolveKey& key, int32_t priority,
              runtime_base::AddressList* addresses, runtime_base::ResolveCompletion completion,
              std::unique_ptr<Request>* out_request,
              const runtime_base::ResolveLogContext& log) override;
  // False while an observer is installed; else the inner resolver's answer.
  bool HasCachedResolution(const runtime_base::HostResolveKey& key) const override;

  size_t shared_resolution_count() const { return jobs_.size(); }

 private:
  friend class ResolutionJob;

  // Takes the job of `key` out of the map; null when it is not there.
  std::unique_ptr<ResolutionJob> TakeJob(const runtime_base::HostResolveKey& key);

  std::map<runtime_base::HostResolveKey, std::unique_ptr<ResolutionJob>> jobs_;
  ResolutionObserver observer_;
  std::unique_ptr<runtime_base::HostResolver> inner_;
  OverriddenHostKeys* overridden_;
};

}  // namespace app

#endif  // APP_API_SESSION_OBSERVED_HOST_RESOLVER_H_
