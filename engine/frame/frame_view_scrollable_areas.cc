// FrameView: which area scrolls the view, which layout node defines its viewport, why its
// scrolling must run on the main thread and how those reasons reach the scrolling layers, the
// clip its parent side imposes, and mapping a rectangle into the root frame's visible part.

#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/root_frame_viewport.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::GeometryMappingState;
using runtime_base::LayoutQuad;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;
using runtime_base::SubpixelRect;

// The zoom at which CSS pixels are device pixels.
constexpr float kNeutralZoom = 1.0f;

// The extra reason of a page whose settings turn threaded scrolling off.
uint32_t ThreadedScrollingReason(const InProcessFrame& frame) {
  const PageSettings* settings = frame.GetSettings();
  const bool threaded = settings != nullptr ? settings->ThreadedScrollingEnabled()
                                            : (kPageSettingsFlagDefaults[10] & 0x40) != 0;
  return threaded ? 0 : kScrollingReasonThreadedScrollingOff;
}

int32_t SaturatingIntAdd(int32_t a, int32_t b) { return SaturateToInt(int64_t{a} + b); }

// The pixel rectangle enclosing `rect`, each edge clamped into the 32-bit range.
gfx2d::IntRect EnclosingIntRect(const gfx2d::FloatRect& rect) {
  const float left = std::floor(rect.x);
  const float top = std::floor(rect.y);
  const float right = std::ceil(rect.x + rect.width);
  const float bottom = std::ceil(rect.y + rect.height);
  const int32_t x = runtime_base::ClampFloatToInt(left);
  const int32_t y = runtime_base::ClampFloatToInt(top);
  return {x, y, SaturateToInt(int64_t{runtime_base::ClampFloatToInt(right)} - x),
          SaturateToInt(int64_t{runtime_base::ClampFloatToInt(bottom)} - y)};
}

SubpixelPair Negated(SubpixelPair point) { return {-point.first, -point.second}; }

}  // namespace

// Which area scrolls. ----------------------------------------------------------------------------

ViewScrollArea* FrameView::LayoutViewportScrollableArea() {
  if (!FrameRuntimeSwitches::Current().root_layer_scrolling) return scroll_area();
  // FIXME: with root-layer scrolling the layout root's layer scrolls the document; layers have
  // no scrolling part of their own yet, so there is none to give.
  return nullptr;
}

ViewScrollArea* FrameView::ScrollAreaForScrolling() {
  return root_frame_viewport_ != nullptr ? root_frame_viewport_ : LayoutViewportScrollableArea();
}

void FrameView::CreateRootFrameViewport() {
  Page* page = frame_->page();
  // The page's scaled viewport shows its main frame's view: no other view joins it.
  if (!frame_->IsMainFrame() || page == nullptr || page->main_frame() != frame_) return;
  if (frame_->view() != this) return;
  // FIXME: with root-layer scrolling there is no scrollable area of the layout root to join yet.
  if (LayoutViewportScrollableArea() == nullptr) return;
  auto viewport = std::make_unique<RootFrameViewport>(this, &page->scaled_viewport());
  auto record = std::make_unique<RootScrollerRecord>();
  record->visual_viewport = &page->scaled_viewport();
  record->overscroll = &page->overscroll_controller();
  record->root_viewport = &viewport->root();
  // The page names the new root viewport before the old one goes, so it never names a gone one.
  page->SetRootScrollerRecord(std::move(record));
  root_frame_viewport_ = viewport.get();
  own_root_frame_viewport_ = std::move(viewport);
}

RootViewport* FrameView::RootViewportForScrolling() {
  // Note: a root frame viewport set from outside (set_root_frame_viewport) is no root viewport
  // of this view's; scrolling then goes to the layout viewport.
  if (own_root_frame_viewport_ == nullptr || root_frame_viewport_ != own_root_frame_viewport_.get())
    return nullptr;
  return &own_root_frame_viewport_->Synced();
}

LayoutNode* FrameView::ViewportDefiningLayoutObject() const {
  Document* document = frame_->document();
  Element* root = document != nullptr ? document->documentElement() : nullptr;
  if (root == nullptr || root->CurrentComputedStyle() == nullptr) return nullptr;
  // ViewportDefiningElement hands a visible-overflow html root's viewport to the body.
  Element* defining = ViewportDefiningElement();
  return defining != nullptr ? defining->GetLayoutNode() : nullptr;
}

