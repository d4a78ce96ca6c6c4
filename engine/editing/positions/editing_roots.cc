/*
 * Finds the editable region around a position and runs ancestor searches bounded by it. The
 * outermost editable root is the shared limit: searches under BoundaryCrossing::Never compute it
 * first, then climb from the position and give up once that root has been tested. DOM-tree walks
 * also end at a shadow root, while the flat-tree search climbs on through FlatTreeParent.
 * Editability is read from style at each call, so styles and layout must be current beforehand.
 */
#include "engine/editing/positions/editing_roots.h"

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

bool IsEditableNode(const Node* node) { return node != nullptr && node->IsEditableByStyle(); }

// Where the searches for editable roots stop: a body-tag element or a shadow root.
bool EndsRootSearch(const Node* node) { return IsBodyTagElement(node) || node->IsShadowRoot(); }

// The container of `position`, a table read as its parent.
Node* TableAdjusted(Node* node) {
  if (node != nullptr && DisplaysInsideTable(node)) return DomParentOf(node);
  return node;
}

}  // namespace

Element* EditingRootOfPosition(const Position& position) {
  Node* container = TableAdjusted(position.ContainerNode());
  return container != nullptr ? container->EditingRoot() : nullptr;
}

// Climbs past non-editable nodes without stopping: from an editable p inside a non-editable div
// inside an editable section, the answer is the section.
Node* OutermostEditableRootWith(const Position& position, Element* (*root_of)(const Position&),
                                bool (*editable)(const Node*)) {
  if (position.IsNull()) return nullptr;
  Node* root = root_of(position);
  if (root == nullptr) return nullptr;
  if (EndsRootSearch(root)) return root;
  for (Node* node = DomParentOf(root); node != nullptr; node = DomParentOf(node)) {
    // Tested before the stop check, so an editable body element can itself become the root.
    if (editable(node)) root = node;
    if (EndsRootSearch(node)) break;
  }
  return root;
}

Node* OutermostEditableRoot(const Position& position) {
  return OutermostEditableRootWith(position, &EditingRootOfPosition, &IsEditableNode);
}

bool IsEditablePosition(const Position& position) {
  Node* node = TableAdjusted(position.ToParentAnchored().AnchorNode());
  if (node == nullptr || node->IsDocumentNode()) return false;
  return node->IsEditableByStyle();
}

bool IsRichlyEditablePosition(const Position& position) {
  // Looks at the anchor itself, where IsEditablePosition looks at the parent-anchored form, so the
  // two may judge different nodes for the same position.
  Node* node = TableAdjusted(position.AnchorNode());
  return node != nullptr && node->IsRichlyEditableByStyle();
}

Element* EditingRootOfNearestEditable(const Node* node) {
  for (const Node* at = node; at != nullptr; at = DomParentOf(at)) {
    // The editable test precedes the stop test, so an editable body element still yields its root.
    if (at->IsEditableByStyle()) return at->EditingRoot();
    if (EndsRootSearch(at)) return nullptr;
  }
  return nullptr;
}

Node* NearestAncestorMatching(const Position& position, NodePredicate predicate,
                              BoundaryCrossing rule) {
  if (position.IsNull()) return nullptr;
  // The root stays null when the position has no editable root, and the search then considers
  // every ancestor, as under the other rules.
  Node* root = rule == BoundaryCrossing::Never ? OutermostEditableRoot(position) : nullptr;
  for (Node* node = position.AnchorNode(); node != nullptr; node = DomParentOf(node)) {
    bool considered = root == nullptr || node->IsEditableByStyle();
    if (considered) {
      if (predicate(node)) return node;
      // Checked after the predicate, so the root can be the match but nothing above it can.
      if (node == root) return nullptr;
    }
    if (node->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Node* NearestAncestorMatchingInFlatTree(const FlatPosition& position, NodePredicate predicate,
                                        BoundaryCrossing rule) {
  if (position.IsNull()) return nullptr;
  // The root is computed in the DOM tree, as OutermostEditableRoot takes a DOM position, and is
  // then compared with nodes met on the flat-tree climb.
  Node* root = rule == BoundaryCrossing::Never ? OutermostEditableRoot(DomTreePositionOf(position))
                                               : nullptr;
  for (Node* node = position.AnchorNode(); node != nullptr; node = FlatTreeParent(node)) {
    if (root != nullptr && !node->IsEditableByStyle()) continue;
    if (predicate(node)) return node;
    if (node == root) return nullptr;
  }
  return nullptr;
}

Node* OutermostAncestorMatching(const Position& position, NodePredicate predicate,
                                BoundaryCrossing rule, const Node* stop) {
  if (position.IsNull()) return nullptr;
  Node* root = rule == BoundaryCrossing::Never ? OutermostEditableRoot(position) : nullptr;
  Node* found = nullptr;
  // Starts at the container rather than the anchor and leaves out `stop` itself. Each later match
  // overwrites `found`, so the one highest up wins.
  for (Node* node = position.ContainerNode(); node != nullptr && node != stop;
       node = DomParentOf(node)) {
    bool considered = root == nullptr || node->IsEditableByStyle();
    if (considered) {
      if (predicate(node)) found = node;
      if (node == root) break;
    }
    if (node->IsShadowRoot()) break;
  }
  return found;
}

Element* NearestAncestorWithTag(const Position& position, const QualifiedName& tag) {
  if (position.IsNull()) return nullptr;
  // The limit applies here without a BoundaryCrossing choice. Non-editable elements on the way are
  // tested as well, unlike in the predicate searches.
  Node* root = OutermostEditableRoot(position);
  Element* start = position.ElementOrParentElement();
  for (Node* node = start; node != nullptr && node->IsElementNode(); node = DomParentOf(node)) {
    auto* element = static_cast<Element*>(node);
    const QualifiedName* name = element->TagQName();
    // The same name object settles it at once; otherwise local name and namespace must both agree,
    // which leaves the prefix out.
    if (name == &tag ||
        (name->local_name() == tag.local_name() && name->namespace_uri() == tag.namespace_uri())) {
      return element;
    }
    if (node == root) return nullptr;
  }
  return nullptr;
}

int32_t UsedUserSelect(const Node* node) {
  if (node == nullptr) return 0;
  // Comes before the layout checks, so a text control answers 1 even without a layout node.
  if (node->IsHtmlElement() && static_cast<const Element*>(node)->IsTextControl()) return 1;
  LayoutNode* box = node->GetLayoutNode();
  if (box == nullptr || box->style() == nullptr) return 0;
  const ComputedStyle& style = *box->style();
  // The user-modify field of the first inherited extra word; the user-select field of the second
  // holds 0 auto, 1 none, 2 text, 3 all.
  if (((style.inherited_extra().bits_a >> 12) & 3u) != 0) return 1;
  // Maps the stored field to the answers used here: 1 (none) becomes 0, 3 (all) becomes 2, and
  // both 0 (auto) and 2 (text) become 1.
  switch ((style.inherited_extra().bits_b >> 20) & 3u) {
    case 1:
      return 0;
    case 3:
      return 2;
    default:
      return 1;
  }
}

}  // namespace engine
