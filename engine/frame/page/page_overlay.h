// PageOverlay: what a page view shows over its main frame's painted contents, and the mouse input
// it takes before the page's documents see it. An inspection session installs one to draw its
// tool's highlights and to let the user pick a node by pointing at the page.
//
//   view->SetOverlay(&overlay);   // the view's paints and mouse input go through it; null: none
//   view->NotifyFrameWanted();    // after the overlay changed what it shows
//
// The view does not own the overlay, which must be removed before it goes. Main thread of the
// page process.

#ifndef ENGINE_FRAME_PAGE_PAGE_OVERLAY_H_
#define ENGINE_FRAME_PAGE_PAGE_OVERLAY_H_

#include "gfx2d/canvas.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

class FrameView;

class PageOverlay {
 public:
  virtual ~PageOverlay() = default;
  // Whether there is anything to draw: a paint without it shows the contents alone.
  virtual bool HasContent() const = 0;
  // Draws over the contents of `view` (the main frame's, its lifecycle clean) in the view's
  // pixels.
  virtual void PaintOverlay(const FrameView& view, gfx2d::Canvas* canvas) = 0;
  // True when the overlay took `input` (in the main frame's pixels): the page does not see it.
  virtual bool HandleMouseInput(const runtime_base::NativeMouseInput& input) = 0;
  // The view closes while the overlay is still its own: the overlay must not call it again.
  virtual void DidLoseView() {}
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PAGE_OVERLAY_H_
