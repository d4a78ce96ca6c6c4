// The floats a block's content flows around, and the room and clearance they leave.

#include "engine/layout/floating_box_list.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Bottom edge used wherever floats are tested against a position. It lies at least 1 below the
// top, so a float of no height still takes up a band: y 20 with height 0 gives 21, with height 30
// gives 50.
SubpixelLength CountedFloatBottom(const SubpixelRect& rect) {
  return std::max(rect.MaxY(), rect.y() + SubpixelLength::FromInt(1));
}

namespace {

// `bottom` counted into `lowest` (indefinite: nothing counted yet).
void CountBottom(SubpixelLength bottom, SubpixelLength* lowest) {
  *lowest = lowest->IsIndefinite() ? bottom : std::max(*lowest, bottom);
}

}  // namespace

// Folds one placed float into the running bounds. Call it before the record joins records_: an
// empty list is what makes highest_top_ start from this float instead of being compared with an
// old value. The name aside, this is the largest y, so tops 10 and 40 give 40.
void FloatSet::CountPlaced(const FloatEntry& record) {
  highest_top_ = records_.empty() ? record.rect.y() : std::max(highest_top_, record.rect.y());
  CountBottom(CountedFloatBottom(record.rect),
              record.left ? &lowest_left_bottom_ : &lowest_right_bottom_);
}

// A box already in the set keeps its entry, and the values in `record` are ignored. The returned
// pointer goes into a vector, so a later add or removal can invalidate it.
FloatEntry* FloatSet::Add(const FloatEntry& record) {
  if (!boxes_.insert(record.box).second) return Find(record.box);
  ++(record.left ? left_count_ : right_count_);
  if (!record.placed) {
    pending_.push_back(record);
    return &pending_.back();
  }
  CountPlaced(record);
  records_.push_back(record);
  return &records_.back();
}

// Moves a float from pending to placed. Its box and side count were entered by Add and stay as
// they are; the bounds first learn of it here. Returns false when the box is not pending, which
// includes one already placed.
bool FloatSet::AddPlaced(const BoxLayoutNode* box, const SubpixelRect& rect) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [box](const FloatEntry& r) { return r.box == box; });
  if (it == pending_.end()) return false;
  // Copied out first, because the erase invalidates the iterator.
  FloatEntry record = *it;
  pending_.erase(it);
  record.rect = rect;
  record.placed = true;
  CountPlaced(record);
  records_.push_back(std::move(record));
  return true;
}

FloatEntry* FloatSet::Find(const BoxLayoutNode* box) {
  return const_cast<FloatEntry*>(static_cast<const FloatSet*>(this)->Find(box));
}

const FloatEntry* FloatSet::Find(const BoxLayoutNode* box) const {
  if (!Contains(box)) return nullptr;
  for (const std::vector<FloatEntry>* list : {&records_, &pending_}) {
    for (const FloatEntry& r : *list) {
      if (r.box == box) return &r;
    }
  }
  return nullptr;
}

// A pending float wins over the placed ones, whatever order they were added in.
const FloatEntry* FloatSet::Last() const {
  if (!pending_.empty()) return &pending_.back();
  return records_.empty() ? nullptr : &records_.back();
}

bool FloatSet::Remove(const BoxLayoutNode* box) {
  if (boxes_.erase(box) == 0) return false;
  auto pending = std::find_if(pending_.begin(), pending_.end(),
                              [box](const FloatEntry& r) { return r.box == box; });
  // Pending floats never entered the bounds or the cached index lists, so dropping one needs no
  // rebuild.
  if (pending != pending_.end()) {
    --(pending->left ? left_count_ : right_count_);
    pending_.erase(pending);
    return true;
  }
  auto it = std::find_if(records_.begin(), records_.end(),
                         [box](const FloatEntry& r) { return r.box == box; });
  --(it->left ? left_count_ : right_count_);
  records_.erase(it);
  // A maximum cannot be undone for one float, so the bounds are rebuilt from the records that
  // remain.
  highest_top_ = SubpixelLength();
  lowest_left_bottom_ = lowest_right_bottom_ = SubpixelLength::Indefinite();
  for (size_t i = 0; i < records_.size(); ++i) {
    const FloatEntry& r = records_[i];
    highest_top_ = i == 0 ? r.rect.y() : std::max(highest_top_, r.rect.y());
    CountBottom(CountedFloatBottom(r.rect), r.left ? &lowest_left_bottom_ : &lowest_right_bottom_);
  }
  // The erase moved later records down by one, so cached indices would now name the wrong floats.
  ForgetStillBelow();
  return true;
}

