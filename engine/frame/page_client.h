// PageClient: what the frames and views of a page tell the page's embedder.
//
//   view->set_page_client(&client);
//   view->ScheduleVisualUpdate();           // the client is asked for an animation frame
//
// Each operation does nothing by default, so a client overrides what it wants to hear; a frame
// without page asks the empty page client (empty_page_client.h). Main thread only.

#ifndef ENGINE_FRAME_PAGE_CLIENT_H_
#define ENGINE_FRAME_PAGE_CLIENT_H_

#include "runtime_base/page/screen_info.h"

namespace engine {

class Element;
class FrameView;
class InProcessFrame;
struct ViewSize;
struct ViewportDescription;

class PageClient {
 public:
  virtual ~PageClient() = default;

  // An update of `view` (a local root's view) is wanted at the next animation frame.
  virtual void ScheduleVisualUpdate(FrameView* view) {}
  // The layers of the local root `frame` were updated.
  virtual void DidUpdateLayers(InProcessFrame* frame) {}
  // The app regions of `frame`'s document changed (FrameView::annotated_regions).
  virtual void AnnotatedRegionsChanged(InProcessFrame* frame) {}
  // The selection of `frame` has no bounds to show.
  virtual void SelectionCleared(InProcessFrame* frame) {}
  // A document of `frame` asks to be shown full-screen, or to leave full-screen mode; the page
  // answers through the document's full-screen record (OnEnteredFullScreen, OnLeftFullScreen).
  // And the element shown full-screen changed (either may be null).
  virtual void EnterFullScreenForFrame(InProcessFrame* frame) {}
  virtual void ExitFullScreenForFrame(InProcessFrame* frame) {}
  virtual void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) {}
  // The document of the main frame `frame` asks for `description` (the one in effect of its own
  // and its legacy sources).
  virtual void DidChangeViewportDescription(InProcessFrame* frame,
                                            const ViewportDescription& description) {}
  // The strip at the top of the page view changed its height or how much of it is shown.
  virtual void DidUpdateTopBar() {}
  // The screen `frame` is shown on; false (the default) when the embedder cannot tell.
  virtual bool GetScreenInfo(const InProcessFrame& frame, runtime_base::ScreenInfo* info) {
    return false;
  }
  // The contents of `frame`'s view took a new size (its document's, after a layout).
  virtual void ContentsSizeChanged(InProcessFrame* frame, const ViewSize& size) {}
  // The user or the compositor scrolled `frame`'s view; and the main frame's view scrolled.
  virtual void ScrollOffsetChanged(InProcessFrame* frame) {}
  virtual void MainFrameScrolled() {}
  // The main frame's view left forced throttling: its document may render from now on.
  virtual void MainFrameLeftForcedThrottling() {}
  // The page's scale (its scaled viewport's) changed; and the scale the page may take when
  // `scale` is asked for (the default allows any).
  virtual void PageScaleFactorChanged() {}
  virtual float ClampPageScaleFactor(float scale) { return scale; }
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_CLIENT_H_
