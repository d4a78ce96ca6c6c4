// RootViewport: the scrollable area of a top-level frame view that joins its two viewports: the
// visual viewport (the part of the page on screen, which moves when the page is magnified) and
// the layout viewport (the view's own scroller, or the scroller chosen as the document's layout
// root). Scripts, input and scroll-into-view requests address it; it reports the sum of the two
// offsets and distributes a new offset between them.
//
//   engine::RootViewport root(&visual, &layout);
//   root.SetScrollOffset({0, 900}, engine::ViewScrollType::kProgrammatic,
//                        engine::ScrollBehavior::kInstant);   // the layout viewport first
//   engine::ScrollResult rest = root.SplitViewportScroll(engine::ScrollGranularity::kPixel,
//                                                        {0, -50});   // the visual one first
//   root.RestoreToAnchor({0, 412.5f});                              // exactly, fraction and all
//
// Neither viewport may be null. They are not owned: the visual viewport must outlive the root
// viewport, and a layout viewport must stay until it is replaced (SetLayoutViewport). Main
// thread only.

#ifndef ENGINE_FRAME_ROOT_VIEWPORT_H_
#define ENGINE_FRAME_ROOT_VIEWPORT_H_

#include <stdint.h>

#include "engine/frame/scrolling_area_base.h"

namespace engine {

// What a scroll-into-view request asks.
struct ScrollIntoViewParameters {
  ScrollAlignment horizontal = ScrollAlignment::kToEdgeIfNeeded;
  ScrollAlignment vertical = ScrollAlignment::kToEdgeIfNeeded;
  ViewScrollType type = ViewScrollType::kProgrammatic;
};

// Where the view goes so that `target` shows in it as `horizontal` and `vertical` ask
// (AlignedScrollPosition on each axis): a rectangle of the view's size, the view itself when
// nothing needs to move.
FloatRect AlignRectInView(const FloatRect& view, const FloatRect& target,
                          ScrollAlignment horizontal, ScrollAlignment vertical);

class RootViewport final : public ScrollingAreaBase {
 public:
  RootViewport(ScrollingAreaBase* visual_viewport, ScrollingAreaBase* layout_viewport);

  ScrollingAreaBase* visual_viewport() const { return visual_viewport_; }
  ScrollingAreaBase* layout_viewport() const { return layout_viewport_; }
  // Replaces the layout viewport: a scroll anchor of the old one goes back to it, one of the
  // new one belongs to the root viewport from now on; both forget their anchored content.
  void SetLayoutViewport(ScrollingAreaBase* layout_viewport);

  // --- The joint offset: the sums of the two viewports' ---
  FloatPoint GetScrollOffset() const override;
  IntPoint ScrollOffsetInt() const override;
  IntPoint MinimumScrollOffsetInt() const override;
  IntPoint MaximumScrollOffsetInt() const override;
  FloatPoint MaximumScrollOffset() const override;
  // The maximum minus the minimum integer offset along `orientation`.
  int32_t ScrollSize(ScrollbarOrientation orientation) const;
  // At the floored sum of the offsets, the visual viewport's visible size.
  IntRect VisibleContentRect(bool include_scrollbars) const override;
  ViewSize VisibleContentSize(bool include_scrollbars) const override;
  bool UserInputScrollable(ScrollbarOrientation orientation) const override;
  bool IsProgrammaticallyScrollable() const override;
  ScrollBehavior ScrollBehaviorStyle() const override;
  float ScrollStep(ScrollGranularity granularity, ScrollbarOrientation orientation) const override;
  ScrollAnchor* GetScrollAnchor() override;

  // --- Scrolling ---
  // A programmatic scroll that the layout viewport refuses does nothing; an anchoring scroll
  // goes to the layout viewport first; a smooth one to the visual viewport first; any other is
  // clamped to the joint range and distributed layout first.
  void SetScrollOffset(FloatPoint offset, ViewScrollType type, ScrollBehavior behavior) override;
  // Moves the joint offset to `offset`: the first viewport takes what it can of the change, the
  // other the rest.
  void DistributeScrollBetweenViewports(FloatPoint offset, ViewScrollType type,
                                        ScrollBehavior behavior, bool layout_first);
  void SetScrollOffsetVisualFirst(FloatPoint offset, ViewScrollType type);
  // Brings the joint offset to `target` exactly: the layout viewport moves by whole pixels, the
  // visual viewport takes up the fraction.
  void RestoreToAnchor(FloatPoint target);
  // A user's scroll by `delta` units of `granularity`: the visual viewport first, then the layout
  // viewport on the axes a user may scroll it; what neither took (an axis the layout viewport
  // refuses included) is left in the result.
  ScrollResult SplitViewportScroll(ScrollGranularity granularity, FloatPoint delta);
  // Scrolls so that `rect` (contents coordinates) shows as `parameters` ask; gives `rect` back.
  FloatRect ScrollIntoView(const FloatRect& rect, const ScrollIntoViewParameters& parameters);
  // The root viewport's animator takes the sum of the two viewports' animator offsets.
  void UpdateScrollAnimator();

  // --- Mapping ---
  // `quad` mapped by the layout viewport, then by the visual viewport, into what shows.
  FloatQuad LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode* object,
                                      uint32_t flags) const override;
  // `rect` in the root's contents as it lies in the layout viewport's contents: the same when
  // the layout viewport is `view`'s own scroller; moved by the layout viewport's offset when
  // another scroller stands for it.
  runtime_base::SubpixelRect RootContentsToLayoutViewportContents(
      FrameView& view, const runtime_base::SubpixelRect& rect) const;

  // --- Animations: the root viewport's, then the layout and visual viewports' ---
  void ServiceScrollAnimations(double monotonic_time) override;
  void UpdateCompositorScrollAnimations() override;
  void CancelProgrammaticScrollAnimation() override;
  void ClearScrollableArea() override;

 private:
  // The base's offset update: the root viewport keeps no offset of its own, so it distributes
  // the animator's new offset with the layout viewport first.
  void UpdateScrollOffset(FloatPoint offset, ViewScrollType type) override;
  // The sum of the two viewports' animator offsets.
  FloatPoint AnimatorOffsetSum() const;

  ScrollingAreaBase* const visual_viewport_;
  ScrollingAreaBase* layout_viewport_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_ROOT_VIEWPORT_H_
