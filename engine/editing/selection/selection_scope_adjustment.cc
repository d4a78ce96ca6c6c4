/*
 * Rewrites the moving end of a selection in place when it and the fixed end fall on different
 * sides of a shadow tree boundary. One step compares node-tree scopes, the other compares the
 * opaque hosts found by climbing flat-tree parents. In both, base_is_first picks which end moves:
 * end when true, start when false. The fixed end is never written, and extent is set to the moved
 * end so the two stay equal.
 */
#include "engine/editing/selection/selection_scope_adjustment.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/position_stepper.h"
#include "engine/editing/positions/editing_node_offsets.h"

namespace engine {

namespace {

bool IsShadowHost(const Node* node) {
  return node->IsElementNode() && static_cast<const Element*>(node)->FirstShadowRoot() != nullptr;
}

// Whether the position lies inside `host`: on the host itself other than before or after it, or
// on a flat-tree descendant of it.
bool LiesInside(const FlatPosition& position, const Node* host) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return false;
  if (anchor == host) {
    // Before and After on the host count as outside, so an end moved beside a control no longer
    // lies in it.
    return position.Kind() != AnchorKind::Before && position.Kind() != AnchorKind::After;
  }
  return IsFlatTreeDescendantOf(anchor, host);
}

// The nearest shadow host at or above `node` in the flat tree, when it is a control the
// selection may not cross and the position lies inside it.
Node* OpaqueHostHolding(const FlatPosition& position, Node* node) {
  Node* host = node;
  while (host != nullptr && !IsShadowHost(host)) host = FlatTreeParent(host);
  if (host == nullptr || !IsOpaqueTagElement(host) || !LiesInside(position, host)) return nullptr;
  return host;
}

}  // namespace

void KeepExtentInBaseScope(DisplaySelectionEnds* selection) {
  Node* start_node = selection->start.AnchorNode();
  Node* end_node = selection->end.AnchorNode();
  if (start_node == nullptr || end_node == nullptr) return;
  if (start_node->scope() == end_node->scope()) return;
  if (selection->base_is_first) {
    selection->end = PositionAfterShadowHostInScope(selection->end, start_node);
    selection->extent = selection->end;
  } else {
    selection->start = PositionBeforeShadowHostInScope(selection->start, end_node);
    selection->extent = selection->start;
  }
}

void KeepExtentOutOfOpaqueHosts(FlatDisplaySelectionEnds* selection) {
  Node* start_host = OpaqueHostHolding(selection->start, selection->start.RangeFirstNode());
  Node* end_host = OpaqueHostHolding(selection->end, selection->end.RangeLastNode());
  // Equal also covers both null: neither end is in such a control.
  if (start_host == end_host) return;
  if (selection->base_is_first) {
    // The fixed end's host wins; the moving end's host is used only when the fixed end has none.
    Node* host = start_host != nullptr ? start_host : end_host;
    if (LiesInside(selection->end, host)) {
      // With start in plain text and end inside an input, end becomes Before the input, leaving it
      // out; an AfterChildren end becomes After, taking it in whole.
      bool after = selection->end.Kind() == AnchorKind::AfterChildren;
      selection->end = FlatPosition(host, after ? AnchorKind::After : AnchorKind::Before);
    } else {
      // Here the fixed end is inside and end is not, so end stops after the host's last flat-tree
      // child, or becomes null if it has none.
      Node* last = FlatTreeLastChild(host);
      selection->end = last != nullptr ? FlatPosition(last, AnchorKind::After) : FlatPosition();
    }
    selection->extent = selection->end;
    return;
  }
  Node* host = end_host != nullptr ? end_host : start_host;
  if (LiesInside(selection->start, host)) {
    bool before = selection->start.Kind() == AnchorKind::BeforeChildren;
    selection->start = FlatPosition(host, before ? AnchorKind::Before : AnchorKind::After);
  } else {
    Node* first = FlatTreeFirstChild(host);
    selection->start = first != nullptr ? FlatPosition(first, AnchorKind::Before) : FlatPosition();
  }
  selection->extent = selection->start;
}

}  // namespace engine
