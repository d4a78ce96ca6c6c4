// PageDocumentEngine: the document engine started in a page process, so that the process's pages
// show their documents with it: the engine heap, the main-thread script engine instance with the
// frame layer's script hooks, the HTML layer's frame hooks, the hooks that put uncaught script
// errors on their window's console, the style and layout services of the node tree with the
// default style sheets, and the page side's view factory (engine_page.h).
//
//   base::TaskLoop loop(base::TaskLoop::kTypeDefault);   // the page process's main loop
//   engine::PageDocumentEngine engine;                    // before the pages are made
//   runtime_base::PageScriptEngine::AdoptInstance(engine.isolate());
//
// One per process, made and destroyed on the main thread, which runs a base::TaskLoop; every
// view and frame of the engine goes before it does (the pages are destroyed first).

#ifndef ENGINE_FRAME_PAGE_PAGE_DOCUMENT_ENGINE_H_
#define ENGINE_FRAME_PAGE_PAGE_DOCUMENT_ENGINE_H_

#include <memory>
#include <optional>

namespace v8 {
class Isolate;
}  // namespace v8

namespace engine {

class MainThreadScriptEngine;
class ScopedDomServices;

class PageDocumentEngine {
 public:
  PageDocumentEngine();
  ~PageDocumentEngine();
  PageDocumentEngine(const PageDocumentEngine&) = delete;
  PageDocumentEngine& operator=(const PageDocumentEngine&) = delete;

  v8::Isolate* isolate() const;

 private:
  std::unique_ptr<MainThreadScriptEngine> engine_;
  std::unique_ptr<ScopedDomServices> services_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PAGE_DOCUMENT_ENGINE_H_
