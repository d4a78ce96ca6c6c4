// PageClient: what a frame view tells the page's embedder during a lifecycle update, and
// TopBarState, the strip at the top of the page view.
//
//   view->set_page_client(&client);
//   view->ScheduleVisualUpdate();           // the client is asked for an animation frame
//
// Stand-in until the page and its client exist (a later issue builds them): the operations a
// frame view calls, each doing nothing by default. TopBarState is the stand-in of a page with no
// top bar: height 0, nothing shown, page scale 1. Main thread only.

#ifndef ENGINE_FRAME_PAGE_CLIENT_H_
#define ENGINE_FRAME_PAGE_CLIENT_H_

namespace engine {

class Element;
class FrameView;
class InProcessFrame;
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
};

class TopBarState {
 public:
  float height() const { return 0.0f; }
  float shown_ratio() const { return 0.0f; }
  // The height that layout leaves to the strip, and how far it pushes the content down.
  float LayoutHeight() const { return 0.0f; }
  float ContentOffset() const { return shown_ratio() * height(); }
  // The page scale that the strip's view is shown at.
  float page_scale() const { return 1.0f; }
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_CLIENT_H_
