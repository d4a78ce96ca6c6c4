// WorldActivityLogger: the recorder of what script of one world does with the engine's objects
// (reads, writes, calls and dispatched events, by interface member name), for the embedder's
// activity log; the process-wide registry of loggers by world.
//
//   engine::SetWorldActivityLogger(7, "", std::make_unique<MyLogger>());   // isolated world 7
//   engine::SetWorldActivityLogger(0, "https://a.example/", std::make_unique<MyLogger>());
//   if (engine::WorldActivityLogger* log = engine::WorldActivityLogFor(7, url)) log->LogGetter(..);
//
// An isolated world has at most one logger whatever the URL; the main world's are kept by the URL
// of the document they watch, which a window proxy gives when it sets up a context (the context's
// per-context data then holds the logger). The registry owns its loggers until they are replaced
// or ResetWorldActivityLoggers runs. Main thread only.

#ifndef ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_
#define ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class WorldActivityLogger {
 public:
  virtual ~WorldActivityLogger() = default;
  virtual void LogGetter(const char* api_name) {}
  virtual void LogSetter(const char* api_name, const std::string& value) {}
  virtual void LogMethod(const char* api_name, const std::vector<std::string>& arguments) {}
  virtual void LogEvent(const char* event_name, const std::vector<std::string>& arguments) {}
};

// Registers `logger` for `world_id` (the main world's under `url`; other worlds ignore it),
// replacing (and destroying) the one registered before; null removes it. A main-world logger
// without a URL is refused (and destroyed): it would watch no document.
void SetWorldActivityLogger(int32_t world_id, const std::string& url,
                            std::unique_ptr<WorldActivityLogger> logger);
// The logger of `world_id` (for the main world, the one kept under `url`), or null; the main
// world with an empty URL has none.
WorldActivityLogger* WorldActivityLogFor(int32_t world_id, const std::string& url);
// Destroys every registered logger.
void ResetWorldActivityLoggers();

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_
