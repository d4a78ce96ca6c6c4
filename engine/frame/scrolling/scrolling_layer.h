// The compositor-side records a frame view keeps for its scrolling: ScrollingLayer, the layer
// that scrolls a view's contents with the reasons why its scrolling must run on the main thread,
// and ViewLayerOverride, a view's replacement of one of the page's layers. Both are made by the
// compositing layer; the frame view reads and writes what these declare.
//
//   ScrollingLayer layer;
//   view->set_layer_for_scrolling(&layer);      // the compositor keeps the layer alive
//   FrameView::PropagateScrollingReasons(view, view->frame(), 0);
//   if (layer.main_thread_scrolling_reasons() & kScrollingReasonFixedBackground) ...
//
// Main thread only.

#ifndef ENGINE_FRAME_SCROLLING_SCROLLING_LAYER_H_
#define ENGINE_FRAME_SCROLLING_SCROLLING_LAYER_H_

#include <stdint.h>

#include <limits>

namespace engine {

// Set by the scroll input while it handles a scroll on the main thread; the frame view never
// clears it. (The frame view's own reasons are kScrollingReason* of frame_view_layout_support.h.)
inline constexpr uint32_t kScrollingReasonHandlingScrollOnMainThread = 0x2000;

class ScrollingLayer {
 public:
  uint32_t main_thread_scrolling_reasons() const { return reasons_; }
  void AddMainThreadScrollingReasons(uint32_t reasons) { reasons_ |= reasons; }
  // Clears every reason except kScrollingReasonHandlingScrollOnMainThread, which belongs to the
  // scroll input.
  void ClearMainThreadScrollingReasons() { reasons_ &= kScrollingReasonHandlingScrollOnMainThread; }

 private:
  uint32_t reasons_ = 0;
};

// A layer a view puts in place of one of its page's (the root layer or the container layer).
class ViewLayerOverride {
 public:
  virtual ~ViewLayerOverride() = default;
  // Lets go of what the layer holds (its children and contents) before it is destroyed.
  virtual void ReleaseContents() {}
};

// `value` clamped into the 32-bit range.
constexpr int32_t SaturateToInt(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_SCROLLING_LAYER_H_
