#include "engine/editing/edits/list_operations.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

// The nearest sibling of `node` on one side that is an element.
Element* PreviousElementSibling(Node* node) {
  for (Node* sibling = node->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    if (sibling->IsElementNode()) return static_cast<Element*>(sibling);
  }
  return nullptr;
}

Element* NextElementSibling(Node* node) {
  for (Node* sibling = node->nextSibling(); sibling != nullptr; sibling = sibling->nextSibling()) {
    if (sibling->IsElementNode()) return static_cast<Element*>(sibling);
  }
  return nullptr;
}

void UpdateStyleAndLayout(Node* node) {
  Document* document = node != nullptr ? node->document() : nullptr;
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

}  // namespace

Node* ListChildUnderList(Node* node, Element* list) {
  Node* child = NearestListChild(node);
  while (child != nullptr && NearestListAncestor(child) != list) {
    if (child->IsShadowRoot()) return nullptr;
    Node* parent = child->parentNode();
    if (parent == nullptr) return nullptr;
    child = NearestListChild(parent);
  }
  return child;
}

Element* WrapListChildInList(CompoundEdit* edit, Node* node, EditAbortFlag* abort) {
  Document* document = edit->document();
  if (document == nullptr || node == nullptr) return nullptr;
  QualifiedNameRef ul = QualifiedNameRef::Adopt(HtmlTagName("ul"));
  Element* list = document->CreateElement(ul.get());
  edit->InsertBefore(list, node, abort);
  if (*abort != 0) return nullptr;
  edit->RemoveNode(node, abort);
  if (*abort != 0) return nullptr;
  edit->AppendToParent(node, list, abort);
  if (*abort != 0) return nullptr;
  return list;
}

Element* MergeWithNeighbourLists(CompoundEdit* edit, Element* list, EditAbortFlag* abort) {
  if (list == nullptr) return nullptr;
  // 1. A joinable list before it gives its items to the start of the list.
  if (Element* previous = PreviousElementSibling(list)) {
    UpdateStyleAndLayout(list);
    if (ListsMergeable(previous, list)) {
      edit->MergeAdjacentElements(previous, list, abort);
      if (*abort != 0) return nullptr;
    }
  }
  // 2-3. The list joins a joinable list after it, which then holds all the items.
  Element* next = NextElementSibling(list);
  if (next == nullptr || !next->IsHtmlElement()) return list;
  UpdateStyleAndLayout(list);
  if (!ListsMergeable(list, next)) return list;
  edit->MergeAdjacentElements(list, next, abort);
  if (*abort != 0) return nullptr;
  return next;
}

bool AllParagraphsInListsOfTag(const Position& start, const Position& end, QualifiedName* tag) {
  if (tag == nullptr || start.IsNull() || start.AnchorNode()->document() == nullptr) return false;
  LifecycleTransitionLock lock(*start.AnchorNode()->document());
  // 1.
  DisplayPosition paragraph = MakeDisplayPosition({start, Affinity::kDownstream});
  if (paragraph.IsNull() || NearestListAncestor(paragraph.position().AnchorNode()) == nullptr) {
    return false;
  }
  // 2. The start of the last paragraph.
  const DisplayPosition last =
      ParagraphStartOf(MakeDisplayPosition({end, Affinity::kDownstream}), BoundaryCrossing::Never);
  // 3. Every paragraph through the last one must lie in a list of the tag; the last one counts
  // too, so that a single paragraph in a list of the other kind answers false.
  while (!paragraph.IsNull() && paragraph.position().AnchorNode() != nullptr) {
    Element* list = NearestListAncestor(paragraph.position().AnchorNode());
    if (list == nullptr || !list->HasHtmlTagName(tag->local_name())) return false;
    if (last.IsNull() || Position::Equals(paragraph.position(), last.position())) break;
    const DisplayPosition next = NextParagraphStart(paragraph);
    // A paragraph start that does not move on would test the same paragraph for ever.
    if (next.IsNull() || Position::Equals(next.position(), paragraph.position())) break;
    paragraph = next;
  }
  return true;
}

}  // namespace engine
