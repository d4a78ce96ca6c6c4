// FrameView: what a new frame rectangle and a scroll invalidate (the objects fixed to the
// viewport or positioned against it, the visible contents) and the scroll areas inside the frame.

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/trace/trace_scope.h"
#include "base/trace/traced_value.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_parts.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_invalidation.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The repaint reasons these invalidations give: the viewport's size changed under the object,
// and the object stays in place on the screen while the contents scroll under it.
constexpr uint32_t kRepaintForViewportResize = 3;
constexpr uint32_t kRepaintForScroll = 18;

// The node is repainted whole for `reason` alone, whatever it was marked for before.
void RepaintFor(LayoutNode& node, uint32_t reason) {
  node.SetFullPaintInvalidationReason(0);
  node.RequestPaintInvalidationWithoutGeometryChange(reason);
}

bool InPropertyMode() {
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  return switches.property_tree_mode || switches.paint_artifact_mode;
}

// After a resize along one axis, a node positioned against the viewport whose size along it is a
// fixed length and which one of its two offsets leaves free only moves; any other is laid out
// and repainted again.
void InvalidateAxisForResize(LayoutNode& node, const runtime_base::Length& size,
                             const runtime_base::Length& start, const runtime_base::Length& end) {
  if (size.IsFixed() && (start.IsAuto() || end.IsAuto())) {
    const bool was_set = node.HasFlagA(LayoutNode::kNeedsPositionedMovementLayout);
    node.SetFlagA(LayoutNode::kNeedsPositionedMovementLayout);
    if (!was_set) node.MarkAncestorsForLayout();
    return;
  }
  const bool was_set = node.SelfNeedsLayout();
  node.SetFlagA(LayoutNode::kNeedsSelfLayout);
  if (!was_set) node.MarkAncestorsForLayout();
  node.RequestPaintInvalidationWithoutGeometryChange(kRepaintForViewportResize);
}

}  // namespace

void FrameView::SetFrameRect(const gfx2d::IntRect& rect) {
  if (rect.x == widget_.x && rect.y == widget_.y && rect.width == widget_.size.width &&
      rect.height == widget_.size.height) {
    return;
  }
  const bool width_changed = rect.width != widget_.size.width;
  const bool height_changed = rect.height != widget_.size.height;
  const bool size_changed = width_changed || height_changed;
  widget_.x = rect.x;
  widget_.y = rect.y;
  widget_.size = {rect.width, rect.height};
  scrollbars_need_update_ = size_changed;
  FrameViewServices& services = FrameViewServices::Current();
  // Note: styled scrollbars come with the scrollbar theme; until then only a new size updates
  // the scrollbars.
  if (size_changed) UpdateScrollbars();
  // The layout size follows the frame's.
  OnFrameRectChange();
  RegisterScrollableWithParent();
  if (InPropertyMode() && !FrameRuntimeSwitches::Current().root_layer_scrolling) {
    needs_paint_property_update_ = true;
    if (LayoutNode* owner = frame_->OwnerLayoutNode()) {
      owner->SetPaintPropertiesNeedUpdate();
      owner->MarkForPaintCheck();
    }
  }
  if (LayoutView* root = LayoutRootView()) root->MarkForPaintCheck();
  if (!size_changed) return;
  InvalidateViewportConstrainedForResize(width_changed, height_changed);
  if (frame_->IsMainFrame()) services.MainFrameSizeChanged(*this);
  // Note: find in page, once it exists, notes the new size here too.
}

void FrameView::InvalidateViewportConstrainedForResize(bool width_changed, bool height_changed) {
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  FrameViewServices& services = FrameViewServices::Current();
  LayoutView* root = LayoutRootView();
  // The compositor's layers follow the new size.
  if (services.InCompositingMode(*this)) {
    if (switches.root_layer_scrolling && InPropertyMode()) needs_paint_property_update_ = true;
    services.CompositorFrameResized(*this);
  }
  services.ScrollAreaResized(*this);
  if (switches.root_layer_scrolling && root != nullptr) {
    RepaintFor(*root, kRepaintForViewportResize);
  }
  // The top bar's height is taken from the viewport: what is drawn against the viewport's bottom
  // moves when it changes.
  if (switches.top_bar_resizes_viewport && frame_->IsMainFrame() && root != nullptr &&
      top_bar_.height() != 0) {
    if (HasFixedBackgroundObject(root)) {
      // Its background is fixed to a viewport of another size now.
      root->MarkNeedsLayout(layout_reason::kViewportResized);
    } else if (height_changed && !switches.root_layer_scrolling) {
      const float visible_bottom =
          scroll_offset_y_ + static_cast<float>(VisibleContentSize().height);
      if (visible_bottom < DocumentContentSize(*root).height().ToFloat()) {
        root->RequestPaintInvalidationWithoutGeometryChange(kRepaintForViewportResize);
      }
    }
  }
  fixed_positions_.ForEach([&](auto& bucket) {
    LayoutNode* node = bucket.key;
    const ComputedStyle* style = node->style();
    if (style == nullptr) return;
    const runtime_base::Length(&insets)[4] = style->box().insets;
    if (width_changed) {
      InvalidateAxisForResize(*node, style->size().width, insets[runtime_base::kLeftSide],
                              insets[runtime_base::kRightSide]);
    }
    if (height_changed) {
      InvalidateAxisForResize(*node, style->size().height, insets[runtime_base::kTopSide],
                              insets[runtime_base::kBottomSide]);
    }
  });
}

void FrameView::InvalidateFixedBackgrounds() {
  fixed_backgrounds_.ForEach([](auto& bucket) {
    bucket.key->RequestPaintInvalidationWithoutGeometryChange(kRepaintForViewportResize);
  });
}

