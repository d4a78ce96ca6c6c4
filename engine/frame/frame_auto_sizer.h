// FrameAutoSizer: what makes a frame view size itself to its document between a minimum and a
// maximum size. The view owns it while auto-sizing is on (FrameView::EnableAutoSize) and runs
// AutoSizeIfNeeded before each of its layouts: the view takes the width and height its document
// asks for, held within the two sizes, and shows a scrollbar only along an axis where the
// document is larger than the maximum.
//
//   view->EnableAutoSize({100, 50}, {400, 300});
//   view->UpdateLayoutIfNeeded();     // the view is now between 100 x 50 and 400 x 300
//   view->DisableAutoSize();          // the view keeps its size; both scrollbar modes automatic
//
// The record keeps the sizes it was enabled with; its state is cleared whenever they change, so
// that the first run after a change starts again from the minimum height. Main thread only.

#ifndef ENGINE_FRAME_FRAME_AUTO_SIZER_H_
#define ENGINE_FRAME_FRAME_AUTO_SIZER_H_

#include <stdint.h>

#include "engine/frame/frame_view.h"

namespace engine {

class FrameAutoSizer {
 public:
  explicit FrameAutoSizer(FrameView* view) : view_(view) {}
  FrameAutoSizer(const FrameAutoSizer&) = delete;
  FrameAutoSizer& operator=(const FrameAutoSizer&) = delete;

  ViewSize minimum_size() const { return minimum_size_; }
  ViewSize maximum_size() const { return maximum_size_; }
  // Stores both sizes when either differs from the stored one, and then clears the state.
  void SetSizes(ViewSize minimum, ViewSize maximum);

  // The state: the low byte is set while Apply runs (a layout it starts does not size again),
  // the high byte once Apply has sized the view after the last change.
  uint16_t state() const { return state_; }
  bool sized_once() const { return (state_ & kSizedOnce) != 0; }

  // Sizes the view to its document: two passes of bringing style and layout up to date and
  // taking the document's preferred width and the document element's scroll height, held within
  // the sizes; a scrollbar that the maximum makes necessary adds its thickness to the other axis.
  // While the document's load event has not completed, a size already within the maximum is never
  // shrunk by a later run. Nothing without an active document with a document element.
  void AutoSizeIfNeeded();

 private:
  static constexpr uint16_t kRunning = 0x0001;
  static constexpr uint16_t kSizedOnce = 0x0100;

  FrameView* view_;
  ViewSize minimum_size_;
  ViewSize maximum_size_;
  uint16_t state_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_AUTO_SIZER_H_
