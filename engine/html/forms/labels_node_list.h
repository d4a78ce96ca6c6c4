// LabelsNodeList: the live list of the label elements of a labelable element's tree scope whose
// labelled control it is, in tree order (an element's `labels`).
//
//   LiveListBase* labels = input->Labels();   // the same list each time; null if not labelable
//   Element* control = LabeledControlOf(*label);
//
// A label's control is the element its `for` attribute names in its tree scope, when that one is
// labelable; without the attribute, its first labelable descendant. Invalidated when a `for`
// attribute changes, with the tree, and when an element becomes labelable or stops being so
// (InvalidateLabelsNodeLists). Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_LABELS_NODE_LIST_H_
#define ENGINE_HTML_FORMS_LABELS_NODE_LIST_H_

#include "engine/dom/collections/element_collection.h"

namespace engine {

class Document;

inline constexpr uint32_t kLabelsNodeListInvalidation = 4;

class LabelsNodeList final : public ElementCollection {
 public:
  explicit LabelsNodeList(Element* owner);
  bool Matches(const Element& element) const override;
};

// The control `label` (a label element) labels, or null.
Element* LabeledControlOf(const Element& label);

// An element of `document` became labelable or stopped being so (an input's type changed to or
// from hidden): what a label labels may have changed, so every labels list of the document drops
// its cache.
void InvalidateLabelsNodeLists(Document& document);

// The creator of the labels lists, for the collection cache.
LiveListBase* CreateLabelsNodeList(ParentNode* owner, uint32_t type, const InternedString& name);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_LABELS_NODE_LIST_H_
