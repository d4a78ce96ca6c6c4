#include "engine/html/documents/html_parser_script_hook.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_script_element.h"
#include "engine/html/html_names.h"

namespace engine {

void HtmlParserScriptHook::PrepareScript(runtime_base::ParserScriptRunner* runner,
                                         runtime_base::MarkupNode node, uint32_t line,
                                         uint32_t column) {
  auto* element = static_cast<Element*>(node);
  if (element == nullptr || !element->HasHtmlTagName(GetHtmlNames().script_tag->local_name())) {
    return;
  }
  auto* script = static_cast<ScriptElement*>(element);
  Document* document = script->document();
  PendingClassicScript* pending =
      script->PrepareScript(static_cast<int32_t>(line), static_cast<int32_t>(column));
  if (pending == nullptr) return;
  // The runner traces the record from here on (through the parser). The clients are kept by the
  // record, so they watch the document weakly: a root there would keep the document, its parser
  // and so the record itself alive for good.
  GcRootHandle<PendingClassicScript> hold(pending);
  GcWeakRootHandle<Document> keep(document);
  if (pending->disposition() == ScriptDisposition::kDeferred) {
    // Runs after parsing, in order; a load while the parser is stopping lets it go on.
    runner->DeferScript(pending);
    pending->WatchForLoad([keep](PendingClassicScript* ready) {
      MarkupDocumentParser* parser = keep.Get() != nullptr ? keep.Get()->parser() : nullptr;
      if (parser == nullptr || parser->IsStopped()) {
        // FIXME: a parser detached with deferred scripts still loading leaves them to run
        // here, as a parser-blocking one does; the HTML Standard drops them.
        ScriptElement::ExecutePendingScript(ready);
        return;
      }
      if (parser->state() == kParserStopping) parser->NotifyScriptLoaded(ready);
    });
    return;
  }
  // The parser waits; the fetch's end tells the document's parser, if it still has one.
  runner->BlockParser(pending);
  pending->WatchForLoad([keep](PendingClassicScript* ready) {
    MarkupDocumentParser* parser = keep.Get() != nullptr ? keep.Get()->parser() : nullptr;
    if (parser == nullptr || parser->IsStopped()) {
      ScriptElement::ExecutePendingScript(ready);
      return;
    }
    parser->NotifyScriptLoaded(ready);
  });
}

void HtmlParserScriptHook::TraceScript(runtime_base::GcTracer* tracer, void* script) const {
  tracer->TraceMember(static_cast<PendingClassicScript*>(script));
}

bool HtmlParserScriptHook::IsScriptReady(void* script) const {
  auto* pending = static_cast<PendingClassicScript*>(script);
  if (!pending->is_ready()) return false;
  // The parser's scripts also wait while a sheet that blocks scripts loads; the document
  // tells its parser when the last one ends.
  ScriptElement* element = pending->element();
  Document* document = element != nullptr ? element->document() : nullptr;
  return document == nullptr || document->HaveScriptBlockingSheetsLoaded();
}

void HtmlParserScriptHook::ExecuteScript(runtime_base::ParserScriptRunner*, void* script) {
  ScriptElement::ExecutePendingScript(static_cast<PendingClassicScript*>(script));
}

runtime_base::ParserScriptHook* InstallHtmlParserScriptHook() {
  static thread_local HtmlParserScriptHook hook;
  return runtime_base::SetParserScriptHook(&hook);
}

}  // namespace engine
