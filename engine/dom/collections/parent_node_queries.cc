// The selector query entry points of parent nodes and elements: the text is interned, the style
// layer runs the query, and querySelector and querySelectorAll run inside a sibling position
// cache so that structural pseudo-classes over long child lists stay cheap.

#include "engine/dom/collections/sibling_position_cache.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

Element* ParentNode::QuerySelector(const RefString& selectors, BindingErrorState* errors) {
  InternedString text(selectors);
  Document* owner = document();
  if (owner == nullptr) return DomServices::Current().style->QuerySelector(*this, text, errors);
  SiblingPositionCache::Scope cache(*owner);
  return DomServices::Current().style->QuerySelector(*this, text, errors);
}

StaticNodeList* ParentNode::QuerySelectorAll(const RefString& selectors,
                                             BindingErrorState* errors) {
  InternedString text(selectors);
  std::vector<Element*> found;
  {
    Document* owner = document();
    std::unique_ptr<SiblingPositionCache::Scope> cache;
    if (owner != nullptr) cache = std::make_unique<SiblingPositionCache::Scope>(*owner);
    found = DomServices::Current().style->QuerySelectorAll(*this, text, errors);
  }
  if (errors != nullptr && errors->HadError()) return nullptr;
  return StaticNodeList::Adopt(std::vector<Node*>(found.begin(), found.end()));
}

bool Element::Matches(const RefString& selectors, BindingErrorState* errors) {
  return DomServices::Current().style->MatchesSelector(*this, InternedString(selectors), errors);
}

Element* Element::Closest(const RefString& selectors, BindingErrorState* errors) {
  return DomServices::Current().style->ClosestMatching(*this, InternedString(selectors), errors);
}

}  // namespace engine
