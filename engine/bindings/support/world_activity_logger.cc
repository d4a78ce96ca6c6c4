#include "engine/bindings/support/world_activity_logger.h"

#include <map>
#include <utility>

namespace engine {
namespace {

using LoggerKey = std::pair<int32_t, std::string>;

std::map<LoggerKey, std::unique_ptr<WorldActivityLogger>>& Loggers() {
  static auto* loggers = new std::map<LoggerKey, std::unique_ptr<WorldActivityLogger>>();
  return *loggers;
}

LoggerKey KeyOf(int32_t world_id, const std::string& url) {
  return world_id == 0 ? LoggerKey(0, url) : LoggerKey(world_id, std::string());
}

}  // namespace

void SetWorldActivityLogger(int32_t world_id, const std::string& url,
                            std::unique_ptr<WorldActivityLogger> logger) {
  // A main-world logger watches the documents of one URL: without one it would watch nothing.
  if (world_id == 0 && url.empty()) return;
  LoggerKey key = KeyOf(world_id, url);
  if (logger == nullptr) {
    Loggers().erase(key);
    return;
  }
  Loggers()[std::move(key)] = std::move(logger);
}

WorldActivityLogger* WorldActivityLogFor(int32_t world_id, const std::string& url) {
  if (world_id == 0 && url.empty()) return nullptr;
  auto found = Loggers().find(KeyOf(world_id, url));
  return found != Loggers().end() ? found->second.get() : nullptr;
}

void ResetWorldActivityLoggers() { Loggers().clear(); }

}  // namespace engine
