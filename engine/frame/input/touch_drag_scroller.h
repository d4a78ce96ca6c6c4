// TouchDragScroller: turns a single finger's drag that the page let through into scroll gestures
// for its frame: the finger's movement beyond a small slop begins a touchscreen scroll at the
// point it went down, each later move updates it by how far the finger went, and lifting (or a
// cancel, or a second finger) ends it. A drag scrolls nothing when the page cancelled its
// touchstart or a touchmove before the scroll began, or when the touch-action of what the finger
// went down on allows no panning the way the finger mostly moved; an axis it does not allow stays.
//
//   TouchDragScroller scroller;
//   InputEventResult result = frame->event_handler().HandleTouchEvent(touch, {});
//   scroller.Follow(*frame, touch, result);
//
// Main thread; one per page view, fed every touch record after the page has seen it.

#ifndef ENGINE_FRAME_INPUT_TOUCH_DRAG_SCROLLER_H_
#define ENGINE_FRAME_INPUT_TOUCH_DRAG_SCROLLER_H_

#include <stdint.h>

#include "engine/frame/input/host_touch_event.h"
#include "engine/frame/input/mouse_input_handler.h"

namespace engine {

class InProcessFrame;

class TouchDragScroller {
 public:
  // How far (root-frame pixels, either way) a finger moves before its drag scrolls.
  static constexpr float kSlop = 4.0f;

  // Follows `touch`, which the page answered with `page_result`; scroll gestures go to `frame`.
  void Follow(InProcessFrame& frame, const HostTouchEvent& touch, InputEventResult page_result);

  bool scrolling() const { return scrolling_; }

 private:
  void End(InProcessFrame& frame);
  void Reset();

  // The touch actions of what the finger went down on.
  uint8_t allowed_ = 0;
  bool tracking_ = false;
  bool blocked_ = false;
  bool scrolling_ = false;
  int32_t finger_ = 0;
  float start_x_ = 0;
  float start_y_ = 0;
  float last_x_ = 0;
  float last_y_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_TOUCH_DRAG_SCROLLER_H_
