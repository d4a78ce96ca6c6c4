// RootFrameViewport: what a main frame's view scrolls through. It joins the page's scaled
// viewport (the visual viewport: the part of the page on screen, which moves inside the view
// once the page is magnified) and the view's own scroller (the layout viewport) in one
// RootViewport, through two scrollable areas that stand for them. Scripts scrolling the window,
// a user's scroll of the view and scroll-into-view at the top of the document go through it: at
// scale 1 the visual viewport has no room, so everything goes to the layout viewport as before;
// at a larger scale the visual viewport takes its share of a user's (or smooth) scroll first.
//
//   view->CreateRootFrameViewport();                 // a main frame's view, once it has a document
//   engine::RootViewport* root = view->RootViewportForScrolling();
//   root->SetScrollOffset({0, 900}, engine::ViewScrollType::kProgrammatic,
//                         engine::ScrollBehavior::kInstant);
//
// The page's root-scroller record (RootScrollerRecord) names the root viewport of its main
// frame's view while that view has one. The view owns its RootFrameViewport; the scaled viewport
// belongs to the page, which outlives the view. Main thread only.

#ifndef ENGINE_FRAME_ROOT_FRAME_VIEWPORT_H_
#define ENGINE_FRAME_ROOT_FRAME_VIEWPORT_H_

#include "engine/frame/frame_view_parts.h"
#include "engine/frame/root_viewport.h"
#include "engine/frame/scrolling_area_base.h"

namespace engine {

class OverscrollController;
class ScaledViewport;

// The frame view's own scroller as a scrollable area: its offset, range and visible size are the
// view's, and a new offset scrolls the view (which clamps it once more into its range).
class LayoutViewportArea final : public ScrollingAreaBase {
 public:
  explicit LayoutViewportArea(FrameView* view) : view_(view) {}

  FloatPoint GetScrollOffset() const override;
  IntPoint MinimumScrollOffsetInt() const override;
  IntPoint MaximumScrollOffsetInt() const override;
  ViewSize VisibleContentSize(bool include_scrollbars) const override;
  void UpdateScrollOffset(FloatPoint offset, ViewScrollType type) override;
  bool UserInputScrollable(ScrollbarOrientation orientation) const override;
  // The viewport's scroll-behavior style: smooth when the scrolling element asks for it.
  ScrollBehavior ScrollBehaviorStyle() const override;
  const ViewScrollArea* AsViewScrollArea() const override;

 private:
  FrameView* const view_;
};

// The page's scaled viewport as a scrollable area: its offset is the viewport's location inside
// the layout viewport (document pixels), its range what the scale leaves over, its visible size
// the view's size over the scale. At scale 1 the range is empty.
class VisualViewportArea final : public ScrollingAreaBase {
 public:
  explicit VisualViewportArea(ScaledViewport* viewport) : viewport_(viewport) {}

  FloatPoint GetScrollOffset() const override;
  IntPoint MaximumScrollOffsetInt() const override;
  FloatPoint MaximumScrollOffset() const override;
  ViewSize VisibleContentSize(bool include_scrollbars) const override;
  void UpdateScrollOffset(FloatPoint offset, ViewScrollType type) override;
  bool UserInputScrollable(ScrollbarOrientation) const override { return true; }
  // Moved back by the location, then magnified by the scale.
  FloatQuad LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode* object,
                                      uint32_t flags) const override;

 private:
  // Whether the viewport was told its size; one that was not shows the whole view.
  bool IsSized() const;

  ScaledViewport* const viewport_;
};

class RootFrameViewport final : public ViewScrollArea {
 public:
  // `view` (a main frame's) and `visual` (its page's) must outlive this object.
  RootFrameViewport(FrameView* view, ScaledViewport* visual);

  // The root viewport, its viewports' animators first brought to where the viewports stand: a
  // viewport may have moved by another path since (a clamp after layout, a pinch, the fragment
  // anchor), and the root viewport distributes from the animators' offsets.
  RootViewport& Synced();
  RootViewport& root() { return root_; }
  LayoutViewportArea& layout_viewport() { return layout_; }
  VisualViewportArea& visual_viewport() { return visual_; }

  // Every scroll lands at once: there is no scroll work left for an animation frame.
  bool NeedsScrollService() const override { return false; }
  void ServiceScroll() override {}

 private:
  LayoutViewportArea layout_;
  VisualViewportArea visual_;
  RootViewport root_;
};

// The page's root scroller: the scaled viewport and overscroll controller of the page, and the
// root viewport of its main frame's view, which scroll gestures at the top of the page reach.
struct RootScrollerRecord {
  ScaledViewport* visual_viewport = nullptr;
  OverscrollController* overscroll = nullptr;
  RootViewport* root_viewport = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_ROOT_FRAME_VIEWPORT_H_