bool FrameView::InvalidateViewportConstrainedForScroll() {
  FrameViewServices& services = FrameViewServices::Current();
  bool pixels_may_move = true;
  fixed_positions_.ForEach([&](auto& bucket) {
    LayoutNode* node = bucket.key;
    // A composited layer is moved by the compositor; it needs no repaint.
    if (services.HasCompositedLayer(*node)) return;
    RepaintFor(*node, kRepaintForScroll);
    if (LayoutInvalidationTraced()) {
      EmitTraceEventWithValue("ViewportConstrainedRepaint",
                              BuildLayoutInvalidationTraceArgs(node, "stays with the viewport"));
    }
    if (services.NeedsFullRepaintOnScroll(*node)) pixels_may_move = false;
  });
  return pixels_may_move;
}

void FrameView::InvalidateContentForScroll() {
  KILN_TRACE_SCOPE("kiln", "FrameView::InvalidateContentForScroll");
  FrameViewServices& services = FrameViewServices::Current();
  if (UsesCompositedScrolling()) {
    // The scrolling layer moves, and what it newly shows is painted.
    services.ScrollCompositedContents(*this);
  } else if (LayoutView* root = LayoutRootView()) {
    RepaintFor(*root, kRepaintForScroll);
  }
  // Note: without layers of its own the frame is painted in its parent's document as part of its
  // owner's box, which is repainted with it.
  if (LayoutNode* owner = frame_->OwnerLayoutNode()) {
    owner->RequestPaintInvalidationWithoutGeometryChange(kRepaintForScroll);
  }
}

bool FrameView::UsesCompositedScrolling() const {
  return FrameViewServices::Current().UsesCompositedScrolling(*this);
}

void FrameView::AddScrollArea(ViewScrollArea* area) {
  if (scroll_areas_ == nullptr) scroll_areas_ = std::make_unique<PointerSet<ViewScrollArea>>();
  (void)PointerHashSetInsert(*scroll_areas_, area);
  // The layer record hears of the change only once the page's main view is laid out.
  FrameView* main = LocalRootView();
  if (main->frame()->IsMainFrame() && !main->NeedsLayout()) {
    FrameViewServices::Current().ScrollAreasChanged(*this);
  }
}

void FrameView::RemoveScrollArea(ViewScrollArea* area) {
  if (scroll_areas_ == nullptr) return;
  (void)PointerHashSetRemove(*scroll_areas_, area);
  FrameView* main = LocalRootView();
  if (main->frame()->IsMainFrame() && !main->NeedsLayout()) {
    FrameViewServices::Current().ScrollAreasChanged(*this);
  }
}

bool FrameView::HasScrollArea(ViewScrollArea* area) const {
  return scroll_areas_ != nullptr && scroll_areas_->Contains(area);
}

void FrameView::ServiceScrollableAreas() {
  if (frame_->page() == nullptr) return;
  FrameViewServices::Current().ServiceViewScroll(*this);
  if (scroll_areas_ == nullptr) return;
  // Copied: servicing an area may add areas or remove them; only those still here are served.
  std::vector<ViewScrollArea*> areas;
  areas.reserve(scroll_areas_->size());
  scroll_areas_->ForEach([&](auto& bucket) { areas.push_back(bucket.key); });
  for (ViewScrollArea* area : areas) {
    if (scroll_areas_ != nullptr && scroll_areas_->Contains(area) && area->NeedsScrollService()) {
      area->ServiceScroll();
    }
  }
}

// Viewport units and the visible rectangle. -----------------------------------------------------

ViewportSizeForUnits FrameView::ViewportUnitSize() const {
  LayoutView* root = LayoutRootView();
  if (root == nullptr) return {};
  // A printed document is measured unzoomed; its page zoom is left to the printed pages.
  const bool printing = frame_->printing_state() == 1;
  const float zoom = printing ? 1.0f : frame_->page_zoom_factor();
  float width = static_cast<float>(layout_size_.width);
  float height = static_cast<float>(layout_size_.height);
  if (printing && frame_->IsLocalRoot()) {
    // The laid-out page, in whole pixels.
    width = static_cast<float>(root->FrameRect().width().Raw() / 64);
    height = static_cast<float>(root->FrameRect().height().Raw() / 64);
  }
  ViewportSizeForUnits size{width / zoom, height / zoom};
  // A top bar that may show takes its height from the viewport: the units count it back, at the
  // scale the layout width is shown at (the scaled viewport's width over the layout width).
  Page* page = frame_->page();
  if (FrameRuntimeSwitches::Current().top_bar_resizes_viewport && page != nullptr &&
      top_bar_.permitted_state() != kTopBarHidden && frame_->IsMainFrame()) {
    const int32_t shown_width = page->scaled_viewport().width();
    if (shown_width != 0 && size.width != 0) {
      size.height += top_bar_.height() / (static_cast<float>(shown_width) / size.width);
    }
  }
  return size;
}

void FrameView::ReportVisibleRect(VisibleRectTarget& target) const {
  Page* page = frame_ != nullptr ? frame_->page() : nullptr;
  if (page == nullptr || !page->settings().ReportsVisibleRect()) return;
  const IntPoint offset = FlooredScrollOffset();
  const ViewSize visible = VisibleContentSize();
  IntRect rect{offset.x, offset.y, visible.width, visible.height};
  if (page_client_ != nullptr) {
    IntRect replacement = rect;
    if (page_client_->OverrideVisibleRect(*this, &replacement)) rect = replacement;
  }
  target.SetVisibleRect({static_cast<float>(rect.x), static_cast<float>(rect.y),
                         static_cast<float>(rect.width), static_cast<float>(rect.height)});
}

}  // namespace engine