int32_t FrameView::ZoomAdjustedLayoutWidth() const {
  const float zoom = LayoutRootZoom();
  if (zoom == kNeutralZoom) return layout_size_.width;
  float width = static_cast<float>(layout_size_.width);
  // Note: a length zoomed up was truncated, not rounded; the bias puts it back on its pixel.
  if (zoom > kNeutralZoom) width += width < 0 ? -0.5f : 0.5f;
  return runtime_base::ClampFloatToInt(std::round(width / zoom));
}

// Scrolling reasons. -----------------------------------------------------------------------------

uint32_t FrameView::MainThreadScrollingReasons() const {
  if (ShouldThrottleRendering()) return 0;
  uint32_t reasons = 0;
  if (fixed_backgrounds_.size() != 0) reasons |= kScrollingReasonFixedBackground;
  // A view that input or script may scroll.
  const int32_t scrollable = ScrollableState();
  if ((scrollable == 0 || scrollable == 3) && HasMainThreadScrollingArea()) {
    reasons |= kScrollingReasonInnerScrollableArea;
  }
  return reasons;
}

bool FrameView::HasMainThreadScrollingArea() const {
  if (scroll_areas_ == nullptr) return false;
  // A box that scrolls without a composited layer of its own repaints what it moves on every
  // scroll, on the main thread.
  FrameViewServices& services = FrameViewServices::Current();
  bool found = false;
  scroll_areas_->ForEach([&](auto& bucket) {
    const LayoutNode* box = bucket.key->ScrollingBox();
    if (!found && box != nullptr && box->IsBox() && !services.HasCompositedLayer(*box)) {
      found = true;
    }
  });
  return found;
}

uint32_t FrameView::CollectScrollingReasonsForSubtree() const {
  uint32_t reasons = ThreadedScrollingReason(*frame_);
  Page* page = frame_->page();
  Frame* main_frame = page != nullptr ? page->main_frame() : nullptr;
  if (main_frame == nullptr || !main_frame->IsInProcess() ||
      Frame::LocalRoot(frame_) != main_frame) {
    return reasons;
  }
  for (Frame* frame = frame_; frame != nullptr; frame = frame->Parent()) {
    InProcessFrame* local = InProcessFrame::InProcessOrNull(frame);
    if (local != nullptr && local->view() != nullptr) {
      reasons |= local->view()->MainThreadScrollingReasons();
    }
  }
  return reasons;
}

void FrameView::PropagateScrollingReasons(FrameView* root_view, Frame* frame, uint32_t inherited) {
  InProcessFrame* local = InProcessFrame::InProcessOrNull(frame);
  if (local == nullptr || local->view() == nullptr) return;
  FrameView* view = local->view();
  if (view->ShouldThrottleRendering()) return;
  const uint32_t reasons =
      view->MainThreadScrollingReasons() | inherited | ThreadedScrollingReason(*local);
  // The layer the view's layout viewport scrolls with takes the reasons.
  ScrollingLayer* layer = view->layer_for_scrolling_;
  if (layer != nullptr && view->LayoutViewportScrollableArea() != nullptr) {
    if (reasons != 0) {
      layer->AddMainThreadScrollingReasons(reasons);
    } else {
      layer->ClearMainThreadScrollingReasons();
    }
  }
  for (Frame* child = frame->FirstChild(); child != nullptr; child = child->NextSibling()) {
    PropagateScrollingReasons(root_view, child, reasons);
  }
  if (frame->Parent() == nullptr && root_view != nullptr) {
    root_view->main_thread_scrolling_reasons_ = reasons;
  }
}

// The parent clip. -------------------------------------------------------------------------------

void FrameView::SetParentClipRect(const gfx2d::IntRect& rect) {
  if (rect.x == parent_clip_rect_.x && rect.y == parent_clip_rect_.y &&
      rect.width == parent_clip_rect_.width && rect.height == parent_clip_rect_.height) {
    return;
  }
  parent_clip_rect_ = rect;
  FrameViewServices::Current().ScrollAreaResized(*this);
}

