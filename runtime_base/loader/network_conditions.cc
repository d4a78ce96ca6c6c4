/*
 * Keeps one record per client and derives the offline state from the active client's record at
 * each query. Records and the active identifier change independently, so either may be set first.
 * Every registry method takes the same lock, and readers get copies rather than references into
 * the map.
 */
#include "runtime_base/loader/network_conditions.h"

#include <utility>

#include "runtime_base/loader/request_context.h"

namespace runtime_base {

void NetworkConditionRegistry::Update(const std::string& client_id,
                                      std::unique_ptr<ConditionsRecord> record) {
  std::lock_guard<std::mutex> hold(lock_);
  if (record == nullptr) {
    records_.erase(client_id);
    return;
  }
  records_[client_id] = std::move(record);
}

void NetworkConditionRegistry::SetActiveClient(std::string client_id) {
  std::lock_guard<std::mutex> hold(lock_);
  active_client_ = std::move(client_id);
}

std::string NetworkConditionRegistry::active_client() const {
  std::lock_guard<std::mutex> hold(lock_);
  return active_client_;
}

bool NetworkConditionRegistry::GetRecord(const std::string& client_id,
                                         ConditionsRecord* record) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = records_.find(client_id);
  if (found == records_.end()) return false;
  *record = *found->second;
  return true;
}

bool NetworkConditionRegistry::IsOffline() const {
  std::lock_guard<std::mutex> hold(lock_);
  // An empty identifier means no active client, even if a record was stored under the empty key.
  if (active_client_.empty()) return false;
  auto found = records_.find(active_client_);
  return found != records_.end() && found->second->offline != 0;
}

// The check and the set are separate steps without a lock, so calls must stay on the context's
// network thread.
NetworkConditionRegistry* EnsureConditionRegistry(RequestContext* context) {
  if (context->condition_registry() == nullptr) {
    context->set_condition_registry(base::MakeRefCounted<NetworkConditionRegistry>());
  }
  return context->condition_registry();
}

}  // namespace runtime_base
