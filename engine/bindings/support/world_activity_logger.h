// WorldActivityLogger: the recorder of what script of one world does with the engine's objects
// (reads, writes, calls and dispatched events, by interface member name), for the embedder's
// activity log; the process-wide registry of loggers by world.
//
//   engine::SetWorldActivityLogger(7, "", std::make_unique<MyLogger>());   // isolated world 7
//   engine::SetWorldActivityLogger(0, "https://a.example/", std::make_unique<MyLogger>());
//   if (auto* log = engine::ActivityLoggerRegistry::FindForContext(7, url)) log->LogGetter(..);
//
// An isolated world has at most one logger whatever the URL; the main world's are kept by the URL
// of the document they watch, which a window proxy gives when it sets up a context (the context's
// per-context data then holds the logger). The registry owns its loggers until they are replaced
// or ResetWorldActivityLoggers runs. Main thread only.

#ifndef ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_
#define ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_

#include <stdint.h>

#include <map>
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

// The process-wide registries of loggers, made on first use and never freed: the isolated
// worlds' by world id, the main world's by the URL of the documents they watch.
class ActivityLoggerRegistry {
 public:
  using IdMap = std::map<int32_t, std::unique_ptr<WorldActivityLogger>>;
  using NameMap = std::map<std::string, std::unique_ptr<WorldActivityLogger>>;

  static IdMap& ById();
  static NameMap& ByName();
  // A non-zero world id is looked up by id; otherwise a non-empty name by name; null otherwise
  // (without a lookup).
  static WorldActivityLogger* Find(int32_t world_id, const std::string& name);
  // The logger a new context of `world_id` keeps for a document at `url`: an isolated world's
  // whatever the URL, the main world's the one kept under the URL (none for an empty URL).
  static WorldActivityLogger* FindForContext(int32_t world_id, const std::string& url);
};

// Registers `logger` for `world_id` (the main world's under `url`; other worlds ignore it),
// replacing (and destroying) the one registered before; null removes it. A main-world logger
// without a URL is refused (and destroyed): it would watch no document.
void SetWorldActivityLogger(int32_t world_id, const std::string& url,
                            std::unique_ptr<WorldActivityLogger> logger);
// Destroys every registered logger.
void ResetWorldActivityLoggers();

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_WORLD_ACTIVITY_LOGGER_H_
