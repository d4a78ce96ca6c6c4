/*
 * Works from the box's absolute bounding rectangle: one corner of it serves the hit tests, the
 * offset taken at a press, and the resize at each move. Nothing is remembered between calls, so
 * the caller carries the offset from press to move. Without a rectangle the hit tests say no, the
 * offset is zero and a resize leaves the element alone.
 */
#include "engine/frame/input/box_resizing.h"

#include <stdio.h>

#include <algorithm>
#include <limits>

#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"

namespace engine {
namespace {

// The resize value (extra word B bits 25-26): none 0, both 1, horizontal 2, vertical 3.
uint32_t ResizeValueOf(const BoxLayoutNode& box) {
  // A box without a style counts as none. For example, bits 0x04000000 shifted right by 25 give 2,
  // horizontal.
  return box.style() != nullptr ? (box.style()->extra().bits_b >> 25) & 3u : 0;
}

int32_t SaturatingTimes64(int32_t pixels) {
  // Widened before multiplying: 33554432 pixels times 64 is 2^31, one past the int32_t range, and
  // is clamped to 2147483647.
  const int64_t units = int64_t{pixels} * 64;
  return static_cast<int32_t>(std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{a} + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void SetPixels(Element& element, int32_t property, float pixels) {
  char text[32];
  // Negative sizes become 0. %g keeps six significant digits, so 1234.5678 is written as
  // 1234.57px, and its longest output fits the buffer easily.
  snprintf(text, sizeof(text), "%gpx", static_cast<double>(std::max(pixels, 0.0f)));
  RefString value;
  MakeRefString(&value, text);
  (void)element.SetInlineStyleProperty(property, value);
}

}  // namespace

bool ResizeCornerOf(const BoxLayoutNode& box, IntPoint* corner) {
  gfx2d::IntRect bounds;
  // On failure the caller's corner is left unwritten.
  if (!AbsoluteBoundingBoxRect(box, &bounds)) return false;
  const int32_t right = SaturatingAdd(bounds.x, bounds.width);
  *corner =
      IntPoint{box.IsLeftToRight() ? right : bounds.x, SaturatingAdd(bounds.y, bounds.height)};
  return true;
}


bool IsInResizeControl(const BoxLayoutNode& box, IntPoint content_point, int32_t reach) {
  if (!box.CanResize() || ResizeValueOf(box) == 0) return false;
  IntPoint corner;
  if (!ResizeCornerOf(box, &corner)) return false;
  // Inside the border box, within reach of the corner along both axes.
  const int64_t dx = box.IsLeftToRight() ? int64_t{corner.x} - content_point.x
                                         : int64_t{content_point.x} - corner.x;
  const int64_t dy = int64_t{corner.y} - content_point.y;
  // The right and bottom edges lie one past the last pixel, hence the strict lower bound. In a
  // left-to-right box with its corner at x 210 and a reach of 15, x from 195 to 209 is inside and
  // 210 is not.
  return dx > 0 && dy > 0 && dx <= reach && dy <= reach;
}

bool IsInTouchResizeControl(const BoxLayoutNode& box, IntPoint content_point) {
  return IsInResizeControl(box, content_point, kTouchResizeControlPixels);
}

bool IsInMouseResizeControl(const BoxLayoutNode& box, IntPoint content_point) {
  return IsInResizeControl(box, content_point, kMouseResizeControlPixels);
}

IntPoint OffsetFromResizeCorner(const BoxLayoutNode& box, IntPoint content_point) {
  IntPoint corner;
  if (!ResizeCornerOf(box, &corner)) return {};
  // With the corner at (210, 110) and a press at (205, 108) this gives (320, 128), that is 5 and 2
  // pixels. Adding it back at each move keeps the corner from jumping to the pointer.
  return IntPoint{SaturatingTimes64(SaturatingAdd(corner.x, -content_point.x)),
                  SaturatingTimes64(SaturatingAdd(corner.y, -content_point.y))};
}

void ResizeBoxToPoint(Element& element, const FrameView& view, IntPoint root_frame_point,
                      IntPoint offset) {
  auto* box = static_cast<BoxLayoutNode*>(element.GetLayoutBox());
  if (box == nullptr || !box->CanResize()) return;
  const uint32_t resize = ResizeValueOf(*box);
  if (resize == 0) return;
  gfx2d::IntRect bounds;
  // Read afresh on each call, so the change is measured from where the corner is now, not from
  // where it was at the press.
  if (!AbsoluteBoundingBoxRect(*box, &bounds)) return;
  // Where the corner is to go, in the frame's contents.
  const IntPoint point = view.RootFrameToContents(root_frame_point);
  const float corner_x = static_cast<float>(point.x) + static_cast<float>(offset.x) / 64;
  const float corner_y = static_cast<float>(point.y) + static_cast<float>(offset.y) / 64;
  // The border box grows by as much as the corner moves; the inline size is the border box's
  // or the content box's by the box's sizing.
  const float width_change = box->IsLeftToRight()
                                 ? corner_x - static_cast<float>(bounds.x + bounds.width)
                                 : static_cast<float>(bounds.x) - corner_x;
  // With the bottom edge at 110, a pointer at 130 and an offset of 128, the corner goes to 132 and
  // the change is 22.
  const float height_change = corner_y - static_cast<float>(bounds.y + bounds.height);
  const bool border_box = box->UsesBorderBoxSizing();
  // A style's content size holds the room the box's scrollbars take from it.
  const float width =
      border_box ? box->FrameRect().width().ToFloat()
                 : box->ContentWidth().ToFloat() + static_cast<float>(box->VerticalScrollbarWidth());
  // Continuing that example for a content-box element: a content height of 80 and a scrollbar of
  // 15 make 95, so 117px is written.
  const float height = border_box ? box->FrameRect().height().ToFloat()
                                  : box->ContentHeight().ToFloat() +
                                        static_cast<float>(box->HorizontalScrollbarHeight());
  // Both sizes were measured above, before either write, so setting the width cannot disturb the
  // height.
  if (resize == 1 || resize == 2) SetPixels(element, kPropertyWidth, width + width_change);
  if (resize == 1 || resize == 3) SetPixels(element, kPropertyHeight, height + height_change);
}

}  // namespace engine
