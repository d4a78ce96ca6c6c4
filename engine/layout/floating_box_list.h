// FloatSet: the floats a block's content flows around, each with its margin box in the
// block's own space and its side. A block lists the floats it placed, the floats of its parent
// that reach into it, and the floats of its children that hang out below them.
//
//   list.Add({box, margin_rect, /*left=*/true});
//   SubpixelLength bottom = list.LowestFloatBottom(kClearBoth);
//   FloatSet::Room room = list.RoomAt(top, height, content_left, content_right);
//
// A float of zero height still counts as one pixel tall, so that whatever steps past it moves
// down. Main thread.

#ifndef ENGINE_LAYOUT_FLOATING_BOX_LIST_H_
#define ENGINE_LAYOUT_FLOATING_BOX_LIST_H_

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/layout/float_area_shape.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

class BoxLayoutNode;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

// clear: none, left, right, both (as the style stores it).
enum ClearKind : uint32_t { kClearNone = 0, kClearLeft = 1, kClearRight = 2, kClearBoth = 3 };

struct FloatEntry {
  BoxLayoutNode* box = nullptr;
  // The margin box in the space of the block that lists it.
  SubpixelRect rect;
  bool left = true;
  // The float is inside the block that lists it (placed there, or taken from a child that it
  // hangs out of), not one that reaches in from outside.
  bool descendant = false;
  // The area a float with a shape-outside takes from lines, in its margin box's space; null:
  // the margin box.
  std::shared_ptr<const FloatAreaShape> shape = nullptr;
};

class FloatSet {
 public:
  struct Room {
    SubpixelLength left;
    SubpixelLength right;
  };

  void Clear() {
    records_.clear();
    boxes_.clear();
    highest_top_ = SubpixelLength();
    lowest_left_bottom_ = lowest_right_bottom_ = SubpixelLength::Indefinite();
    ForgetStillBelow();
  }
  bool empty() const { return records_.empty(); }
  const std::vector<FloatEntry>& records() const { return records_; }
  // Adds `record` unless its box is listed already.
  void Add(const FloatEntry& record);
  bool Contains(const BoxLayoutNode* box) const { return boxes_.count(box) != 0; }
  // Takes `box` out of the list; false when it was not listed.
  bool Remove(const BoxLayoutNode* box);
  // The lowest top of the listed floats' margin boxes (0 when there are none): a float placed
  // next goes no higher.
  SubpixelLength LowestTop() const { return highest_top_; }

  // The room between `left_edge` and `right_edge` that the floats beside [top, top + height)
  // leave: left floats push the left side right, right floats the right side left. The right
  // side never passes the left one. With `around_shapes` (the room of a line) a float with a
  // shape pushes the sides only as far as its shape reaches over those heights, and not at all
  // where the shape does not reach them; otherwise floats count by their margin boxes.
  Room RoomAt(SubpixelLength top, SubpixelLength height, SubpixelLength left_edge,
              SubpixelLength right_edge, bool around_shapes = false) const;
  // One side of RoomAt: `fixed_offset` moved right past the left floats beside
  // [top, top + height), or left past the right floats, without regard to the other side.
  SubpixelLength LogicalLeftOffsetForFloats(SubpixelLength fixed_offset, SubpixelLength top,
                                            SubpixelLength height, bool around_shapes) const;
  SubpixelLength LogicalRightOffsetForFloats(SubpixelLength fixed_offset, SubpixelLength top,
                                             SubpixelLength height, bool around_shapes) const;
  // The lowest bottom of the floats on the sides `clear` names (kClearNone: none counted);
  // indefinite when there are none.
  SubpixelLength LowestFloatBottom(uint32_t clear) const;
  // The highest float bottom strictly below `top`; `top` itself when none lies below it. With
  // `around_shapes` (for lines), a float with a shape beside `top` may leave more room a pixel
  // lower already, so that is the answer there.
  SubpixelLength NextFloatBottomBelow(SubpixelLength top, bool around_shapes = false) const;

  // RoomAt and NextFloatBottomBelow by margin boxes, for placing floats one after another (each
  // no higher than LowestTop() when it is asked), with the same answers; they keep floats apart
  // from the lines' and children's questions, whose tops go down on their own.
  Room PlacementRoomAt(SubpixelLength top, SubpixelLength height, SubpixelLength left_edge,
                       SubpixelLength right_edge) const;
  SubpixelLength PlacementNextFloatBottomBelow(SubpixelLength top) const;

 private:
  std::vector<FloatEntry> records_;
  // The boxes of `records_`, so that asking for one takes no walk of the list.
  std::unordered_set<const BoxLayoutNode*> boxes_;
  // The largest y of the records' margin boxes (the lowest top).
  SubpixelLength highest_top_;
  // The lowest counted bottoms of the left and of the right floats (indefinite: none).
  SubpixelLength lowest_left_bottom_ = SubpixelLength::Indefinite();
  SubpixelLength lowest_right_bottom_ = SubpixelLength::Indefinite();

  // Optimization: the questions of the list skip the floats that end above them, so each kind
  // of question (placing floats, the rest) keeps the records (by index) whose counted bottoms
  // lay below its last top, among the first `scanned` records; a question at that top or
  // lower looks only at those and the records added since. Every float the set leaves out ends
  // at or above the question's top, so the answers are those of a walk of every record. A
  // question higher than the last starts the set again from every record.
  struct StillBelow {
    std::vector<size_t> indices;
    size_t scanned = 0;
    SubpixelLength top = SubpixelLength::Indefinite();
  };
  void ForgetStillBelow() {
    placement_below_ = StillBelow();
    query_below_ = StillBelow();
  }
  // The records of `cache` brought to `top`: every record whose counted bottom lies below it.
  const std::vector<size_t>& RecordsStillBelow(StillBelow& cache, SubpixelLength top) const;
  // The room among `candidates`, counting the floats on the sides `sides` names (kClearLeft,
  // kClearRight, kClearBoth); with one side only, the other is not held back by it.
  Room RoomAmong(const std::vector<size_t>& candidates, SubpixelLength top, SubpixelLength height,
                 SubpixelLength left_edge, SubpixelLength right_edge, bool around_shapes,
                 uint32_t sides) const;
  SubpixelLength NextBottomAmong(const std::vector<size_t>& candidates, SubpixelLength top,
                                 bool around_shapes) const;
  mutable StillBelow placement_below_;
  mutable StillBelow query_below_;
};

// The bottom a float counts with: its margin box's, one pixel below its top at least.
SubpixelLength CountedFloatBottom(const SubpixelRect& rect);

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLOATING_BOX_LIST_H_
