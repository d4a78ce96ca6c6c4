/*
 * Passes the document's cache selection on to the loader's implementation, and does nothing while
 * none is set.
 */
#include "engine/html/application_cache_host.h"

namespace engine {

void ApplicationCacheHost::SelectCacheWithoutManifest() {
  if (implementation_ != nullptr) implementation_->SelectCacheWithoutManifest();
}

void ApplicationCacheHost::SelectCacheWithManifest(const std::string& manifest_url) {
  if (implementation_ != nullptr) implementation_->SelectCacheWithManifest(manifest_url);
}

}  // namespace engine
