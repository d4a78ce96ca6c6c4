// The entry to range serialisation (range_markup.h).

#include "engine/editing/serialization/range_markup.h"

#include <stdint.h>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/style/edit_style.h"

namespace engine {
namespace {

// The position an editing-root search starts from for `node`.
Position FirstPositionForRoot(Node* node) {
  // An atomic node is not entered for editing, so its position is taken in the parent, just before
  // it.
  if (IsAtomicForEditing(node)) return Position::BeforeNodeInParent(node);
  return Position::FirstInNode(node);
}

const QualifiedName& HyperlinkTag() {
  static const QualifiedName* const kTag = HtmlTagName("a");
  return *kTag;
}

// Tries every ancestor of `b` for each ancestor of `a`, from the bottom up, so the first match is
// the lowest common one. A node counts as its own ancestor: if `a` contains `b`, the answer is
// `a`. Null means that the two share no tree under the chosen parent relation.
Node* CommonAncestorByParents(Node* a, Node* b, bool flat) {
  auto parent = [flat](Node* node) { return flat ? FlatTreeParent(node) : node->parentNode(); };
  for (Node* x = a; x != nullptr; x = parent(x)) {
    for (Node* y = b; y != nullptr; y = parent(y)) {
      if (x == y) return x;
    }
  }
  return nullptr;
}

// The list element above a list item, null at a shadow root or the top.
Node* ListAbove(Node* item) {
  // The search begins at the parent, so for nested lists the innermost list around the item is
  // found.
  for (Node* at = item->parentNode(); at != nullptr; at = at->parentNode()) {
    if (at->IsShadowRoot()) return nullptr;
    if (IsListContainerElement(at)) return at;
  }
  return nullptr;
}

// The steps shared by the two trees once the common ancestor is known; `tab_span_parent` is the
// parent a tab span's text answers with.
Node* HighestNode(const Position& start, const Position& end, Node* first, Node* common,
                  bool annotate, Node* constraining_ancestor, Node* tab_span_parent) {
  Node* special = nullptr;
  if (annotate) {
    if (common != nullptr) {
      special = StructuralElementOrEnclosingTable(EnclosingBlock(common, BoundaryCrossing::Never));
    }
    if (first != nullptr) {
      // Whole list items take their list along.
      Node* root = OutermostEditableRoot(FirstPositionForRoot(first));
      for (Node* node = first; node != nullptr; node = node->parentNode()) {
        if (node->IsShadowRoot()) break;
        if (root == nullptr || node->IsEditableByStyle()) {
          if (IsListItem(node)) {
            // Both ranges are normalized before they are compared, because the same content can be
            // named by different positions, such as the start of an item and offset 0 of its first
            // text.
            const PositionRange whole = NormalizeRange(
                PositionRange::Make(Position::FirstInNode(node), Position::LastInNode(node)));
            const PositionRange given = NormalizeRange(PositionRange::Make(start, end));
            if (whole.Equals(given)) special = ListAbove(node);
            // The first list item met ends the climb, whether or not the range covers it whole;
            // outer items are not tried.
            break;
          }
        }
        // Tested after the node itself has been examined, so the root can still be the list item
        // but nothing above it can.
        if (node == root) break;
      }
      // A quotation takes its outermost quotation block along.
      if (Node* quote = OutermostAncestorMatching(FirstPositionForRoot(first), &IsQuotationBlock,
                                                  BoundaryCrossing::StopAfter, nullptr)) {
        special = quote;
      }
    }
  }
  // The presentational search starts from the ancestor chosen so far, so what it finds encloses
  // the block, list or quotation and may replace it without losing it. It is skipped when that
  // node has no layout.
  Node* base = special != nullptr ? special : common;
  if (base != nullptr && base->GetLayoutNode() != nullptr) {
    if (Node* presentational =
            OutermostAncestorMatching(Position::FirstInNode(base), &IsPresentationalElement,
                                      BoundaryCrossing::StopAfter, constraining_ancestor)) {
      special = presentational;
    }
  }
  // A tab's text must travel with its span. If the common ancestor is the text inside the span,
  // the parent passed in is used; if it is the span, the span itself.
  if (special == nullptr && common != nullptr) {
    if (IsTabSpanTextNode(common)) {
      special = tab_span_parent;
    } else if (IsTabSpanElement(common)) {
      special = common;
    }
  }
  // With nothing special found, the link is still looked for from the common ancestor, so a range
  // inside a link's text takes the link along.
  Node* around = special != nullptr ? special : common;
  if (around != nullptr) {
    if (Element* link = NearestAncestorWithTag(Position::FirstInNode(around), HyperlinkTag())) {
      return link;
    }
  }
  return special;
}

}  // namespace

Element* StructuralElementOrEnclosingTable(Node* node) {
  if (node == nullptr) return nullptr;
  // A cell is never returned itself. The climb starts at its parent and takes the nearest ancestor
  // that IsSpecialTagHtmlElement accepts.
  if (IsTableCellTagElement(node)) {
    for (Node* at = node->parentNode(); at != nullptr; at = at->parentNode()) {
      if (at->IsShadowRoot()) return nullptr;
      if (IsSpecialTagHtmlElement(at)) return static_cast<Element*>(at);
    }
    return nullptr;
  }
  return IsStructuralElement(node) ? static_cast<Element*>(node) : nullptr;
}

Node* HighestNodeToSerialize(const Position& start, const Position& end, int32_t annotate,
                             Node* constraining_ancestor) {
  Node* first = start.RangeFirstNode();
  Node* common = PositionRange::Make(start, end).CommonAncestorContainer();
  Node* tab_span_parent = common != nullptr ? common->parentNode() : nullptr;
  // Only the interchange value turns on the block, list and quotation steps. With any other value
  // the presentational, tab span and hyperlink steps still run.
  return HighestNode(start, end, first, common, annotate == kAnnotateForInterchange,
                     constraining_ancestor, tab_span_parent);
}

Node* HighestNodeToSerializeInFlatTree(const FlatPosition& start, const FlatPosition& end) {
  Node* first = start.RangeFirstNode();
  Node* common = nullptr;
  // Both containers are checked before the climb; if either is null, `common` stays null and the
  // steps that need it are passed over.
  if (start.ContainerNode() != nullptr && end.ContainerNode() != nullptr) {
    common = CommonAncestorByParents(start.ContainerNode(), end.ContainerNode(), /*flat=*/true);
  }
  Node* tab_span_parent = common != nullptr ? FlatTreeParent(common) : nullptr;
  // The first node, the common ancestor and the tab span's parent come from the flat tree, while
  // the ends are converted because the shared steps compare ranges of document positions.
  // Annotation is always on and no ancestor limits the search.
  return HighestNode(DomTreePositionOf(start), DomTreePositionOf(end), first, common,
                     /*annotate=*/true, nullptr, tab_span_parent);
}

// The checks run from cheap to costly and each returns the empty text, so the serializer is
// reached only with two distinct ends in order that share an ancestor.
RefString CreateMarkupForRange(const Position& start, const Position& end, int32_t annotate,
                               int32_t convert_blocks, int32_t url_resolution,
                               Node* constraining_ancestor) {
  // Must come before the comparison, which is then only given positions that have anchors.
  if (start.AnchorNode() == nullptr || end.AnchorNode() == nullptr) return RefString();
  // Ends given the wrong way round (or in trees that do not compare) select nothing.
  if (ComparePositions(start, end) > 0) return RefString();
  if (Position::Equals(start, end)) return RefString();
  Node* start_container = start.ContainerNode();
  Node* end_container = end.ContainerNode();
  // The shared ancestor is looked for through document parents, so ends in two separate trees are
  // turned away here.
  if (start_container == nullptr || end_container == nullptr ||
      CommonAncestorByParents(start_container, end_container, /*flat=*/false) == nullptr) {
    return RefString();
  }
  RangeSerialisationOptions options;
  options.start = start;
  options.end = end;
  options.url_resolution = url_resolution;
  options.annotate = annotate;
  options.highest_node = HighestNodeToSerialize(start, end, annotate, constraining_ancestor);
  options.convert_blocks = convert_blocks;
  // Both fields start out as the same node.
  options.working_highest_node = options.highest_node;
  return SerializeRangeToMarkup(options);
}

// Makes the same checks as CreateMarkupForRange, but orders the ends and looks for their common
// ancestor in the flat tree. Ends in different document trees can therefore pass when the flat
// tree joins them. The remaining options are fixed here, not chosen by the caller.
RefString CreateMarkupForFlatTreeRange(const FlatPosition& start, const FlatPosition& end) {
  if (start.AnchorNode() == nullptr || end.AnchorNode() == nullptr) return RefString();
  if (ComparePositionsInFlatTreeForm(start, end) > 0) return RefString();
  if (FlatPosition::Equals(start, end)) return RefString();
  Node* start_container = start.ContainerNode();
  Node* end_container = end.ContainerNode();
  if (start_container == nullptr || end_container == nullptr ||
      CommonAncestorByParents(start_container, end_container, /*flat=*/true) == nullptr) {
    return RefString();
  }
  FlatRangeSerialisationOptions options;
  options.start = start;
  options.end = end;
  options.url_resolution = 2;
  options.annotate = kAnnotateForInterchange;
  options.highest_node = HighestNodeToSerializeInFlatTree(start, end);
  options.convert_blocks = 0;
  options.working_highest_node = options.highest_node;
  return SerializeFlatTreeRangeToMarkup(options);
}

RefString SerializeNodeToMarkup(Node* node, bool children_only, int32_t url_resolution) {
  if (node == nullptr) return RefString();
  // A plain MarkupSerializer is enough, since one node has no range ends to cut at and no wrappers
  // to assemble. It lives on the stack for this one call.
  MarkupSerializer serializer({.url_resolution = url_resolution, .serialization_kind = 0});
  return SerializeNodeToString(&serializer, *node, children_only);
}

}  // namespace engine
