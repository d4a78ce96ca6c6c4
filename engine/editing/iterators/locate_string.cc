#include "engine/editing/iterators/locate_string.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/plain_text_search.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/flat_position.h"

namespace engine {
namespace {

Document* DocumentOf(const Position& position) {
  Node* anchor = position.AnchorNode();
  return anchor != nullptr ? anchor->document() : nullptr;
}

// A Range with the two boundaries as a script's setStart and setEnd would apply them: an end in
// another tree (or before the start) collapses the range at the end. Null without a document.
Range* RangeBetween(const Position& start, const Position& end) {
  Document* document = DocumentOf(start);
  if (document == nullptr) return nullptr;
  return Range::CreateWithBoundaries(
      document, start.ContainerNode(), static_cast<uint32_t>(start.OffsetInContainer()),
      end.ContainerNode(), static_cast<uint32_t>(end.OffsetInContainer()));
}

// One grapheme cluster on in the flat tree: into the first flat child, else past the node in its
// flat parent, over atomic nodes, by grapheme cluster in text. Unchanged at the flat tree's end.
FlatPosition FlatPositionAfter(const FlatPosition& position) {
  FlatPosition at = position.ToOffsetInAnchor();
  Node* container = at.AnchorNode();
  if (container == nullptr) return position;
  const int32_t offset = at.StoredOffset();
  if (container->IsCharacterDataNode()) {
    if (offset < FlatOffsetLength(container)) {
      int32_t step = DistanceToRightGraphemeBoundary(Position::Make(container, offset));
      return FlatPosition::Make(container, offset + (step > 0 ? step : 1));
    }
  } else if (Node* child = FlatTreeChildAt(container, static_cast<uint32_t>(offset))) {
    if (IsAtomicNode(child)) return FlatPosition::Make(container, offset + 1);
    return FlatPosition::Make(child, 0);
  }
  Node* parent = FlatTreeParent(container);
  if (parent == nullptr) return position;
  return FlatPosition::Make(parent, static_cast<int32_t>(FlatTreeIndex(container)) + 1);
}

}  // namespace

Range* LocateString(const PositionRange& search_range, const RefString& target, uint32_t options) {
  const bool backwards = (options & kFindBackwards) != 0;
  PositionRange search = search_range;
  while (true) {
    PositionRange match = FindTextInRange(search, target, options);
    if (Position::Equals(match.start, match.end)) return nullptr;
    Range* range = RangeBetween(match.start, match.end);
    if (range == nullptr) return nullptr;
    if (!range->IsCollapsed()) return range;
    // The match spans tree scopes, which a Range cannot hold: search again past its first
    // grapheme cluster (before its last one, backwards).
    range->Detach();
    PositionRange narrowed = search;
    if (backwards) {
      narrowed.end = PositionBefore(match.end, PositionMoveType::kGraphemeCluster);
    } else {
      narrowed.start = PositionAfter(match.start);
    }
    // Note: a step can stay where it is (at a node without a parent, such as a shadow root's
    // last place); a search range that does not shrink would find the same match forever.
    if (narrowed.Equals(search)) return nullptr;
    search = narrowed;
  }
}

Range* LocateStringInFlatTree(const FlatPositionRange& search_range, const RefString& target,
                              uint32_t options) {
  const bool backwards = (options & kFindBackwards) != 0;
  FlatPositionRange search = search_range;
  while (true) {
    FlatPositionRange match = FindTextInRange(search, target, options);
    if (FlatPosition::Equals(match.start, match.end)) return nullptr;
    Position start = DomTreePositionOf(match.start);
    Position end = DomTreePositionOf(match.end);
    Range* range = RangeBetween(start, end);
    if (range == nullptr) return nullptr;
    if (!range->IsCollapsed()) return range;
    range->Detach();
    FlatPositionRange narrowed = search;
    if (backwards) {
      narrowed.end = FlatPositionBefore(match.end);
    } else {
      narrowed.start = FlatPositionAfter(match.start);
    }
    if (FlatPosition::Equals(narrowed.start, search.start) &&
        FlatPosition::Equals(narrowed.end, search.end)) {
      return nullptr;
    }
    search = narrowed;
  }
}

}  // namespace engine
