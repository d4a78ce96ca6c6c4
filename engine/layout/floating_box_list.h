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
#include <unordered_map>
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
  // The block that lists the entry paints the float (a float is painted by one block only: the
  // outermost one it hangs out into that shares its painting layer).
  bool should_paint = false;
  // The margin box has its place; an entry met among the content and not yet placed has none,
  // and counts in no question of room or clearance until it is placed.
  bool placed = true;
  // The last float of a child block that does not hang out of it, kept so that the block knows
  // how low its children's floats reach.
  bool lowest_non_overhanging = false;
};

class FloatSet {
 public:
  struct Room {
    SubpixelLength left;
    SubpixelLength right;
  };

  void Clear() {
    records_.clear();
    pending_.clear();
    // An empty hashed set is left as it is: clearing one still wipes its whole bucket array.
    if (!boxes_.empty()) boxes_.clear();
    left_count_ = right_count_ = 0;
    highest_top_ = SubpixelLength();
    lowest_left_bottom_ = lowest_right_bottom_ = SubpixelLength::Indefinite();
    ForgetStillBelow();
  }
  bool empty() const { return records_.empty() && pending_.empty(); }
  // The placed floats, in the order they were added.
  const std::vector<FloatEntry>& records() const { return records_; }
  // The placed record `index`, whose flags (only) may be changed.
  FloatEntry& record_at(size_t index) { return records_[index]; }
  // The floats met and not yet placed, in the order they were met (they come after every
  // placed one).
  const std::vector<FloatEntry>& pending() const { return pending_; }
  size_t size() const { return records_.size() + pending_.size(); }
  // Adds `record` unless its box is listed already; an unplaced record waits among the pending
  // ones. The stored entry (valid until the set changes), or the one listed already.
  FloatEntry* Add(const FloatEntry& record);
  // Places the pending entry of `box` at `rect`: it joins the placed floats. False when `box`
  // is not pending.
  bool AddPlaced(const BoxLayoutNode* box, const SubpixelRect& rect);
  bool Contains(const BoxLayoutNode* box) const { return boxes_.count(box) != 0; }
  // The entry of `box` (placed or pending), null when it is not listed; valid until the set
  // changes. Only its flags may be changed through it.
  FloatEntry* Find(const BoxLayoutNode* box);
  const FloatEntry* Find(const BoxLayoutNode* box) const;
  // The last entry added (a pending one when any), null when the set is empty.
  const FloatEntry* Last() const;
  // Takes `box` out of the list; false when it was not listed.
  bool Remove(const BoxLayoutNode* box);
  // The number of listed left and right floats.
  int32_t left_count() const { return left_count_; }
  int32_t right_count() const { return right_count_; }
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
  // One side of PlacementRoomAt at `top`: `fixed_offset` moved right past the left floats there,
  // or left past the right floats.
  SubpixelLength PlacementLeftOffset(SubpixelLength fixed_offset, SubpixelLength top) const;
  SubpixelLength PlacementRightOffset(SubpixelLength fixed_offset, SubpixelLength top) const;
  SubpixelLength PlacementNextFloatBottomBelow(SubpixelLength top) const;

 private:
  void CountPlaced(const FloatEntry& record);
  std::vector<FloatEntry> records_;
  std::vector<FloatEntry> pending_;
  int32_t left_count_ = 0;
  int32_t right_count_ = 0;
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

// The operations the blocks use on a set, all in the space of the block that owns it.
// Adds `entry` (see FloatSet::Add) and returns the stored one.
FloatEntry* FloatSetAdd(FloatSet& set, const FloatEntry& entry);
// Takes the entry of `box` out of the set; false when it was not listed.
bool FloatSetRemove(FloatSet& set, const BoxLayoutNode* box);
void FloatSetClear(FloatSet& set);
// Moves every entry into `map`, keyed by its float, and empties the set.
using FloatEntryMap = std::unordered_map<const BoxLayoutNode*, FloatEntry>;
void FloatSetMoveToMap(FloatSet& set, FloatEntryMap* map);
// Places the pending entry of `box` at `rect` (see FloatSet::AddPlaced).
bool FloatSetAddPlaced(FloatSet& set, const BoxLayoutNode* box, const SubpixelRect& rect);
// The last entry added, null when none.
const FloatEntry* LastFloat(const FloatSet& set);

// Where a float may go at `top`, by the margin boxes of the floats placed so far: the line-left
// edge past the left floats beside `top` (from `fixed_offset`), or the line-right edge before the
// right floats; `height_remaining` gets how far down from `top` that edge holds (to the next
// float bottom below it), left as it is when no float bottom lies below.
SubpixelLength LeftOffsetForPositioningFloat(const FloatSet& set, SubpixelLength fixed_offset,
                                             SubpixelLength top, SubpixelLength* height_remaining);
SubpixelLength RightOffsetForPositioningFloat(const FloatSet& set, SubpixelLength fixed_offset,
                                              SubpixelLength top, SubpixelLength* height_remaining);
// The right edge `fixed_offset` moved left past the right floats beside [top, top + height),
// by their margin boxes: where a box that avoids floats must end.
SubpixelLength RightOffsetAvoidingFloats(const FloatSet& set, SubpixelLength fixed_offset,
                                         SubpixelLength top, SubpixelLength height);

// A new entry for `box`, not placed, as wide and tall as its margin box, on its float side.
FloatEntry CreateFloatEntry(const BoxLayoutNode& box);
// `entry` as another block lists it: its margin box moved by `offset`, with the given paint and
// descendant flags (and none of the others').
FloatEntry CopyFloatEntry(const FloatEntry& entry, runtime_base::SubpixelPoint offset,
                          bool should_paint, bool is_descendant);

// The room of a line at `top`: its left and right edges.
struct FloatLineWidth {
  SubpixelLength top;
  SubpixelLength left;
  SubpixelLength right;
};
// Narrows `line` by a float just placed beside it: a left float that reaches over the line's
// top pushes its left edge right, a right float its right edge left.
void ShrinkLineWidthForNewFloat(FloatLineWidth* line, const FloatEntry& entry);

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLOATING_BOX_LIST_H_