bool FrameView::ClipToParentClipRect(SubpixelRect* rect) const {
  if (frame_->Parent() == nullptr) return true;
  // The clip in the view's contents: the parent clip moved by the scroll offset.
  const IntPoint scroll = FlooredScrollOffset();
  const SubpixelRect clip =
      SubpixelRect::FromInt(SaturatingIntAdd(parent_clip_rect_.x, scroll.x),
                            SaturatingIntAdd(parent_clip_rect_.y, scroll.y),
                            parent_clip_rect_.width, parent_clip_rect_.height);
  const SubpixelLength x = std::max(rect->x(), clip.x());
  const SubpixelLength y = std::max(rect->y(), clip.y());
  const SubpixelLength max_x = std::min(rect->MaxX(), clip.MaxX());
  const SubpixelLength max_y = std::min(rect->MaxY(), clip.MaxY());
  if (max_x <= x || max_y <= y) {
    *rect = SubpixelRect{};
    return false;
  }
  *rect = SubpixelRect{{x, y}, {max_x - x, max_y - y}};
  return !rect->IsEmpty();
}

void FrameView::MapByParentClipOrigin(SubpixelRect* rect) const {
  if (frame_->Parent() == nullptr) return;
  const IntPoint scroll = FlooredScrollOffset();
  const SubpixelPair origin =
      SubpixelPair::FromInt(SaturatingIntAdd(parent_clip_rect_.x, scroll.x),
                            SaturatingIntAdd(parent_clip_rect_.y, scroll.y));
  rect->location.SaturatingAdd(Negated(origin));
}

// Mapping into the root frame. ------------------------------------------------------------------

void FrameView::MapRectToRootFrameViewport(SubpixelRect* rect, const LayoutNode& object,
                                           const LayoutNode* ancestor) const {
  // The object's space to its document's; then, frame by frame, each document's to its parent
  // document's, until the ancestor's document (or the top local document) is reached. Note:
  // without transforms every step is a translation, so the quad stays a rectangle.
  SubpixelPair offset = GeometryMappingState::ToDocument(object).Flatten();
  Document* object_document = object.GetDocument();
  Document* target_document = ancestor != nullptr ? ancestor->GetDocument() : nullptr;
  InProcessFrame* object_frame = object_document != nullptr ? object_document->frame() : nullptr;
  for (FrameView* view = object_frame != nullptr ? object_frame->view() : nullptr;
       view != nullptr && view->document_ != target_document; view = view->widget_.parent_view) {
    if (view->widget_.parent_view == nullptr) break;
    const IntPoint scroll = view->FlooredScrollOffset();
    offset.SaturatingAdd(SubpixelPair::FromInt(view->widget_.x, view->widget_.y));
    offset.SaturatingAdd(Negated(SubpixelPair::FromInt(scroll.x, scroll.y)));
  }
  if (ancestor != nullptr) {
    offset.SaturatingAdd(Negated(GeometryMappingState::ToDocument(*ancestor).Flatten()));
  }
  SubpixelRect mapped = *rect;
  mapped.location.SaturatingAdd(offset);
  *rect = SubpixelRect::FromIntRect(EnclosingIntRect(LayoutQuad::FromRect(mapped).BoundingBox()));

  // Under a frame hosted elsewhere the root frame's scroll offset is not known here.
  Frame* local_root = Frame::LocalRoot(frame_);
  if (frame_->Top() != local_root) {
    if (ancestor == nullptr || target_document == nullptr) return;
    if (Frame::LocalRoot(target_document->frame()) != local_root) return;
  }
  FrameView* scrolled = nullptr;
  if (ancestor != nullptr) {
    InProcessFrame* frame = target_document != nullptr ? target_document->frame() : nullptr;
    scrolled = frame != nullptr ? frame->view() : nullptr;
  } else if (InProcessFrame* top = InProcessFrame::InProcessOrNull(frame_->Top())) {
    scrolled = top->view();
  }
  if (scrolled == nullptr) return;
  rect->location.SaturatingAdd(Negated({SubpixelLength::FromFloat(scrolled->scroll_offset_x_),
                                        SubpixelLength::FromFloat(scrolled->scroll_offset_y_)}));
}

void FrameView::ApplyToLayoutSubtree(LayoutNode* object,
                                     const std::function<void(LayoutNode&)>& operation) {
  if (object == nullptr || object->IsTextNode()) return;
  operation(*object);
  for (LayoutNode* child = object->FirstChild(); child != nullptr; child = child->NextSibling()) {
    ApplyToLayoutSubtree(child, operation);
  }
}

// Layer overrides. -------------------------------------------------------------------------------

void FrameView::SetLayerOverride(PageLayerRole role, std::unique_ptr<ViewLayerOverride> layer) {
  if (role == PageLayerRole::kRoot) {
    if (root_layer_override_ != nullptr) root_layer_override_->ReleaseContents();
    root_layer_override_ = std::move(layer);
    return;
  }
  container_layer_override_ = std::move(layer);
}

}  // namespace engine
