// The resize corner of a box that users may resize (a box that scrolls its overflow, or shows a
// frame, with resize other than none): where the corner is, whether a point lies in the control
// a finger grabs, and the resize that makes the corner follow a pointer by writing the element's
// inline width and height.
//
//   IntPoint offset = engine::OffsetFromResizeCorner(*box, content_point);   // at the press
//   engine::ResizeBoxToPoint(*element, *view, root_frame_point, offset);    // at each move
//
// Points are whole pixels of the frame's contents (document coordinates) unless named root-frame
// points; offsets are layout units (1/64 px). Main thread only.

#ifndef ENGINE_FRAME_INPUT_BOX_RESIZING_H_
#define ENGINE_FRAME_INPUT_BOX_RESIZING_H_

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class BoxLayoutNode;
class Element;
class FrameView;

// How far a finger may be from a resize corner and still grab it, in pixels from the corner
// along each axis (twice the mouse's, which is a scrollbar's thickness).
inline constexpr int32_t kTouchResizeControlPixels = 30;
inline constexpr int32_t kMouseResizeControlPixels = kTouchResizeControlPixels / 2;

// The bottom corner of the box's border box on its end side (right, or left for a right-to-left
// box): where its resize control sits. False when the box has no place in its document.
[[nodiscard]] bool ResizeCornerOf(const BoxLayoutNode& box, IntPoint* corner);
// Whether `content_point` lies in the box's resize control for a finger: the box can be resized
// and the point is within kTouchResizeControlPixels of its corner inside the border box.
bool IsInTouchResizeControl(const BoxLayoutNode& box, IntPoint content_point);
// The same for a pointer that reaches `reach` pixels from the corner.
bool IsInResizeControl(const BoxLayoutNode& box, IntPoint content_point, int32_t reach);
// The same for the mouse, within kMouseResizeControlPixels (a scrollbar's thickness).
bool IsInMouseResizeControl(const BoxLayoutNode& box, IntPoint content_point);
// From `content_point` to the box's resize corner, in layout units (x 64, saturating); (0, 0)
// without a corner.
IntPoint OffsetFromResizeCorner(const BoxLayoutNode& box, IntPoint content_point);
// Resizes `element`'s box so that its resize corner lies `offset` (layout units) from
// `root_frame_point` taken into `view`'s contents: along the axes its resize value allows, the
// element's inline width and height become what that border box needs (never below 0). Nothing
// for an element whose box cannot be resized.
void ResizeBoxToPoint(Element& element, const FrameView& view, IntPoint root_frame_point,
                      IntPoint offset);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_BOX_RESIZING_H_
