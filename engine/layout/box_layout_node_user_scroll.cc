// A user's scrolling of a box by lines, pages and to the ends of its contents, as keyboard
// scrolling asks of each box from the focused one outward.

#include <algorithm>

#include "engine/layout/box_layout_node.h"

namespace engine {

float UserScrollStep(int32_t granularity, float visible_length, float content_length) {
  switch (granularity) {
    case kScrollByLine:
      return kScrollLineStepPixels;
    case kScrollByPage:
      // The floor of one pixel keeps a page step from being zero when the box has no visible
      // length.
      return std::max(visible_length * kScrollPageStepFraction, 1.0f);
    case kScrollByDocument:
      // The whole content length is at least the distance between the two ends, so one step spans
      // it from any offset.
      return std::max(content_length, 1.0f);
    default:
      return 0;
  }
}

BoxLayoutNode::UserScrollResult BoxLayoutNode::ScrollByGranularity(int32_t granularity,
                                                                   IntPoint unit) {
  UserScrollResult result;
  if (IsLayoutView() || !HasScrollableArea()) return result;
  // A unit with both parts set moves along x only; a zero unit takes the vertical path with a move
  // of 0.
  const bool horizontal = unit.x != 0;
  if (horizontal ? !ScrollsHorizontally() : !ScrollsVertically()) return result;
  const float visible = (horizontal ? ClientWidth() : ClientHeight()).ToFloat();
  const float content = (horizontal ? ScrollWidth() : ScrollHeight()).ToFloat();
  const float step = UserScrollStep(granularity, visible, content);
  const runtime_base::SubpixelPoint before = ScrollOffset();
  // The unit's sign gives the direction: a document step over 900 pixels of content with unit.y -1
  // moves by -900.
  const SubpixelLength move = SubpixelLength::FromFloat(step * (horizontal ? unit.x : unit.y));
  ScrollTo(horizontal ? runtime_base::SubpixelPoint{before.x() + move, before.y()}
                      : runtime_base::SubpixelPoint{before.x(), before.y() + move});
  // The offset is read back because the result reports actual movement, not the move requested.
  const runtime_base::SubpixelPoint after = ScrollOffset();
  result.did_scroll_x = after.x() != before.x();
  result.did_scroll_y = after.y() != before.y();
  return result;
}

}  // namespace engine
