// The floats a block's content flows around, and the room and clearance they leave.

#include "engine/layout/floating_box_list.h"

#include <algorithm>
#include <cmath>

namespace engine {

SubpixelLength CountedFloatBottom(const SubpixelRect& rect) {
  return std::max(rect.MaxY(), rect.y() + SubpixelLength::FromInt(1));
}

void FloatingBoxList::Add(const FloatingBoxRecord& record) {
  if (!Contains(record.box)) records_.push_back(record);
}

bool FloatingBoxList::Contains(const BoxLayoutNode* box) const {
  return std::any_of(records_.begin(), records_.end(),
                     [box](const FloatingBoxRecord& r) { return r.box == box; });
}

bool FloatingBoxList::Remove(const BoxLayoutNode* box) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [box](const FloatingBoxRecord& r) { return r.box == box; });
  if (it == records_.end()) return false;
  records_.erase(it);
  return true;
}

FloatingBoxList::Room FloatingBoxList::RoomAt(SubpixelLength top, SubpixelLength height,
                                              SubpixelLength left_edge, SubpixelLength right_edge,
                                              bool around_shapes) const {
  Room room{left_edge, right_edge};
  // A line of no height still meets the floats at its top.
  const SubpixelLength bottom = std::max(top + height, top + SubpixelLength::FromRaw(1));
  for (const FloatingBoxRecord& r : records_) {
    if (r.rect.y() >= bottom || CountedFloatBottom(r.rect) <= top) continue;
    SubpixelLength start = r.rect.x();
    SubpixelLength end = r.rect.MaxX();
    if (around_shapes && r.shape != nullptr) {
      float shape_left = 0;
      float shape_right = 0;
      const float band_top = (top - r.rect.y()).ToFloat();
      if (!r.shape->ExtentInBand(band_top, band_top + height.ToFloat(), &shape_left,
                                 &shape_right)) {
        continue;
      }
      // Note: the line's side goes to the outer edge of the pixel fraction the shape reaches,
      // so text never overlaps the shape.
      constexpr float kPerPixel = 64;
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
  room.right = std::max(room.right, room.left);
  return room;
}

SubpixelLength FloatingBoxList::LowestBottom(uint32_t clear) const {
  SubpixelLength lowest = SubpixelLength::Indefinite();
  bool any = false;
  for (const FloatingBoxRecord& r : records_) {
    const bool counted = r.left ? (clear & kClearLeft) != 0 : (clear & kClearRight) != 0;
    if (!counted) continue;
    const SubpixelLength bottom = CountedFloatBottom(r.rect);
    lowest = any ? std::max(lowest, bottom) : bottom;
    any = true;
  }
  return lowest;
}

SubpixelLength FloatingBoxList::NextFloatBottomBelow(SubpixelLength top, bool around_shapes) const {
  SubpixelLength next = top;
  bool any = false;
  for (const FloatingBoxRecord& r : records_) {
    SubpixelLength bottom = CountedFloatBottom(r.rect);
    if (bottom <= top) continue;
    // Note: a pixel at a time keeps the steps bounded by the float's height.
    if (around_shapes && r.shape != nullptr && r.rect.y() <= top) {
      bottom = std::min(bottom, top + SubpixelLength::FromInt(1));
    }
    next = any ? std::min(next, bottom) : bottom;
    any = true;
  }
  return next;
}

}  // namespace engine
