// The selector query hooks of the style layer: every query text goes through the document's
// compiled selector cache, then the query runs over the node's tree.

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/rules/compiled_selector_cache.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/element_shadow_v0.h"

namespace engine {
namespace {

// Null means there is no query to run, either because the node has no document or because the
// cache gave none back. In the first case nothing is written to errors, so callers must check the
// pointer and not rely on errors alone.
CompiledSelectorQuery* QueryFor(Node& node, const InternedString& text, BindingErrorState* errors) {
  // A document node is cast to its own document; other nodes are asked for theirs.
  Document* document = node.IsDocumentNode() ? static_cast<Document*>(&node) : node.document();
  if (document == nullptr) return nullptr;
  return CompiledSelectorCache::FindOrParse(CompiledSelectorCache::EnsureFor(*document), text,
                                            *document, errors);
}

// The names a selector list's simple selectors test, nested lists included.
void CollectListFeatures(const Selector* first, SelectFeatureSet* features) {
  for (const Selector* complex = first; complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    // The simple selectors of one complex selector lie side by side in the array, so the pointer
    // just steps on. The loop has no bound but the last-in-complex flag, tested after the switch
    // so that the last selector is handled too.
    for (const Selector* simple = complex;; ++simple) {
      switch (simple->match()) {
        case kMatchId:
          features->ids.Add(InternedString(simple->MatchingValue()));
          break;
        case kMatchClass:
          features->classes.Add(InternedString(simple->MatchingValue()));
          break;
        default:
          if (simple->IsAttributeSelector() && simple->extra_data() != nullptr &&
              simple->extra_data()->attribute() != nullptr) {
            features->attributes.Add(simple->extra_data()->attribute()->local_name());
          } else if (const SelectorList* nested = simple->NestedList()) {
            // Names inside a nested list count like outer ones: ".x:not([y])" adds x to the
            // classes and y to the attributes, since a change to either can alter the match.
            CollectListFeatures(nested->First(), features);
          }
          break;
      }
      if (simple->IsLastInComplexSelector()) break;
    }
  }
}

}  // namespace

// Returns false for text that gives no query, an empty list or a selector outside the allowed
// forms. The features are written only after the whole list has passed, so a false result leaves
// the set as it was.
bool StyleDomHooks::CollectSelectListFeatures(Document& document, const InternedString& text,
                                              SelectFeatureSet* features) {
  // Errors from the lookup stay in this local state; the caller sees only the false result.
  SilentBindingErrorState errors(nullptr);
  CompiledSelectorQuery* query = CompiledSelectorCache::FindOrParse(
      CompiledSelectorCache::EnsureFor(document), text, document, &errors);
  if (query == nullptr) return false;
  const Selector* first = query->selectors().First();
  if (first == nullptr) return false;
  // A select list is a list of compound selectors: no combinators, and no pseudo-classes but a
  // negation whose list does not start with one.
  for (const Selector* complex = first; complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    // One failing entry refuses the whole list: "span, .a > .b" returns false at its second
    // selector.
    if (!complex->IsSingleCompound()) return false;
    for (const Selector* simple = complex;; ++simple) {
      if (simple->match() == kMatchPseudoClass) {
        if (simple->pseudo_type() != kPseudoNot) return false;
        const SelectorList* nested = simple->NestedList();
        const Selector* nested_first = nested != nullptr ? nested->First() : nullptr;
        // Only the first simple selector of the nested list is looked at, so ":not(:hover)" is
        // refused here.
        if (nested_first == nullptr || nested_first->match() == kMatchPseudoClass) return false;
      }
      if (simple->IsLastInComplexSelector()) break;
    }
  }
  CollectListFeatures(first, features);
  return true;
}

// Null stands both for no match and for no query.
Element* StyleDomHooks::QuerySelector(Node& root, const InternedString& text,
                                      BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(root, text, errors);
  return query != nullptr ? query->QueryFirst(root) : nullptr;
}

std::vector<Element*> StyleDomHooks::QuerySelectorAll(Node& root, const InternedString& text,
                                                      BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(root, text, errors);
  if (query == nullptr) return {};
  // The query fills the engine's own vector type, and the pointers are then copied out in the same
  // order.
  BufferVector<Element*> found;
  query->QueryAll(root, &found);
  return std::vector<Element*>(found.begin(), found.end());
}

bool StyleDomHooks::MatchesSelector(Element& element, const InternedString& text,
                                    BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(element, text, errors);
  // Without a query the answer is false, the same as for an element that does not match.
  return query != nullptr && query->MatchesElement(&element, element);
}

Element* StyleDomHooks::ClosestMatching(Element& element, const InternedString& text,
                                        BindingErrorState* errors) {
  CompiledSelectorQuery* query = QueryFor(element, text, errors);
  return query != nullptr ? query->Closest(element) : nullptr;
}

}  // namespace engine
