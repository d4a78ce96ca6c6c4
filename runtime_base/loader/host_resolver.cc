/*
 * Runs getaddrinfo on a worker thread and brings the answer back to the calling thread. Resolve
 * posts ResolveOnWorker with a copy of the key and a ref-counted result; the worker fills the
 * result and posts the reply to the caller's task runner, where SystemRequest::OnResolved moves
 * the addresses out and runs the completion. The reply holds only a weak link to the request, so
 * deleting the request drops the completion, and the worker never touches the caller's list.
 */
#include "runtime_base/loader/host_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"

namespace runtime_base {
namespace {

// The result of one resolution, written by the worker and read back on the origin thread once
// the worker posted its reply (the post orders the two).
struct ResolveResult : public base::RefCountedObject {
  int error = kNetIoPending;
  AddressList addresses;
};

class SystemRequest : public HostResolver::Request {
 public:
  SystemRequest(AddressList* addresses, ResolveCompletion completion)
      : addresses_(addresses), completion_(std::move(completion)) {}

  base::WeakLink<SystemRequest> GetWeakLink() { return weak_links_.GetWeakLink(); }

  // The list is filled before the completion runs, as the completion may read it. On an error the
  // list moved in is empty.
  void OnResolved(base::RefPtr<ResolveResult> result) {
    *addresses_ = std::move(result->addresses);
    completion_.RunOnce(result->error);
  }

 private:
  AddressList* addresses_;
  ResolveCompletion completion_;
  base::WeakLinkIssuerFor<SystemRequest> weak_links_{this};
};

void ResolveOnWorker(HostResolveKey key, base::RefPtr<ResolveResult> result,
                     base::RefPtr<base::TaskRunner> origin,
                     base::Callback<void(base::RefPtr<ResolveResult>)> reply) {
  result->error = ResolveWithSystem(key, &result->addresses);
  origin->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](base::Callback<void(base::RefPtr<ResolveResult>)> reply,
                        base::RefPtr<ResolveResult> result) { reply.RunOnce(std::move(result)); },
                     std::move(reply), std::move(result)));
}

}  // namespace

int ResolveWithSystem(const HostResolveKey& key, AddressList* addresses) {
  addresses->Reset();
  addrinfo hints = {};
  hints.ai_family = key.address_family == 4   ? AF_INET
                    : key.address_family == 6 ? AF_INET6
                                              : AF_UNSPEC;
  // Without a socket type getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (key.host.empty() || getaddrinfo(key.host.c_str(), nullptr, &hints, &found) != 0) {
    return kNetNameNotResolved;
  }
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    IpEndpoint endpoint;
    // getaddrinfo is given no service, so the port comes from the key.
    endpoint.port = key.port;
    if (entry->ai_family == AF_INET) {
      auto* address = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
      inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
      endpoint.family = 4;
    } else if (entry->ai_family == AF_INET6) {
      auto* address = reinterpret_cast<sockaddr_in6*>(entry->ai_addr);
      inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof(text));
      endpoint.family = 6;
    } else {
      continue;
    }
    endpoint.address = text;
    // Keeps the first of equal endpoints, so the order from getaddrinfo stands.
    bool seen = false;
    for (const IpEndpoint& other : addresses->endpoints) seen = seen || other == endpoint;
    if (!seen) addresses->endpoints.push_back(std::move(endpoint));
  }
  // The addresses have been copied out as text by now, so the system's list can go.
  freeaddrinfo(found);
  // Success is never reported with an empty list; entries of other families were passed over
  // above.
  if (addresses->endpoints.empty()) return kNetNameNotResolved;
  addresses->host = key.host;
  return kNetOk;
}

SystemHostResolver::SystemHostResolver() = default;

SystemHostResolver::~SystemHostResolver() = default;

int SystemHostResolver::Resolve(const HostResolveKey& key, int32_t priority, AddressList* addresses,
                                ResolveCompletion completion, std::unique_ptr<Request>* out_request,
                                const ResolveLogContext& log) {
  if (!worker_started_) {
    if (!worker_.Launch()) return kNetFailed;
    // Set only after a successful launch, so a failed one is tried again on the next call.
    worker_started_ = true;
  }
  ++system_resolutions_;
  auto request = std::make_unique<SystemRequest>(addresses, std::move(completion));
  base::Callback<void(base::RefPtr<ResolveResult>)> reply =
      base::BindOnce(&SystemRequest::OnResolved, request->GetWeakLink());
  bool posted = worker_.Runner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&ResolveOnWorker, key, base::MakeRefCounted<ResolveResult>(),
                                     base::GetCurrentTaskRunner(), std::move(reply)));
  // The request and its completion are dropped here: the caller learns of the error from the
  // return value alone, and *out_request stays as it was.
  if (!posted) return kNetFailed;
  *out_request = std::move(request);
  return kNetIoPending;
}

}  // namespace runtime_base
