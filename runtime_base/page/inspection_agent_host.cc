#include "runtime_base/page/inspection_agent_host.h"

#include <atomic>
#include <utility>

namespace runtime_base {

uint64_t NewInspectionSessionId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::unique_ptr<base::Value> MakeInspectionError(int32_t id, int32_t code,
                                                 std::string_view message) {
  auto error = std::make_unique<base::ValueDictionary>();
  error->StoreIntegerForKey("code", code);
  error->StoreStringForKey("message", message);
  auto reply = std::make_unique<base::ValueDictionary>();
  if (id >= 0) reply->StoreIntegerForKey("id", id);
  reply->StoreForKey("error", std::move(error));
  return reply;
}

InspectionAgentHost::InspectionAgentHost(base::RefPtr<InspectableAgentEntry> entry)
    : entry_(std::move(entry)), id_(std::to_string(entry_->serial())) {}

std::unique_ptr<base::Value> InspectionAgentHost::HandleCommand(
    const base::ValueDictionary& command) const {
  int32_t id = -1;
  std::string method;
  if (!command.LookupIntegerForKey("id", &id) || id < 0 ||
      !command.LookupStringForKey("method", &method)) {
    return MakeInspectionError(-1, kInspectionInvalidRequest, kInspectionNoIdOrMethodMessage);
  }
  return MakeInspectionError(id, kInspectionMethodNotFound,
                             kInspectionMethodNotFoundPrefix + method + "'");
}

}  // namespace runtime_base
