// TopBarState: the strip at the top of a page view that vertical scrolling shows or hides before
// the content scrolls: its height, how much of it is shown, and the states it is permitted.
// Every change of what it shows is told to the page's client.
//
//   engine::TopBarState bar(&page);
//   bar.SetHeight(50, /*shrinks_view=*/true);
//   gfx2d::PointF rest = bar.ScrollBy(0, 30);   // hides 30 px of the strip, returns (0, 0)
//
// The page (may be null: the empty page client hears the changes) outlives it. Main thread only.

#ifndef ENGINE_FRAME_TOP_BAR_STATE_H_
#define ENGINE_FRAME_TOP_BAR_STATE_H_

#include <stdint.h>

namespace engine {

class Page;

// The states a strip may take: shown only, hidden only, or both.
inline constexpr int32_t kTopBarShown = 1;
inline constexpr int32_t kTopBarHidden = 2;
inline constexpr int32_t kTopBarBoth = 3;

class TopBarState {
 public:
  explicit TopBarState(Page* page = nullptr) : page_(page) {}

  struct Delta {
    float x = 0;
    float y = 0;
  };

  // The page whose client hears the changes (null: the empty page client).
  Page* page() const { return page_; }
  void set_page(Page* page) { page_ = page; }
  float height() const { return height_; }
  float shown_ratio() const { return shown_ratio_; }
  bool shrinks_view() const { return shrinks_view_; }
  int32_t permitted_state() const { return permitted_state_; }
  // The height layout leaves to the strip (when it shrinks the view), and how far it pushes the
  // content down.
  float LayoutHeight() const { return shrinks_view_ ? height_ : 0.0f; }
  float ContentOffset() const { return shown_ratio_ * height_; }
  // The page scale the strip's movement is measured at (1 until the page's scale is known).
  float page_scale() const { return page_scale_; }
  void set_page_scale(float scale) { page_scale_ = scale > 0 ? scale : 1.0f; }

  // Moves the strip by a scroll of (dx, dy) in content coordinates and returns what it did not
  // consume. A strip of height 0, or one not permitted to move that way, consumes nothing.
  Delta ScrollBy(float dx, float dy);
  void SetShownRatio(float ratio);
  // Stores the permitted state; unless animating, shows or hides the strip as the states ask.
  void UpdateConstraintsAndState(int32_t permitted, int32_t current, bool animate);
  void SetHeight(float height, bool shrinks_view);

 private:
  void Changed();

  Page* page_;
  float height_ = 0;
  float shown_ratio_ = 0;
  float baseline_offset_ = 0;
  float accumulated_delta_ = 0;
  bool shrinks_view_ = false;
  int32_t permitted_state_ = kTopBarBoth;
  float page_scale_ = 1;
};

}  // namespace engine

#endif  // ENGINE_FRAME_TOP_BAR_STATE_H_
