#include "engine/html/forms/labels_node_list.h"

#include "base/check/check.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

const InternedString& LabelTag() {
  static const InternedString* const kLabel = new InternedString("label");
  return *kLabel;
}

QualifiedName* ForAttributeName() {
  static QualifiedName* const kFor = AttributeName("for");
  return kFor;
}

// The first labelable element below `root`, in tree order.
Element* FirstLabelableDescendant(const Element& root) {
  const Node* node = root.firstChild();
  while (node != nullptr) {
    if (node->IsElementNode() && static_cast<const Element*>(node)->IsLabelable()) {
      return const_cast<Element*>(static_cast<const Element*>(node));
    }
    // Next in tree order, staying below `root`.
    if (node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != &root && node->nextSibling() == nullptr) node = node->parentNode();
    node = node == &root ? nullptr : node->nextSibling();
  }
  return nullptr;
}

}  // namespace

LabelsNodeList::LabelsNodeList(Element* owner)
    : ElementCollection(owner, kLabelsNodeListType, kLabelsNodeListInvalidation,
                        /*children_only=*/false, /*rooted_at_tree_scope=*/true) {}

bool LabelsNodeList::Matches(const Element& element) const {
  return element.HasHtmlTagName(LabelTag()) && LabeledControlOf(element) == root();
}

Element* LabeledControlOf(const Element& label) {
  RefString target = label.GetStoredAttribute(ForAttributeName());
  if (target.IsNull()) return FirstLabelableDescendant(label);
  NodeScope* scope = label.scope();
  if (scope == nullptr || target.IsEmpty()) return nullptr;
  Element* named = scope->GetElementById(InternedString(target));
  return named != nullptr && named->IsLabelable() ? named : nullptr;
}

void InvalidateLabelsNodeLists(Document& document) {
  // Note: the labels lists follow the for attribute; invalidating for it reaches each of them,
  // wherever its owner sits, and leaves the document's other lists alone.
  if (document.ShouldInvalidateNodeListCaches(ForAttributeName())) {
    document.InvalidateNodeListCaches(ForAttributeName());
  }
}

LiveListBase* CreateLabelsNodeList(ParentNode* owner, uint32_t, const InternedString&) {
  KILN_CHECK(owner->IsElementNode(), "a labels list belongs to an element");
  return MakeGarbageCollected<LabelsNodeList>(static_cast<Element*>(owner));
}

}  // namespace engine
