#include "engine/editing/selection/drag_policies.h"

#include <algorithm>

#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

// Positions are one place when node, anchor kind and (for offsets) the offset agree.
bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

// The selection's base as a caret place: a range's base leans away from the rest of the range.
DisplayPosition CanonicalBase(const DisplaySelection& shown) {
  const int32_t affinity = shown.IsRange() ? (shown.base_is_first() ? 0 : 1) : shown.affinity();
  return MakeDisplayPosition({shown.base(), static_cast<Affinity>(affinity)});
}

int32_t Bottom(const gfx2d::IntRect& rect) { return rect.y + rect.height; }

DisplayPosition Canonical(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

}  // namespace

SelectionEndpoints CharacterDragPolicy::UpdateExtent(IntPoint point, InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return SelectionEndpoints::MakeDefault();
  const DisplayPosition place = CaretPlaceForContentsPoint(point, frame);
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  const SelectionEndpoints unchanged = shown.ToEndpoints();
  // A drag never collapses the selection onto its base.
  if (place.IsNull() || SamePlace(place, CanonicalBase(shown))) return unchanged;
  SelectionEndpoints moved;
  moved.base = shown.base();
  moved.extent = place.position();
  moved.affinity = shown.affinity();
  return moved;
}

void DirectionalDragPolicy::Clear() {
  state_ = kCleared;
  granularity_ = 0;
  offset_ = 0;
  difference_x_ = difference_y_ = 0;
}

SelectionEndpoints DirectionalDragPolicy::UpdateExtent(IntPoint point, InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return SelectionEndpoints::MakeDefault();
  // 1.
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  const SelectionEndpoints unchanged = shown.ToEndpoints();
  if (state_ == kCleared) state_ = kExpanding;
  // 2. The extent now and its caret.
  const DisplayPosition old_extent = shown.DisplayExtent();
  const gfx2d::IntRect old_rect = CaretBoundsInDocument(old_extent);
  // 3. The offset wears off as the pointer moves on past where it snapped.
  if (offset_ != 0) {
    const int32_t dx = point.x - (old_rect.x + difference_x_ - offset_);
    if (offset_ > 0 && dx > 0) offset_ = std::max(offset_ - dx, 0);
    if (offset_ < 0 && dx < 0) offset_ = std::min(offset_ - dx, 0);
  }
  const IntPoint looked_up{point.x + offset_, point.y};
  // 4.
  DisplayPosition extent = CaretPlaceForContentsPoint(looked_up, frame);
  if (extent.IsNull()) return unchanged;
  // 5. Another line: character steps, no offset, the place under the pointer itself.
  const bool vertical_change = Bottom(CaretBoundsInDocument(extent)) != Bottom(old_rect);
  if (vertical_change) {
    granularity_ = 0;
    offset_ = 0;
    extent = CaretPlaceForContentsPoint(point, frame);
    if (extent.IsNull()) return unchanged;
  }
  // 6. Never onto the base.
  const DisplayPosition base = CanonicalBase(shown);
  if (SamePlace(extent, base)) return unchanged;
  // 7. Text that is not horizontal moves by characters.
  if (vertical_change && ShareLine(extent, old_extent)) {
    SelectionEndpoints moved;
    moved.base = shown.base();
    moved.extent = extent.position();
    moved.affinity = shown.affinity();
    return moved;
  }
  // 8.
  const int32_t direction = shown.base_is_first() ? 1 : -1;
  int32_t new_direction = direction;
  bool shrinks = false;
  if (SamePlace(extent, old_extent)) {
    // 9. No move: word steps go on as a move that does not shrink.
    if (granularity_ == 0) return unchanged;
  } else {
    // 10. Growing, shrinking or across the base.
    const int32_t to_old = ComparePositions(extent.position(), old_extent.position());
    const bool expanding = direction > 0 ? to_old > 0 : to_old < 0;
    const int32_t to_base = ComparePositions(extent.position(), base.position());
    const bool switched = !expanding && !(direction > 0 ? to_base > 0 : to_base < 0);
    if (switched) new_direction = -direction;
    Position boundary;
    if (switched) {
      boundary = new_direction > 0 ? WordEnd(base, WordSide::After)
                                   : WordStart(base, WordSide::Before);
      granularity_ = 0;
    } else if (direction > 0) {
      boundary = WordEnd(old_extent, state_ == kShrinking ? WordSide::After : WordSide::Before);
    } else {
      boundary = WordStart(old_extent, state_ == kShrinking ? WordSide::Before : WordSide::After);
    }
    const DisplayPosition word_boundary = Canonical(boundary);
    // 11. Passing the word boundary takes words; shrinking takes characters.
    shrinks = !expanding && !switched;
    bool passes = false;
    if ((expanding || switched) && !word_boundary.IsNull()) {
      const int32_t to_boundary = ComparePositions(extent.position(), word_boundary.position());
      passes = new_direction > 0 ? to_boundary > 0 : to_boundary < 0;
    }
    if (passes) {
      granularity_ = 1;
    } else if (shrinks) {
      granularity_ = 0;
    }
  }
  // 12. By words: the nearer end of the word under the pointer.
  DisplayPosition next = extent;
  if (granularity_ == 1) {
    const DisplayPosition word_start = Canonical(WordStart(extent, WordSide::After));
    const DisplayPosition word_end = Canonical(WordEnd(extent, WordSide::Before));
    if (!word_start.IsNull() && !word_end.IsNull()) {
      const int32_t middle =
          (CaretBoundsInDocument(word_start).x + CaretBoundsInDocument(word_end).x) / 2;
      const bool before_middle = looked_up.x < middle;
      next = before_middle ? word_start : word_end;
      if (!SamePlace(next, old_extent) && ((new_direction > 0 && !before_middle) ||
                                           (new_direction < 0 && before_middle))) {
        offset_ = CaretBoundsInDocument(next).x - point.x;
      }
    }
  }
  // 13.
  if (!SamePlace(next, old_extent)) state_ = shrinks ? kShrinking : kExpanding;
  // 14.
  const gfx2d::IntRect next_rect = CaretBoundsInDocument(next);
  difference_x_ = point.x - next_rect.x + offset_;
  difference_y_ = point.y - Bottom(next_rect);
  // 15.
  SelectionEndpoints moved = unchanged;
  moved.base = shown.base();
  moved.extent = next.position();
  return moved;
}

}  // namespace engine
