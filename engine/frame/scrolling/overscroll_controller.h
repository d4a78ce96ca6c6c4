// OverscrollController: the page's record of how far a scroll sequence has pushed past the end
// of the page's root scroller: the part of each scroll step that nothing on the scroll chain
// took, summed per axis until a scroll moves along that axis again or the sequence ends.
//
//   page.overscroll_controller().HandleOverscroll(false, false, 0, 12);   // 12 px past the end
//   page.overscroll_controller().accumulated_y();                        // 12
//   page.overscroll_controller().ResetAccumulated(true, true);
//
// The page owns it; main thread only.

#ifndef ENGINE_FRAME_SCROLLING_OVERSCROLL_CONTROLLER_H_
#define ENGINE_FRAME_SCROLLING_OVERSCROLL_CONTROLLER_H_

namespace engine {

class OverscrollController {
 public:
  // Forgets the overscroll along the axes asked for.
  void ResetAccumulated(bool reset_x, bool reset_y) {
    if (reset_x) accumulated_x_ = 0;
    if (reset_y) accumulated_y_ = 0;
  }
  // One scroll step's outcome at the root scroller: an axis that scrolled starts again from 0,
  // and what was left of the step (pixels, either sign) adds to the overscroll. A NaN or
  // infinite leftover is no overscroll.
  void HandleOverscroll(bool did_scroll_x, bool did_scroll_y, double unused_x, double unused_y) {
    ResetAccumulated(did_scroll_x, did_scroll_y);
    if (unused_x - unused_x == 0) accumulated_x_ += unused_x;
    if (unused_y - unused_y == 0) accumulated_y_ += unused_y;
  }
  double accumulated_x() const { return accumulated_x_; }
  double accumulated_y() const { return accumulated_y_; }

 private:
  double accumulated_x_ = 0;
  double accumulated_y_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_OVERSCROLL_CONTROLLER_H_
