/*
 * Compares, orders and classifies selection records by their two ends, and converts flat-tree
 * records to node-tree ones. A null base means no selection throughout, so the methods that depend
 * on it test it before looking at the extent or the other fields.
 */
#include "engine/editing/selection/selection_endpoints.h"

#include "engine/editing/positions/position_comparison.h"

namespace engine {
namespace {

// The anchor, kind and (for offset positions) offset agree; a null `a` matches only a null `b`.
bool SameEnd(const Position& a, const Position& b) {
  if (a.AnchorNode() == nullptr) return b.AnchorNode() == nullptr;
  if (b.AnchorNode() != a.AnchorNode() || b.Kind() != a.Kind()) return false;
  return a.Kind() != AnchorKind::Offset || a.StoredOffset() == b.StoredOffset();
}

}  // namespace

SelectionEndpoints SelectionEndpoints::CollapsedAt(const Position& position,
                                                   int32_t with_affinity) const {
  SelectionEndpoints result = *this;
  result.base = result.extent = position;
  result.affinity = with_affinity;
  return result;
}

bool SelectionEndpoints::Equals(const SelectionEndpoints& a, const SelectionEndpoints& b) {
  if (a.base.AnchorNode() == nullptr) return b.base.AnchorNode() == nullptr;
  // Equality goes by how an end is written, not by where it shows: the same spot given once as an
  // offset and once as a place before a node counts as different.
  if (b.base.AnchorNode() == nullptr || !SameEnd(a.base, b.base)) return false;
  if (!SameEnd(a.extent, b.extent)) return false;
  return a.affinity == b.affinity && a.granularity == b.granularity &&
         a.trailing_whitespace == b.trailing_whitespace && a.directional == b.directional &&
         a.handle_visible == b.handle_visible;
}

Position SelectionEndpoints::Start() const {
  if (Position::Equals(base, extent)) return base;
  // Unequal ends can still compare as 0 when they name the same spot in different ways. Start then
  // gives the extent and End the base, so the two methods still return both ends.
  return ComparePositions(base, extent) < 0 ? base : extent;
}

Position SelectionEndpoints::End() const {
  if (Position::Equals(base, extent)) return base;
  return ComparePositions(base, extent) < 0 ? extent : base;
}

int32_t SelectionEndpoints::KindOf() const {
  if (base.AnchorNode() == nullptr) return kNoSelection;
  if (base.AnchorNode() != extent.AnchorNode()) return kRangeSelection;
  bool same_place = base.Kind() == extent.Kind() && (base.Kind() != AnchorKind::Offset ||
                                                     base.StoredOffset() == extent.StoredOffset());
  // Offsets 2 and 2 in one text make a caret with character granularity but a range with word
  // granularity. Ends of different kinds on the same anchor count as a range even if they touch.
  return same_place && granularity == kCharacterGranularity ? kCaretSelection : kRangeSelection;
}

SelectionEndpoints FlatSelectionEndpoints::ToDomTree() const {
  SelectionEndpoints endpoints;
  endpoints.base = DomTreePositionOf(base);
  // The extent is converted only when the base has a node-tree place, so a null base comes with a
  // null extent.
  if (!endpoints.base.IsNull()) endpoints.extent = DomTreePositionOf(extent);
  endpoints.affinity = affinity;
  endpoints.granularity = granularity;
  endpoints.trailing_whitespace = trailing_whitespace;
  endpoints.directional = directional;
  endpoints.handle_visible = handle_visible;
  return endpoints;
}

}  // namespace engine
