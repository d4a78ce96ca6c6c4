/*
 * Drives what happens when the parser inserts the html element: cache selection, then the parser's
 * notice, then the frame hooks. Each step can change the document's state, so OnInsertedByParser
 * reads the parser and the frame afresh instead of keeping earlier values. SelectApplicationCache
 * repeats the document and frame checks, so it does not depend on that caller.
 */
#include "engine/html/elements/html_root_element.h"

#include <string>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/html/application_cache_host.h"
#include "engine/html/html_frame_hooks.h"

namespace engine {
namespace {

QualifiedName* RootTag() {
  // Looked up on the first call, then the same pointer is reused.
  static QualifiedName* const tag = HtmlTagName("html");
  return tag;
}

QualifiedName* ManifestName() {
  static QualifiedName* const name = AttributeName("manifest");
  return name;
}

}  // namespace

HtmlRootElement* HtmlRootElement::Create(Document& document) {
  return MakeNode<HtmlRootElement>(&document);
}

HtmlRootElement::HtmlRootElement(Document* document) : HtmlElement(RootTag(), document) {}

bool HtmlRootElement::IsUrlAttribute(const AttributeEntry& entry) const {
  // Compares addresses, not text: the entry must hold the very name object that ManifestName
  // returns.
  return entry.name.get() == ManifestName();
}

void HtmlRootElement::OnInsertedByParser() {
  Document* document = this->document();
  // A fragment parse leaves the document without a parser: nothing to tell.
  if (document == nullptr || document->parser() == nullptr) return;
  SelectApplicationCache();
  // The cache selection may have ended the parse.
  if (MarkupDocumentParser* parser = document->parser()) parser->DocumentElementAvailable();
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  // A document without a frame has still had its parser told above; only the frame hooks are
  // skipped.
  if (frames == nullptr || document->frame() == nullptr) return;
  {
    // The inner block ends this section before the waiting scripts run; widening it would forbid
    // script during that call.
    ScriptForbiddenSection forbid;
    frames->DocumentElementAvailable(*document);
  }
  frames->RunScriptsAtDocumentElementAvailable(*document);
}

void HtmlRootElement::SelectApplicationCache() {
  Document* document = this->document();
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (document == nullptr || frames == nullptr || document->frame() == nullptr) return;
  MarkupDocumentParser* parser = document->parser();
  // Having no parser does not stop the selection here, only a parser that script created does.
  if (parser != nullptr && parser->created_by_script()) return;
  ApplicationCacheHost* host = frames->ApplicationCacheHostOf(*document);
  if (host == nullptr) return;
  const RefString& manifest = GetAttributeByQualifiedName(ManifestName());
  // An empty manifest attribute takes the same path as a missing one.
  if (!manifest.IsNull() && !manifest.IsEmpty()) {
    runtime_base::ParsedUrl url = document->ResolveUrl(manifest);
    host->SelectCacheWithManifest(std::string(url.text()));
    return;
  }
  if (host->has_implementation()) host->SelectCacheWithoutManifest();
}

}  // namespace engine
