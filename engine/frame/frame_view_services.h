// FrameViewServices: what a frame view's work after layout, on resizing and on scrolling asks of
// the parts of the engine that sit above it or come later: the frame's selection and cursor, the
// compositor and the page's layer record, and the frame view's scroll area registration, scroll
// animation and scaled viewport.
//
//   FrameViewServices::Current().ScheduleCursorRefresh(*frame->LocalRoot());
//
//   RecordingServices services;                   // a test's, or a later part's at start-up
//   FrameViewServices::Install(&services);
//   ...
//   FrameViewServices::Install(nullptr);          // back to the stand-in
//
// Until a part installs its own, the stand-in of frame_view_services_stand_in.h answers: it does
// nothing and reports no compositing. Main thread only; whoever installs services keeps them
// alive while installed.

#ifndef ENGINE_FRAME_FRAME_VIEW_SERVICES_H_
#define ENGINE_FRAME_FRAME_VIEW_SERVICES_H_

namespace engine {

class FrameView;
class InProcessFrame;
class LayoutNode;

class FrameViewServices {
 public:
  virtual ~FrameViewServices() = default;

  // The installed services, the stand-in when none is.
  static FrameViewServices& Current();
  // Installs `services` (null: the stand-in again).
  static void Install(FrameViewServices* services);

  // --- After a layout of `view` ---
  // The frame's selection hears of the layout: the view its display belongs to is asked for a
  // visual update and the selection is marked for its next update.
  virtual void SelectionDidLayout(FrameView& view) = 0;
  // The cursor over `local_root`'s frames is worked out again shortly.
  virtual void ScheduleCursorRefresh(InProcessFrame& local_root) = 0;
  // The page's layer record (made first when the settings allow it) is marked for a layer and
  // geometry update.
  virtual void MarkLayersAfterLayout(FrameView& view) = 0;
  // The view's frame finished scrolling (the scroll-end timer).
  virtual void DidFinishScrolling(FrameView& view) = 0;

  // --- Compositing ---
  // Whether the compositor of `view`'s layout root is in compositing mode.
  virtual bool InCompositingMode(const FrameView& view) = 0;
  // The page's layer record hears that the objects fixed to `view`'s viewport, the objects
  // positioned against it, or its scroll areas changed.
  virtual void FixedObjectsChanged(FrameView& view) = 0;
  virtual void ViewportConstrainedObjectsChanged(FrameView& view) = 0;
  virtual void ScrollAreasChanged(FrameView& view) = 0;
  // Whether `node` (positioned against the viewport) has a composited layer that a scroll moves
  // without repainting it, and whether a scroll must repaint the whole view because of it (an
  // ancestor's filter moves its pixels).
  virtual bool HasCompositedLayer(const LayoutNode& node) = 0;
  virtual bool NeedsFullRepaintOnScroll(const LayoutNode& node) = 0;
  // Whether `view` scrolls its contents in the compositor, and the move of its scrolling layer
  // (with the repaint of the visible contents) after a scroll.
  virtual bool UsesCompositedScrolling(const FrameView& view) = 0;
  virtual void ScrollCompositedContents(FrameView& view) = 0;
  // The compositor's layers follow the new size of `view` (the container size, the root layers
  // and the scrollbar layers).
  virtual void CompositorFrameResized(FrameView& view) = 0;

  // --- The frame view's scrollbars, scroll animation and viewport ---
  // The view's scrolling part notes a resize.
  virtual void ScrollAreaResized(FrameView& view) = 0;
  // The page's scaled viewport hears that the main frame's view changed size.
  virtual void MainFrameSizeChanged(FrameView& view) = 0;
  // One animation frame of the view's own animated scroll.
  virtual void ServiceViewScroll(FrameView& view) = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_SERVICES_H_
