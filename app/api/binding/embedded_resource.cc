/*
 * Answers a single resource id from the shared store, comparing the full 32-bit id before
 * narrowing it, so 90286 cannot pass as 24750.
 */
#include "app/api/binding/embedded_resource.h"

#include "runtime_base/resources/resource_store.h"

namespace app {

std::string_view LoadEmbeddedResource(int32_t resource_id) {
  if (resource_id != kEmbeddedScriptResourceId) return {};
  const runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
  std::string_view data;
  if (store == nullptr || !store->GetResource(static_cast<uint16_t>(resource_id), &data)) {
    return {};
  }
  return data;
}

}  // namespace app
