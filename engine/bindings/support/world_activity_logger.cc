/*
 * Keeps the activity loggers in two process-wide maps, one keyed by non-zero world id and one
 * keyed by URL for world 0. Storing, removing and finding choose the map by the same test on the
 * world id, so a logger is looked up under the key it was stored with.
 */
#include "engine/bindings/support/world_activity_logger.h"

#include <utility>

namespace engine {

ActivityLoggerRegistry::IdMap& ActivityLoggerRegistry::ById() {
  // Held through a pointer so that no destructor runs at process exit; the returned reference
  // stays valid for the whole run.
  static auto* loggers = new IdMap();
  return *loggers;
}

ActivityLoggerRegistry::NameMap& ActivityLoggerRegistry::ByName() {
  static auto* loggers = new NameMap();
  return *loggers;
}

WorldActivityLogger* ActivityLoggerRegistry::Find(int32_t world_id, const std::string& name) {
  if (world_id != 0) {
    auto found = ById().find(world_id);
    return found != ById().end() ? found->second.get() : nullptr;
  }
  if (name.empty()) return nullptr;
  auto found = ByName().find(name);
  return found != ByName().end() ? found->second.get() : nullptr;
}

WorldActivityLogger* ActivityLoggerRegistry::FindForContext(int32_t world_id,
                                                            const std::string& url) {
  return Find(world_id, url);
}

void SetWorldActivityLogger(int32_t world_id, const std::string& url,
                            std::unique_ptr<WorldActivityLogger> logger) {
  // A main-world logger watches the documents of one URL: without one it would watch nothing.
  if (world_id == 0 && url.empty()) return;
  if (world_id != 0) {
    if (logger == nullptr) {
      ActivityLoggerRegistry::ById().erase(world_id);
    } else {
      // Overwriting an entry destroys the logger it held, so a pointer that Find returned earlier
      // for this id dangles afterwards.
      ActivityLoggerRegistry::ById()[world_id] = std::move(logger);
    }
    return;
  }
  if (logger == nullptr) {
    ActivityLoggerRegistry::ByName().erase(url);
  } else {
    ActivityLoggerRegistry::ByName()[url] = std::move(logger);
  }
}

void ResetWorldActivityLoggers() {
  ActivityLoggerRegistry::ById().clear();
  ActivityLoggerRegistry::ByName().clear();
}

}  // namespace engine