// Returns indices of the placed floats whose counted bottom is below `top`, kept in `cache`
// between questions. Tops that only grow are cheap, since passed floats are dropped for good. With
// bottoms 50 and 80, asking at 60 leaves the second; asking next at 40 starts over and finds both.
// The result is the cache's own vector and changes with the next question put to that cache.
const std::vector<size_t>& FloatSet::RecordsStillBelow(StillBelow& cache,
                                                       SubpixelLength top) const {
  // Higher than the last question: every record is looked at again.
  if (!cache.top.IsIndefinite() && top < cache.top) cache = StillBelow();
  // The floats added since join; then those whose bottoms the top has passed leave.
  const bool added = cache.scanned < records_.size();
  for (; cache.scanned < records_.size(); ++cache.scanned) cache.indices.push_back(cache.scanned);
  if (added || cache.top.IsIndefinite() || top > cache.top) {
    std::erase_if(cache.indices,
                  [&](size_t i) { return CountedFloatBottom(records_[i].rect) <= top; });
  }
  cache.top = top;
  return cache.indices;
}

// Placement questions keep their own cache, apart from the one line queries use, so a higher top
// asked by one does not make the other rescan. They go by the floats' rectangles and ignore
// shapes.
FloatSet::Room FloatSet::PlacementRoomAt(SubpixelLength top, SubpixelLength height,
                                         SubpixelLength left_edge,
                                         SubpixelLength right_edge) const {
  return RoomAmong(RecordsStillBelow(placement_below_, top), top, height, left_edge, right_edge,
                   /*around_shapes=*/false, kClearBoth);
}

SubpixelLength FloatSet::PlacementLeftOffset(SubpixelLength fixed_offset,
                                             SubpixelLength top) const {
  // An indefinite bottom means no left float is placed, so the edge stands and the cache is left
  // alone.
  if (lowest_left_bottom_.IsIndefinite()) return fixed_offset;
  return RoomAmong(RecordsStillBelow(placement_below_, top), top, SubpixelLength(), fixed_offset,
                   fixed_offset, /*around_shapes=*/false, kClearLeft)
      .left;
}

SubpixelLength FloatSet::PlacementRightOffset(SubpixelLength fixed_offset,
                                              SubpixelLength top) const {
  if (lowest_right_bottom_.IsIndefinite()) return fixed_offset;
  return RoomAmong(RecordsStillBelow(placement_below_, top), top, SubpixelLength(), fixed_offset,
                   fixed_offset, /*around_shapes=*/false, kClearRight)
      .right;
}

SubpixelLength FloatSet::PlacementNextFloatBottomBelow(SubpixelLength top) const {
  return NextBottomAmong(RecordsStillBelow(placement_below_, top), top, /*around_shapes=*/false);
}

FloatSet::Room FloatSet::RoomAt(SubpixelLength top, SubpixelLength height, SubpixelLength left_edge,
                                SubpixelLength right_edge, bool around_shapes) const {
  return RoomAmong(RecordsStillBelow(query_below_, top), top, height, left_edge, right_edge,
                   around_shapes, kClearBoth);
}

