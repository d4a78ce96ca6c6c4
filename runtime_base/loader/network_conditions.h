// NetworkConditionRegistry: the network conditions a session's clients ask their requests to be
// made under, by client identifier, and which client's conditions are in force. Of a record only
// the offline flag acts here: while the active client's record says offline, the session's http
// and https requests fail with kNetInternetDisconnected before any connection is made. The other
// fields (latency and the two throughputs) are kept for the clients to read back.
//
// Stand-in: the emulated network conditions, which throttle transfers by latency and throughput,
// replace this registry; until then it does the least of them, the offline switch.
//
//   auto registry = base::MakeRefCounted<runtime_base::NetworkConditionRegistry>();
//   registry->Update("client-1", std::make_unique<runtime_base::ConditionsRecord>(offline));
//   registry->SetActiveClient("client-1");
//   registry->IsOffline();                      // true: requests fail as offline
//   registry->Update("client-1", nullptr);      // the client's record goes: online again
//
// Shared by the session (main thread) and its request context (network thread); one lock guards
// it, so any thread may call. Records are owned by the registry once handed over.

#ifndef RUNTIME_BASE_LOADER_NETWORK_CONDITIONS_H_
#define RUNTIME_BASE_LOADER_NETWORK_CONDITIONS_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/memory/ref_counted_object.h"

namespace runtime_base {

class RequestContext;

struct ConditionsRecord {
  uint8_t offline = 0;
  // Added round-trip time in milliseconds, and the transfer rates in bytes per second.
  double latency = 0.0;
  double download_throughput = 0.0;
  double upload_throughput = 0.0;
};

class NetworkConditionRegistry final : public base::RefCountedObject {
 public:
  NetworkConditionRegistry() = default;

  // Stores (or with null removes) the record of `client_id`.
  void Update(const std::string& client_id, std::unique_ptr<ConditionsRecord> record);
  // The client whose record is in force; empty: none.
  void SetActiveClient(std::string client_id);
  std::string active_client() const;

  // A copy of the record of `client_id`; false when it has none.
  bool GetRecord(const std::string& client_id, ConditionsRecord* record) const;
  // Whether the active client's record says offline.
  bool IsOffline() const;

 private:
  ~NetworkConditionRegistry() override = default;

  mutable std::mutex lock_;
  std::map<std::string, std::unique_ptr<ConditionsRecord>> records_;
  std::string active_client_;
};

// The registry of `context` (network thread), made and set first when it has none.
NetworkConditionRegistry* EnsureConditionRegistry(RequestContext* context);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_NETWORK_CONDITIONS_H_
