/*
 * Decides which elements belong to a select's two live lists and supplies the functions that
 * create those lists. Both lists share one structural test against their root, and the selected
 * list also asks each option for its current selectedness. The creators must be registered before
 * a select first asks for either list.
 */
#include "engine/html/forms/select_collections.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"

namespace engine {
namespace {

// Both lists follow any attribute change, as the collections of the HTML Standard's options do.
inline constexpr uint32_t kAnyAttributeInvalidation = 7;

LiveListBase* CreateOptions(ParentNode* root, uint32_t, const InternedString&) {
  return MakeGarbageCollected<SelectOptionsCollection>(root);
}

// SelectElement casts the list it gets back to ElementCollection unchecked, and its invalidation
// acts only on this exact type, so the creator must match its kind.
LiveListBase* CreateSelectedOptions(ParentNode* root, uint32_t, const InternedString&) {
  return MakeGarbageCollected<SelectedOptionsCollection>(root);
}

}  // namespace

bool IsOptionOfSelect(const Element& element, const Node* root) {
  if (!element.HasHtmlTagName(GetSelectNames().option)) return false;
  Node* parent = element.parentNode();
  if (parent == nullptr) return false;
  if (parent == root) return true;
  if (!parent->IsElementNode() ||
      !static_cast<Element*>(parent)->HasHtmlTagName(GetSelectNames().optgroup)) {
    return false;
  }
  // Only one level of grouping counts. For select > optgroup > option this compares the select
  // with root and holds; with a second optgroup between them it compares a group and fails.
  return parent->parentNode() == root;
}

SelectOptionsCollection::SelectOptionsCollection(ParentNode* select)
    : ElementCollection(select, kSelectOptionsCollection, 0) {}

bool SelectOptionsCollection::Matches(const Element& element) const {
  return IsOptionOfSelect(element, root());
}

SelectElement* SelectOptionsCollection::select() const { return ToSelectElement(root()); }

SelectedOptionsCollection::SelectedOptionsCollection(ParentNode* select)
    : ElementCollection(select, kSelectedOptionsCollection, kAnyAttributeInvalidation) {}

// Selectedness can change without any change to the tree, so
// SelectElement::InvalidateSelectedOptions has to drop the cached results then.
bool SelectedOptionsCollection::Matches(const Element& element) const {
  const OptionElement* option = ToOptionElement(&element);
  return option != nullptr && option->Selected() && IsOptionOfSelect(element, root());
}

void RegisterSelectCollectionCreators() {
  (void)SetCollectionCreator(kSelectOptionsCollection, &CreateOptions);
  (void)SetCollectionCreator(kSelectedOptionsCollection, &CreateSelectedOptions);
}

}  // namespace engine
