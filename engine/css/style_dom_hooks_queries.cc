// The selector query hooks of the style layer: every query text goes through the document's
// compiled selector cache, then the query runs over the node's tree.

#include "engine/css/compiled_selector_cache.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/element.h"

namespace engine {
namespace {

CompiledSelectorQuery* QueryFor(Node& node, const InternedString& text, BindingErrorState* errors) {
  Document* document = node.IsDocumentNode() ? static_cast<Document*>(&node) : node.document();
  if (document == nullptr) return nullptr;
  return CompiledSelectorCache::FindOrParse(CompiledSelectorCache::EnsureFor(*document), text,
                                            *document, errors);
}

}  // namespace

Element* StyleDomHooks::QuerySelector(Node& root, const InternedString& text,
                                      BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(root, text, errors);
  return query != nullptr ? query->QueryFirst(root) : nullptr;
}

std::vector<Element*> StyleDomHooks::QuerySelectorAll(Node& root, const InternedString& text,
                                                      BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(root, text, errors);
  if (query == nullptr) return {};
  BufferVector<Element*> found;
  query->QueryAll(root, &found);
  return std::vector<Element*>(found.begin(), found.end());
}

bool StyleDomHooks::MatchesSelector(Element& element, const InternedString& text,
                                    BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(element, text, errors);
  return query != nullptr && query->MatchesElement(&element, element);
}

Element* StyleDomHooks::ClosestMatching(Element& element, const InternedString& text,
                                        BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(element, text, errors);
  return query != nullptr ? query->Closest(element) : nullptr;
}

}  // namespace engine
