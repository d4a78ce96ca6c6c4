/*
 * Brings the document engine up in its constructor and takes it down in its destructor. The steps
 * are ordered: the heap and script hooks precede the script engine, whose isolate the last step
 * hands to the page side. Teardown starts at that page side, then drops hooks, services and
 * finally the engine.
 */
#include "engine/frame/page/page_document_engine.h"

#include <v8.h>

#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/frame/window_proxy.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/layout_dom_hooks.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {

PageDocumentEngine::PageDocumentEngine() {
  runtime_base::SetUpEngineHeap();
  InstallFrameScriptHooks();
  engine_ = StartMainThreadScriptEngine();
  (void)GetDomNames();  // the tree's fixed names and namespace tables, before any document
  InstallFrameHtmlHooks();
  InstallPageScriptErrorHooks();
  services_ =
      std::make_unique<ScopedDomServices>(DomServices{.style = GetStyleDomHooks(),
                                                      .layout = GetLayoutDomHooks(),
                                                      .frame = GetFrameDomHooks(),
                                                      .html = GetHtmlElementFactoryHooks()});
  SetSheetOwnerQuery(&StyleSheetOfOwnerElement);
  InstallStyleResolutionEngineHooks();
  (void)DefaultStyleSheets::Get();
  // Comes last because it needs the isolate of the engine started above, and the views made
  // through it rely on the hooks and services already installed.
  InstallEnginePages(engine_->isolate());
}

PageDocumentEngine::~PageDocumentEngine() {
  // Null withdraws the isolate before anything the views depend on is taken away.
  InstallEnginePages(nullptr);
  SetStyleResolutionEngineHooks(nullptr);
  UninstallPageScriptErrorHooks();
  UninstallFrameHtmlHooks();
  // The services were made after the script engine, so they go before it.
  services_.reset();
  engine_.reset();
}

v8::Isolate* PageDocumentEngine::isolate() const { return engine_->isolate(); }

}  // namespace engine