// Starts from the given edges and lets each float that meets the band push its side inward. Edges
// 0 and 500 with a left float ending at 120 and a right one starting at 400 give 120 and 400.
// `sides` limits which floats count.
FloatSet::Room FloatSet::RoomAmong(const std::vector<size_t>& candidates, SubpixelLength top,
                                   SubpixelLength height, SubpixelLength left_edge,
                                   SubpixelLength right_edge, bool around_shapes,
                                   uint32_t sides) const {
  Room room{left_edge, right_edge};
  // A line of no height still meets the floats at its top.
  const SubpixelLength bottom = std::max(top + height, top + SubpixelLength::FromRaw(1));
  for (size_t i : candidates) {
    const FloatEntry& r = records_[i];
    if ((sides & (r.left ? kClearLeft : kClearRight)) == 0) continue;
    // Candidates may still start below the band, so both ends are tested. Touching is not meeting:
    // a band from 20 to 40 ignores a float at y 40.
    if (r.rect.y() >= bottom || CountedFloatBottom(r.rect) <= top) continue;
    SubpixelLength start = r.rect.x();
    SubpixelLength end = r.rect.MaxX();
    if (around_shapes && r.shape != nullptr) {
      float shape_left = 0;
      float shape_right = 0;
      // Shapes are measured from the float's own top, so a band starting above the float gets a
      // negative value: top 30 against y 50 gives -20.
      const float band_top = (top - r.rect.y()).ToFloat();
      if (!r.shape->ExtentInBand(band_top, band_top + height.ToFloat(), &shape_left,
                                 &shape_right)) {
        // The shape does not reach into this band, so the float leaves the line's edges alone
        // here.
        continue;
      }
      // Note: the line's side goes to the outer edge of the pixel fraction the shape reaches,
      // so text never overlaps the shape.
      constexpr float kPerPixel = 64;
      // A shape_left of 10.01 is 640.64 sixty-fourths and goes down to 640, or 10; the same value
      // as shape_right goes up to 641.
      start =
          r.rect.x() + SubpixelLength::FromFloat(std::floor(shape_left * kPerPixel) / kPerPixel);
      end = r.rect.x() + SubpixelLength::FromFloat(std::ceil(shape_right * kPerPixel) / kPerPixel);
    }
    if (r.left) {
      room.left = std::max(room.left, end);
    } else {
      room.right = std::min(room.right, start);
    }
  }
  // Where floats from both sides overlap, the width becomes zero instead of negative: left 300 and
  // right 250 give 300 and 300. One-sided callers pass the same offset as both edges, so clamping
  // there would undo the result: offset 500 with a right float at 400 would come back as 500.
  if (sides == kClearBoth) room.right = std::max(room.right, room.left);
  return room;
}

SubpixelLength FloatSet::LogicalLeftOffsetForFloats(SubpixelLength fixed_offset, SubpixelLength top,
                                                    SubpixelLength height,
                                                    bool around_shapes) const {
  if (lowest_left_bottom_.IsIndefinite()) return fixed_offset;
  return RoomAmong(RecordsStillBelow(query_below_, top), top, height, fixed_offset, fixed_offset,
                   around_shapes, kClearLeft)
      .left;
}

SubpixelLength FloatSet::LogicalRightOffsetForFloats(SubpixelLength fixed_offset,
                                                     SubpixelLength top, SubpixelLength height,
                                                     bool around_shapes) const {
  if (lowest_right_bottom_.IsIndefinite()) return fixed_offset;
  return RoomAmong(RecordsStillBelow(query_below_, top), top, height, fixed_offset, fixed_offset,
                   around_shapes, kClearRight)
      .right;
}

// Gives the lower of the requested sides' bottoms: with left at 80 and right at 120, both sides
// give 120 and left alone gives 80. Indefinite means no placed float on those sides; pending
// floats do not count.
SubpixelLength FloatSet::LowestFloatBottom(uint32_t clear) const {
  SubpixelLength lowest = SubpixelLength::Indefinite();
  if ((clear & kClearLeft) != 0 && !lowest_left_bottom_.IsIndefinite()) {
    CountBottom(lowest_left_bottom_, &lowest);
  }
  if ((clear & kClearRight) != 0 && !lowest_right_bottom_.IsIndefinite()) {
    CountBottom(lowest_right_bottom_, &lowest);
  }
  return lowest;
}

SubpixelLength FloatSet::NextFloatBottomBelow(SubpixelLength top, bool around_shapes) const {
  return NextBottomAmong(RecordsStillBelow(query_below_, top), top, around_shapes);
}

// Finds the nearest counted bottom below `top`, or returns `top` itself when there is none, which
// callers can tell apart by comparing. Bottoms 50 and 80 give 50 from 20, and 80 from 80.
SubpixelLength FloatSet::NextBottomAmong(const std::vector<size_t>& candidates, SubpixelLength top,
                                         bool around_shapes) const {
  SubpixelLength next = top;
  bool any = false;
  for (size_t i : candidates) {
    const FloatEntry& r = records_[i];
    SubpixelLength bottom = CountedFloatBottom(r.rect);
    if (bottom <= top) continue;
    // Note: a pixel at a time keeps the steps bounded by the float's height.
    if (around_shapes && r.shape != nullptr && r.rect.y() <= top) {
      // Beside a shape the free width can change before the float ends, so from top 20 and bottom
      // 50 the next step is 21.
      bottom = std::min(bottom, top + SubpixelLength::FromInt(1));
    }
    // `next` starts at `top`, which is smaller than every bottom that gets here, so the first one
    // must replace it and not go through min.
    next = any ? std::min(next, bottom) : bottom;
    any = true;
  }
  return next;
}

