// The stand-in FrameViewServices, answering until the parts they belong to exist: each operation
// does nothing and no query reports compositing. The parts that replace them:
// - the selection: the editing layer's selection owner (its display and update records);
// - the layer record, compositing mode, composited layers and composited scrolling, the
//   compositor's resize: the compositing layer (paint layers and their mappings);
// - the scrolling part's registration and resize, the view's scroll animation, the scaled
//   viewport and the scroll-end notice: the frame views' own scrolling and viewport work.
// The cursor refresh is already the real one: the local root's event handler starts its cursor
// timer. Tests derive from it to answer or record the few operations they look at. Main thread
// only.

#ifndef ENGINE_FRAME_FRAME_VIEW_SERVICES_STAND_IN_H_
#define ENGINE_FRAME_FRAME_VIEW_SERVICES_STAND_IN_H_

#include "engine/frame/frame_view_services.h"

namespace engine {

class FrameViewServicesStandIn : public FrameViewServices {
 public:
  void SelectionDidLayout(FrameView&) override {}
  void ScheduleCursorRefresh(InProcessFrame& local_root) override;
  void MarkLayersAfterLayout(FrameView&) override {}
  void DidFinishScrolling(FrameView&) override {}
  bool InCompositingMode(const FrameView&) override { return false; }
  void FixedObjectsChanged(FrameView&) override {}
  void ViewportConstrainedObjectsChanged(FrameView&) override {}
  void ScrollAreasChanged(FrameView&) override {}
  bool HasCompositedLayer(const LayoutNode&) override { return false; }
  bool NeedsFullRepaintOnScroll(const LayoutNode&) override { return false; }
  bool UsesCompositedScrolling(const FrameView&) override { return false; }
  void ScrollCompositedContents(FrameView&) override {}
  void CompositorFrameResized(FrameView&) override {}
  void ScrollAreaResized(FrameView&) override {}
  void MainFrameSizeChanged(FrameView&) override {}
  void ServiceViewScroll(FrameView&) override {}
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_SERVICES_STAND_IN_H_
