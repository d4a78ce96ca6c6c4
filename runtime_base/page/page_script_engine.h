// PageScriptEngine: the page process's script engine instance, in which every document of the
// process gets a script context of its own.
//
//   runtime_base::PageScriptEngine engine;                       // once per page process
//   v8::Isolate* isolate = engine.isolate();
//   v8::Local<v8::Context> context = engine.NewDocumentContext(); // inside a handle scope
//
// Making the first engine starts the process's engine support (platform, entropy source,
// initialisation) when nothing did before. When the document engine started its own instance
// first (AdoptInstance), the pages' engine uses that one: the documents' contexts are then the
// engine's frames' contexts, in one instance with everything the pages run. Contexts are plain
// engine contexts; the application's page clients may set a script-runtime environment up in one.
// One engine per process at a time, published through Get() while it lives; main thread of the page
// process. Destroying it disposes of the instance: every context must be released before.

#ifndef RUNTIME_BASE_PAGE_PAGE_SCRIPT_ENGINE_H_
#define RUNTIME_BASE_PAGE_PAGE_SCRIPT_ENGINE_H_

#include <string>
#include <string_view>

#include <v8.h>

namespace runtime_base {

class PageScriptEngine {
 public:
  PageScriptEngine();
  PageScriptEngine(const PageScriptEngine&) = delete;
  PageScriptEngine& operator=(const PageScriptEngine&) = delete;
  ~PageScriptEngine();

  // The engine of this process, or null.
  static PageScriptEngine* Get();
  // Engines made from now on use `isolate` (kept and disposed of by its maker, which must outlive
  // them) instead of making an instance; null: they make their own again.
  static void AdoptInstance(v8::Isolate* isolate);

  v8::Isolate* isolate() const { return isolate_; }
  // Whether the instance is the document engine's (AdoptInstance), not one made here for the
  // script runtime.
  bool adopted() const { return adopted_; }

  // A new context; requires a handle scope.
  v8::Local<v8::Context> NewDocumentContext();

  // Runs `source` (UTF-8) in `context` as a classic script named `name` whose first line is line
  // `line_offset` (from 0) of its resource; false with `*error` set to the uncaught exception's
  // text when it threw or did not compile, and `*error_line` (when not null) to the line the
  // engine reports for it (from 1; 0 when it names none). Requires a handle scope.
  bool RunScript(v8::Local<v8::Context> context, std::string_view source, const std::string& name,
                 std::string* error, int32_t line_offset = 0, int32_t* error_line = nullptr);

 private:
  v8::Isolate* isolate_ = nullptr;
  bool adopted_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_SCRIPT_ENGINE_H_