FloatEntry* FloatSetAdd(FloatSet& set, const FloatEntry& entry) { return set.Add(entry); }

bool FloatSetRemove(FloatSet& set, const BoxLayoutNode* box) { return set.Remove(box); }

void FloatSetClear(FloatSet& set) { set.Clear(); }

// Entries are copied before the set is cleared, placed ones first. An entry the map already holds
// for the same box is overwritten.
void FloatSetMoveToMap(FloatSet& set, FloatEntryMap* map) {
  for (const std::vector<FloatEntry>* list : {&set.records(), &set.pending()}) {
    for (const FloatEntry& entry : *list) map->insert_or_assign(entry.box, entry);
  }
  set.Clear();
}

bool FloatSetAddPlaced(FloatSet& set, const BoxLayoutNode* box, const SubpixelRect& rect) {
  return set.AddPlaced(box, rect);
}

const FloatEntry* LastFloat(const FloatSet& set) { return set.Last(); }

namespace {

// How far down from `top` the edges at `top` hold: to the next float bottom below it.
void HeightToNextFloatBottom(const FloatSet& set, SubpixelLength top, SubpixelLength* remaining) {
  if (remaining == nullptr) return;
  const SubpixelLength next = set.PlacementNextFloatBottomBelow(top);
  // With no bottom below `top`, the caller's value stays untouched, so it must be set beforehand.
  // From 20 to a bottom at 50, it becomes 30.
  if (next > top) *remaining = next - top;
}

}  // namespace

SubpixelLength LeftOffsetForPositioningFloat(const FloatSet& set, SubpixelLength fixed_offset,
                                             SubpixelLength top, SubpixelLength* height_remaining) {
  // The height counts floats on both sides, so a right float's bottom can end it too.
  HeightToNextFloatBottom(set, top, height_remaining);
  return set.PlacementLeftOffset(fixed_offset, top);
}

SubpixelLength RightOffsetForPositioningFloat(const FloatSet& set, SubpixelLength fixed_offset,
                                              SubpixelLength top,
                                              SubpixelLength* height_remaining) {
  HeightToNextFloatBottom(set, top, height_remaining);
  return set.PlacementRightOffset(fixed_offset, top);
}

SubpixelLength RightOffsetAvoidingFloats(const FloatSet& set, SubpixelLength fixed_offset,
                                         SubpixelLength top, SubpixelLength height) {
  return set.LogicalRightOffsetForFloats(fixed_offset, top, height, /*around_shapes=*/false);
}

// Moves the rectangle by `offset` and leaves the shape as it is, since RoomAmong reads shapes
// relative to the rectangle's corner. The two flags come from the arguments, not from `entry`.
FloatEntry CopyFloatEntry(const FloatEntry& entry, runtime_base::SubpixelPoint offset,
                          bool should_paint, bool is_descendant) {
  FloatEntry copy;
  copy.box = entry.box;
  copy.rect = SubpixelRect{entry.rect.location + offset, entry.rect.size};
  copy.left = entry.left;
  copy.shape = entry.shape;
  copy.placed = entry.placed;
  copy.should_paint = should_paint;
  copy.descendant = is_descendant;
  return copy;
}

// Narrows an open line in place for one placed float, by its rectangle. A line from 0 to 500 with
// top 30 and a left float at y 30 ending at 120 becomes 120 to 500.
void ShrinkLineWidthForNewFloat(FloatLineWidth* line, const FloatEntry& entry) {
  if (line == nullptr || !entry.placed) return;
  // Only a float beside the line's top narrows it; one that starts lower meets a later line.
  if (entry.rect.y() > line->top || CountedFloatBottom(entry.rect) <= line->top) return;
  if (entry.left) {
    line->left = std::max(line->left, entry.rect.MaxX());
  } else {
    line->right = std::min(line->right, entry.rect.x());
  }
  // A float reaching past the other edge leaves a line of zero width, not a negative one.
  line->right = std::max(line->right, line->left);
}

}  // namespace engine
