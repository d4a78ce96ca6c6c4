#include "engine/frame/root_frame_viewport.h"

#include "engine/frame/scaled_viewport.h"

namespace engine {
namespace {

// The animator of `area` at the area's own offset, when something else moved the area.
void SyncAnimator(ScrollingAreaBase& area) {
  const FloatPoint actual = area.GetScrollOffset();
  const FloatPoint kept = area.GetScrollAnimator().CurrentOffset();
  // Note: both areas keep float offsets, so an animator that agrees with its area keeps no
  // fraction the area dropped; only a stale one is replaced.
  if (kept.x != actual.x || kept.y != actual.y) area.GetScrollAnimator().SetCurrentOffset(actual);
}

}  // namespace

// The layout viewport. ---------------------------------------------------------------------------

FloatPoint LayoutViewportArea::GetScrollOffset() const {
  return {view_->scroll_offset_x(), view_->scroll_offset_y()};
}

IntPoint LayoutViewportArea::MinimumScrollOffsetInt() const {
  return view_->MinimumScrollPosition();
}

IntPoint LayoutViewportArea::MaximumScrollOffsetInt() const {
  return view_->MaximumScrollPosition();
}

ViewSize LayoutViewportArea::VisibleContentSize(bool include_scrollbars) const {
  return include_scrollbars ? view_->size() : view_->VisibleContentSize();
}

void LayoutViewportArea::UpdateScrollOffset(FloatPoint offset, ViewScrollType type) {
  view_->SetScrollOffset(offset.x, offset.y, type);
}

bool LayoutViewportArea::UserInputScrollable(ScrollbarOrientation orientation) const {
  return view_->UserScrollable(orientation);
}

ScrollBehavior LayoutViewportArea::ScrollBehaviorStyle() const {
  // The view answers 2 for a smooth scroll-behavior style, 1 otherwise.
  return view_->ViewportScrollBehavior() == 2 ? ScrollBehavior::kSmooth : ScrollBehavior::kInstant;
}

const ViewScrollArea* LayoutViewportArea::AsViewScrollArea() const { return view_->scroll_area(); }

// The visual viewport. ---------------------------------------------------------------------------

FloatPoint VisualViewportArea::GetScrollOffset() const { return viewport_->location(); }

IntPoint VisualViewportArea::MaximumScrollOffsetInt() const {
  return FloorPointToIntegers(MaximumScrollOffset());
}

bool VisualViewportArea::IsSized() const {
  return viewport_->width() > 0 && viewport_->height() > 0;
}

FloatPoint VisualViewportArea::MaximumScrollOffset() const {
  FloatPoint maximum;
  if (IsSized()) {
    maximum = viewport_->MaximumScrollOffset();
  } else {
    // Note: a viewport not yet told its size (a page no embedder sizes) shows the whole view at
    // the scale: what the view leaves over at that scale is its room.
    const ViewSize view = viewport_->ContentsSize();
    const float scale = viewport_->scale();
    maximum = {view.width - view.width / scale, view.height - view.height / scale};
  }
  // A viewport larger than the magnified view leaves no room, never a negative range.
  return {maximum.x > 0 ? maximum.x : 0, maximum.y > 0 ? maximum.y : 0};
}

ViewSize VisualViewportArea::VisibleContentSize(bool) const {
  if (IsSized()) return {viewport_->VisibleWidth(), viewport_->VisibleHeight()};
  const ViewSize view = viewport_->ContentsSize();
  const float scale = viewport_->scale();
  return {ClampFloatToInt(view.width / scale), ClampFloatToInt(view.height / scale)};
}

void VisualViewportArea::UpdateScrollOffset(FloatPoint offset, ViewScrollType type) {
  viewport_->SetScrollOffset(offset, type);
}

FloatQuad VisualViewportArea::LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode*,
                                                        uint32_t) const {
  const FloatPoint location = viewport_->location();
  const float scale = viewport_->scale();
  auto shown = [&](FloatPoint point) {
    return FloatPoint{(point.x - location.x) * scale, (point.y - location.y) * scale};
  };
  return {shown(quad.p1), shown(quad.p2), shown(quad.p3), shown(quad.p4)};
}

// The root frame viewport. -----------------------------------------------------------------------

RootFrameViewport::RootFrameViewport(FrameView* view, ScaledViewport* visual)
    : layout_(view), visual_(visual), root_(&visual_, &layout_) {
  SyncAnimator(layout_);
  SyncAnimator(visual_);
  root_.UpdateScrollAnimator();
}

RootViewport& RootFrameViewport::Synced() {
  SyncAnimator(layout_);
  SyncAnimator(visual_);
  root_.UpdateScrollAnimator();
  return root_;
}

}  // namespace engine
