// FrameView: which scrollbars the view has (from its modes, its contents size and its frame
// size), where they sit, the scroll corner between them, and the scroll range they span.

#include <stdint.h>

#include <algorithm>
#include <memory>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_marker_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The overflow fields of a style's first word: horizontal and vertical.
constexpr int32_t kOverflowHidden = 1;
constexpr int32_t kOverflowScroll = 2;

int32_t HorizontalOverflow(const ComputedStyle& style) {
  return static_cast<int32_t>(style.Bits(1, 25, 3));
}
int32_t VerticalOverflow(const ComputedStyle& style) {
  return static_cast<int32_t>(style.Bits(1, 28, 3));
}

const InternedString& HtmlTag() {
  static const InternedString* const name = new InternedString("html");
  return *name;
}
const InternedString& FramesetTag() {
  static const InternedString* const name = new InternedString("frameset");
  return *name;
}

// Whether hidden overflow turns `frame`'s scrollbars off: always for a frame inside another,
// for a main frame unless its settings keep them.
bool HiddenOverflowTurnsScrollbarsOff(const InProcessFrame& frame) {
  if (frame.parent() != nullptr) return true;
  const PageSettings* settings = frame.GetSettings();
  return settings == nullptr || !settings->HiddenOverflowKeepsMainFrameScrollbars();
}

// The body element when it is a frameset with a layout node.
bool HasFramesetBodyWithBox(const Document& document) {
  Element* body = document.Body();
  return body != nullptr && body->HasHtmlTagName(FramesetTag()) && body->GetLayoutNode() != nullptr;
}

bool IsEmptyRect(const IntRect& rect) { return rect.width <= 0 || rect.height <= 0; }

const ComputedStyle* LayoutStyleOf(const Element* element) {
  if (element == nullptr || element->GetLayoutNode() == nullptr) return nullptr;
  return element->GetLayoutNode()->style();
}

}  // namespace

Element* FrameView::ViewportDefiningElement() const {
  Element* root = document_->documentElement();
  if (root == nullptr) return nullptr;
  if (!root->HasHtmlTagName(HtmlTag())) return root;
  // A root whose horizontal overflow is visible hands the viewport's overflow to the body.
  const ComputedStyle* root_style = LayoutStyleOf(root);
  if (root_style != nullptr && HorizontalOverflow(*root_style) != 0) return root;
  Element* body = document_->Body();
  return body != nullptr ? body : root;
}

void FrameView::SetScrollbarModes(int32_t horizontal, int32_t vertical, bool horizontal_lock,
                                  bool vertical_lock) {
  // Hidden overflow of the viewport-defining element turns its direction's scrollbar off.
  if (const ComputedStyle* style = LayoutStyleOf(ViewportDefiningElement());
      style != nullptr && HiddenOverflowTurnsScrollbarsOff(*frame_)) {
    if (HorizontalOverflow(*style) == kOverflowHidden) horizontal = 1;
    if (VerticalOverflow(*style) == kOverflowHidden) vertical = 1;
  }
  bool changed = false;
  if (horizontal != horizontal_scrollbar_mode_ && !horizontal_mode_locked_) {
    horizontal_scrollbar_mode_ = horizontal;
    changed = true;
  }
  if (vertical != vertical_scrollbar_mode_ && !vertical_mode_locked_) {
    vertical_scrollbar_mode_ = vertical;
    changed = true;
  }
  // A lock, once set, stays: a later call without one cannot move the mode.
  horizontal_mode_locked_ = horizontal_mode_locked_ || horizontal_lock;
  vertical_mode_locked_ = vertical_mode_locked_ || vertical_lock;
  // Note: the compositor's scrolling layer, once there is one, hears UserScrollable here.
  if (changed) UpdateScrollbars();
}

void FrameView::ScrollbarModesFromStyle(const ComputedStyle* style, int32_t* horizontal,
                                        int32_t* vertical) const {
  *horizontal = 0;
  *vertical = 0;
  if (style == nullptr) return;
  const bool hidden_turns_off = HiddenOverflowTurnsScrollbarsOff(*frame_);
  const int32_t overflow_x = HorizontalOverflow(*style);
  const int32_t overflow_y = VerticalOverflow(*style);
  if (overflow_x == kOverflowHidden && hidden_turns_off) *horizontal = 1;
  if (overflow_y == kOverflowHidden && hidden_turns_off) *vertical = 1;
  if (overflow_x == kOverflowScroll) *horizontal = 2;
  if (overflow_y == kOverflowScroll) *vertical = 2;
}

void FrameView::ComputeScrollbarModesForLayout(int32_t* horizontal, int32_t* vertical,
                                               bool apply_can_have_rule) const {
  *horizontal = 1;
  *vertical = 1;
  if (FrameOwner* owner = frame_->owner(); owner != nullptr && owner->ScrollingMode() == 1) return;
  if (HasFramesetBodyWithBox(*document_)) return;
  if (!can_have_scrollbars_ && apply_can_have_rule) return;
  ScrollbarModesFromStyle(LayoutStyleOf(ViewportDefiningElement()), horizontal, vertical);
}

void FrameView::ApplyScrollbarModesForLayout() {
  int32_t horizontal = 0;
  int32_t vertical = 0;
  ComputeScrollbarModesForLayout(&horizontal, &vertical, true);
  if (!first_layout_pending_) {
    if (horizontal != horizontal_scrollbar_mode_ || vertical != vertical_scrollbar_mode_) {
      SetScrollbarModes(horizontal, vertical);
    }
    return;
  }
  // The first layout tries an always-on vertical scrollbar (and no horizontal one) where the
  // modes are automatic, so that a page likely to scroll is laid out at its narrower width
  // first; the computed modes then decide. Note: a tree standing in for the document's layout
  // reports no contents to keep or drop the trial scrollbar by, so it gets none.
  if (LayoutRootView() == nullptr) {
    SetScrollbarModes(horizontal, vertical);
    return;
  }
  scrollbar_setup_in_progress_ = true;
  if (vertical == 0) SetScrollbarModes(horizontal_scrollbar_mode_, 2, horizontal_mode_locked_);
  if (horizontal == 0) {
    SetScrollbarModes(1, vertical_scrollbar_mode_, false, vertical_mode_locked_);
  }
  SetScrollbarModes(horizontal, vertical);
  scrollbar_setup_in_progress_ = false;
}

// Which scrollbars exist. -----------------------------------------------------------------------

bool FrameView::IsGlobalRootScroller() const {
  // Note: the page keeps no global root scroller yet, so no view is one.
  return false;
}

bool FrameView::HasOverlayScrollbars() const {
  if (Scrollbar* bar = HorizontalScrollbar()) return bar->IsOverlayScrollbar();
  if (Scrollbar* bar = VerticalScrollbar()) return bar->IsOverlayScrollbar();
  return false;
}

ViewSize FrameView::VisibleSizeWithoutScrollbars() const {
  ViewSize visible = widget_.size;
  if (Scrollbar* bar = VerticalScrollbar(); bar != nullptr && !bar->IsOverlayScrollbar()) {
    visible.width = std::max(0, visible.width - bar->Thickness());
  }
  if (Scrollbar* bar = HorizontalScrollbar(); bar != nullptr && !bar->IsOverlayScrollbar()) {
    visible.height = std::max(0, visible.height - bar->Thickness());
  }
  return visible;
}

void FrameView::ComputeScrollbarsNeeded(bool* horizontal, bool* vertical, ViewSize contents,
                                        bool later_pass) const {
  const PageSettings* settings = frame_->GetSettings();
  if ((settings != nullptr && settings->HideScrollbars()) || IsGlobalRootScroller()) {
    *horizontal = false;
    *vertical = false;
    return;
  }
  *horizontal = HorizontalScrollbar() != nullptr;
  *vertical = VerticalScrollbar() != nullptr;
  if (FrameRuntimeSwitches::Current().root_layer_scrolling) return;
  if (horizontal_scrollbar_mode_ != 0) *horizontal = horizontal_scrollbar_mode_ == 2;
  if (vertical_scrollbar_mode_ != 0) *vertical = vertical_scrollbar_mode_ == 2;
  if (scrollbar_setup_in_progress_) return;
  const ViewSize visible = VisibleSizeWithoutScrollbars();
  if (horizontal_scrollbar_mode_ == 0) *horizontal = visible.width < contents.width;
  if (vertical_scrollbar_mode_ == 0) *vertical = visible.height < contents.height;
  if (HasOverlayScrollbars()) return;
  // Contents that fit the whole frame need no scrollbar in an automatic direction, whatever the
  // present scrollbars take from the visible size.
  if (!later_pass && widget_.size.width >= contents.width &&
      widget_.size.height >= contents.height) {
    if (horizontal_scrollbar_mode_ == 0) *horizontal = false;
    if (vertical_scrollbar_mode_ == 0) *vertical = false;
  }
}

void FrameView::SetHasScrollbar(ScrollbarOrientation orientation, bool present) {
  if (orientation == ScrollbarOrientation::kHorizontal) {
    scrollbars_.SetHasHorizontalScrollbar(present);
  } else {
    scrollbars_.SetHasVerticalScrollbar(present);
  }
}

bool FrameView::SetScrollbarPresence(bool later_pass) {
  if (!scrollbar_setup_in_progress_) UpdateAfterScrollbarChange();
  bool horizontal = false;
  bool vertical = false;
  ComputeScrollbarsNeeded(&horizontal, &vertical, contents_size_, later_pass);
  if (horizontal == (HorizontalScrollbar() != nullptr) &&
      vertical == (VerticalScrollbar() != nullptr)) {
    return false;
  }
  SetHasScrollbar(ScrollbarOrientation::kHorizontal, horizontal);
  SetHasScrollbar(ScrollbarOrientation::kVertical, vertical);
  if (scrollbar_setup_in_progress_) return true;
  // The room left to the contents changed: the layout size's dependants hear of it. A document
  // laid out on printed pages keeps the pages' size whatever room the scrollbars leave.
  LayoutView* root = LayoutRootView();
  const bool printed = root != nullptr && root->has_printing_logical_size();
  if (!HasOverlayScrollbars() && !printed) LayoutSizeChanged();
  UpdateAfterScrollbarChange();
  return true;
}

void FrameView::UpdateScrollbars() {
  scrollbars_need_update_ = false;
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  if (switches.root_layer_scrolling) return;
  if (switches.property_tree_mode || switches.paint_artifact_mode) {
    needs_paint_property_update_ = true;
  }
  if (IsGlobalRootScroller()) {
    SetHasScrollbar(ScrollbarOrientation::kHorizontal, false);
    SetHasScrollbar(ScrollbarOrientation::kVertical, false);
    ClampScrollPosition();
    return;
  }
  if (in_scrollbar_update_) return;
  in_scrollbar_update_ = true;
  bool changed = false;
  // Scrollbars that take room from each other may come and go in turn; three passes settle
  // them. Overlay scrollbars take no room, so one pass decides.
  const int32_t passes =
      HasOverlayScrollbars() || scrollbar_setup_in_progress_ || switches.overlay_scrollbars ? 1 : 3;
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (!SetScrollbarPresence(pass > 0)) break;
    changed = true;
  }
  UpdateScrollbarGeometry();
  if (changed) {
    if (layout_size_follows_frame_size_ && layout_size_ != widget_.size)
      SetLayoutSize(widget_.size);
    // Note: child widgets and registered objects hear of frame rectangle changes through their
    // own geometry updates after layout.
    UpdateScrollbarLayers();
    UpdateScrollCorner();
  }
  ClampScrollPosition();
  in_scrollbar_update_ = false;
}

void FrameView::UpdateScrollbarsIfNeeded() {
  if (scrollbars_need_update_) UpdateScrollbars();
}

void FrameView::UpdateScrollbarEnabledState() {
  const ViewSize visible = VisibleContentSize();
  if (Scrollbar* bar = HorizontalScrollbar()) bar->SetEnabled(visible.width < contents_size_.width);
  if (Scrollbar* bar = VerticalScrollbar()) bar->SetEnabled(visible.height < contents_size_.height);
}

void FrameView::UpdateScrollbarGeometry() {
  UpdateScrollbarEnabledState();
  Scrollbar* horizontal = HorizontalScrollbar();
  Scrollbar* vertical = VerticalScrollbar();
  const ViewSize visible = VisibleContentSize();
  if (horizontal != nullptr) {
    const int32_t thickness = horizontal->Thickness();
    const int32_t beside = vertical != nullptr ? vertical->Thickness() : 0;
    horizontal->SetFrameRect(
        {0, widget_.size.height - thickness, std::max(0, widget_.size.width - beside), thickness});
    horizontal->SetProportion(visible.width, contents_size_.width);
    horizontal->OffsetDidChange(scroll_offset_x_);
  }
  if (vertical != nullptr) {
    const int32_t thickness = vertical->Thickness();
    const int32_t below = horizontal != nullptr ? horizontal->Thickness() : 0;
    vertical->SetFrameRect(
        {widget_.size.width - thickness, 0, thickness, std::max(0, widget_.size.height - below)});
    vertical->SetProportion(visible.height, contents_size_.height);
    vertical->OffsetDidChange(scroll_offset_y_);
  }
}

void FrameView::ClampScrollPosition() {
  const IntPoint minimum = MinimumScrollPosition();
  const IntPoint maximum = MaximumScrollPosition();
  const float x = std::clamp(scroll_offset_x_, static_cast<float>(minimum.x),
                             static_cast<float>(std::max(minimum.x, maximum.x)));
  const float y = std::clamp(scroll_offset_y_, static_cast<float>(minimum.y),
                             static_cast<float>(std::max(minimum.y, maximum.y)));
  if (x == scroll_offset_x_ && y == scroll_offset_y_) return;
  HandleScrollOffsetChange(x, y, ViewScrollType::kClamping);
}

void FrameView::UpdateAfterScrollbarChange() {
  // Overlay scrollbars leave the contents their room: nothing to lay out again.
  if (HasOverlayScrollbars() || FrameRuntimeSwitches::Current().overlay_scrollbars) return;
  // Note: right after a layout pass the contents are laid out again at once for their new room,
  // so the layout ends with the scrollbars it leaves. Elsewhere (before the pass, a script
  // changing a frame's scrolling attribute, a resize) the layout the size change scheduled does
  // it at the next update, once the change is complete: laying out in its middle would read
  // half-changed state.
  if (document_->lifecycle_state() == kLifecycleLayoutPassDone && NeedsLayout()) {
    UpdateLayoutIfNeeded();
  }
}

void FrameView::UpdateScrollbarPresence() {
  bool horizontal = false;
  bool vertical = false;
  ComputeScrollbarsNeeded(&horizontal, &vertical, contents_size_, false);
  const bool changed = horizontal != (HorizontalScrollbar() != nullptr) ||
                       vertical != (VerticalScrollbar() != nullptr);
  SetHasScrollbar(ScrollbarOrientation::kHorizontal, horizontal);
  SetHasScrollbar(ScrollbarOrientation::kVertical, vertical);
  if (!changed) return;
  UpdateAfterScrollbarChange();
  if (!IsGlobalRootScroller()) UpdateScrollbarGeometry();
}

void FrameView::UpdateScrollbarPresenceIfEnabled() {
  const PageSettings* settings = frame_->GetSettings();
  if (settings != nullptr && settings->GlobalRootScroller()) UpdateScrollbarPresence();
}

void FrameView::ScrollbarsChanged() { UpdateScrollbarEnabledState(); }

// The contents size and scroll range. -----------------------------------------------------------

void FrameView::SetContentsSize(ViewSize size) {
  if (size == contents_size_) return;
  contents_size_ = size;
  UpdateScrollbars();
  if (frame_->page() == nullptr) return;
  RegisterScrollableWithParent();
  if (page_client_ != nullptr) page_client_->ContentsSizeChanged(frame_, size);
  ScrollToFragmentAnchor();
}

void FrameView::AdjustViewSize() {
  if (in_scrollbar_driven_layout_) return;
  LayoutView* root = LayoutRootView();
  if (root == nullptr) return;
  const runtime_base::SubpixelSize document_size = DocumentContentSize(*root);
  const ViewSize size{document_size.width().Round(), document_size.height().Round()};
  // Note: the document rectangle of a left-to-right, top-to-bottom root starts at the origin, so
  // the scroll origin stays (0, 0) until boxes report rectangles that start elsewhere.
  const IntPoint origin{0, 0};
  if (origin != scroll_origin_) {
    scroll_origin_ = origin;
    if (frame_->printing_state() != 1 && size == contents_size_) UpdateScrollbars();
  }
  SetContentsSize(size);
}

void FrameView::AdjustViewSizeAndLayout() {
  AdjustViewSize();
  if (!NeedsLayout()) return;
  const bool was_in = in_scrollbar_driven_layout_;
  in_scrollbar_driven_layout_ = true;
  UpdateLayoutIfNeeded();
  in_scrollbar_driven_layout_ = was_in;
}

int32_t FrameView::ScrollableState() const {
  const ViewSize visible = VisibleContentSize();
  if (visible.width >= contents_size_.width && visible.height >= contents_size_.height) return 1;
  if (Element* owner = frame_->OwnerElement();
      owner != nullptr && owner->GetLayoutNode() == nullptr) {
    return 2;
  }
  if (FrameOwner* owner = frame_->owner(); owner != nullptr && owner->ScrollingMode() == 1) {
    return 3;
  }
  if (HasFramesetBodyWithBox(*document_)) return 3;
  const ComputedStyle* style = LayoutStyleOf(ViewportDefiningElement());
  if (style != nullptr && HiddenOverflowTurnsScrollbarsOff(*frame_) &&
      HorizontalOverflow(*style) == kOverflowHidden &&
      VerticalOverflow(*style) == kOverflowHidden) {
    return 3;
  }
  return 0;
}

void FrameView::HandleMainFrameViewportChange() {
  if (!frame_->IsMainFrame()) return;
  UpdateScrollbarLayerContent();
  LayoutSizeChanged();
  UpdateScrollbars();
  UpdateScrollbarLayers();
}

bool FrameView::UserScrollable(ScrollbarOrientation orientation) const {
  if (FrameRuntimeSwitches::Current().root_layer_scrolling) return false;
  const int32_t mode = orientation == ScrollbarOrientation::kHorizontal ? horizontal_scrollbar_mode_
                                                                        : vertical_scrollbar_mode_;
  return mode != 1;
}

int32_t FrameView::MaximumScrollExtent(ScrollbarOrientation orientation) const {
  const bool horizontal = orientation == ScrollbarOrientation::kHorizontal;
  if (Scrollbar* bar = horizontal ? HorizontalScrollbar() : VerticalScrollbar()) {
    return std::max(0, bar->total_size() - bar->visible_size());
  }
  const ViewSize visible = VisibleContentSize();
  return std::max(0, horizontal ? contents_size_.width - visible.width
                                : contents_size_.height - visible.height);
}

IntPoint FrameView::MaximumScrollPosition() const {
  const ViewSize visible = VisibleContentSize();
  const IntPoint minimum = MinimumScrollPosition();
  return {std::max(minimum.x, contents_size_.width - visible.width - scroll_origin_.x),
          std::max(minimum.y, contents_size_.height - visible.height - scroll_origin_.y)};
}

IntPoint FrameView::MinimumScrollPosition() const { return {-scroll_origin_.x, -scroll_origin_.y}; }

// The scroll corner and hit tests on the scrollbars. --------------------------------------------

IntRect FrameView::ScrollCornerRect() const {
  if (HasOverlayScrollbars()) return {};
  Scrollbar* horizontal = HorizontalScrollbar();
  Scrollbar* vertical = VerticalScrollbar();
  // A single scrollbar spans the frame: nothing is left beside its end.
  IntRect corner;
  if (horizontal != nullptr) {
    const IntRect bar = horizontal->frame_rect();
    const IntRect beside{bar.width, widget_.size.height - bar.height,
                         widget_.size.width - bar.width, bar.height};
    if (beside.width > 0 && beside.height > 0) corner = beside;
  }
  if (vertical != nullptr) {
    const IntRect bar = vertical->frame_rect();
    const IntRect below{widget_.size.width - bar.width, bar.height, bar.width,
                        widget_.size.height - bar.height};
    if (below.width > 0 && below.height > 0) {
      if (IsEmptyRect(corner)) {
        corner = below;
      } else {
        const int32_t left = std::min(corner.x, below.x);
        const int32_t top = std::min(corner.y, below.y);
        const int32_t right = std::max(corner.x + corner.width, below.x + below.width);
        const int32_t bottom = std::max(corner.y + corner.height, below.y + below.height);
        corner = {left, top, right - left, bottom - top};
      }
    }
  }
  return corner;
}

void FrameView::UpdateScrollCorner() {
  // Note: the corner is drawn plainly; a page's scroll-corner style comes with styled scrollbars.
  has_scroll_corner_ = !IsEmptyRect(ScrollCornerRect());
}

bool FrameView::ScrollbarsLeaveCorner() const { return !IsEmptyRect(ScrollCornerRect()); }

bool FrameView::IsPointInScrollCorner(IntPoint point) const {
  const IntRect corner = ScrollCornerRect();
  if (IsEmptyRect(corner)) return false;
  return point.x >= corner.x && point.y >= corner.y && point.x < corner.x + corner.width &&
         point.y < corner.y + corner.height;
}

Scrollbar* FrameView::ScrollbarAtPoint(IntPoint point) const {
  auto contains = [&](const Scrollbar* bar) {
    if (bar == nullptr) return false;
    const IntRect r = bar->frame_rect();
    return point.x >= r.x && point.y >= r.y && point.x < r.x + r.width && point.y < r.y + r.height;
  };
  if (contains(HorizontalScrollbar())) return HorizontalScrollbar();
  if (contains(VerticalScrollbar())) return VerticalScrollbar();
  return nullptr;
}

void FrameView::ScrollArea::ScrollFromScrollbar(ScrollbarOrientation orientation, float position) {
  // A scrollbar moves its own axis only; the view keeps the offset within its range.
  const bool horizontal = orientation == ScrollbarOrientation::kHorizontal;
  if (!view_->UserScrollable(orientation)) return;
  view_->SetScrollOffset(horizontal ? position : view_->scroll_offset_x(),
                         horizontal ? view_->scroll_offset_y() : position, ViewScrollType::kUser);
}

void FrameView::ScrollArea::ScrollbarExistenceDidChange() { view_->ScheduleVisualUpdate(); }

FrameView* FrameView::ViewOfScrollArea(const ViewScrollArea* area) {
  const auto* own = dynamic_cast<const ScrollArea*>(area);
  return own != nullptr ? own->view() : nullptr;
}

// Child widgets and tick marks. -----------------------------------------------------------------

void FrameView::AddChildWidget(Scrollbar* scrollbar) {
  if (std::find(child_scrollbars_.begin(), child_scrollbars_.end(), scrollbar) !=
      child_scrollbars_.end()) {
    return;
  }
  child_scrollbars_.push_back(scrollbar);
}

void FrameView::RemoveChildWidget(Scrollbar* scrollbar) {
  auto found = std::find(child_scrollbars_.begin(), child_scrollbars_.end(), scrollbar);
  if (found == child_scrollbars_.end()) return;
  child_scrollbars_.erase(found);
  if (scrollbar->parent_view() == this) scrollbar->SetParentView(nullptr);
}

void FrameView::SetTickmarks(std::vector<IntRect> tickmarks) {
  tickmarks_ = std::move(tickmarks);
  TickmarksChanged();
}

void FrameView::GetTickmarks(std::vector<IntRect>* out, int32_t marker_kind) const {
  out->clear();
  if (!tickmarks_.empty()) {
    *out = tickmarks_;
    return;
  }
  if (marker_kind == kTickmarksFromEmbedder || document() == nullptr) return;
  *out = MarkerRectsOf(*document(), static_cast<uint32_t>(marker_kind));
}

void FrameView::TickmarksChanged() {
  // The track shows the marks: the vertical scrollbar draws again.
  if (Scrollbar* bar = VerticalScrollbar()) scroll_area_.ScrollbarNeedsRepaint(*bar);
}

void FrameView::RegisterScrollableWithParent() {
  if (FrameRuntimeSwitches::Current().root_layer_scrolling) return;
  FrameView* parent = ParentView();
  if (parent == nullptr) return;
  // A view that cannot be scrolled leaves its parent's scroll areas; one that can is among them.
  if (ScrollableState() != 0) {
    parent->RemoveScrollArea(scroll_area());
  } else {
    parent->AddScrollArea(scroll_area());
  }
}

// Compositor layers of the scrollbars. -----------------------------------------------------------

void FrameView::UpdateScrollbarLayers() {
  FrameViewLayerHooks& hooks = FrameViewLayerHooks::Current();
  UpdateScrollbarLayer(hooks.ScrollbarLayer(*this, ViewScrollbarLayerKind::kHorizontal),
                       HorizontalScrollbar());
  UpdateScrollbarLayer(hooks.ScrollbarLayer(*this, ViewScrollbarLayerKind::kVertical),
                       VerticalScrollbar());
  UpdateScrollCornerLayer(hooks.ScrollbarLayer(*this, ViewScrollbarLayerKind::kCorner),
                          ScrollCornerRect());
}

void FrameView::UpdateScrollbarLayer(ViewportLayer* layer, const Scrollbar* scrollbar) {
  if (layer == nullptr || scrollbar == nullptr) return;
  const IntRect& rect = scrollbar->frame_rect();
  layer->set_position({rect.x, rect.y});
  const LayerSize size{rect.width, rect.height};
  if (layer->bounds() == size) return;
  layer->set_bounds(size);
  layer->SetDrawsContent(true);
  layer->SetNeedsDisplay();
}

void FrameView::UpdateScrollCornerLayer(ViewportLayer* layer, const IntRect& rect) {
  if (layer == nullptr) return;
  layer->SetDrawsContent(!IsEmptyRect(rect));
  layer->set_position({rect.x, rect.y});
  const LayerSize size{rect.width, rect.height};
  if (layer->bounds() == size) return;
  layer->SetNeedsDisplay();
  layer->set_bounds(size);
}

void FrameView::UpdateScrollbarLayerContent() {
  FrameViewLayerHooks& hooks = FrameViewLayerHooks::Current();
  if (Scrollbar* bar = HorizontalScrollbar()) {
    if (ViewportLayer* layer = hooks.ScrollbarLayer(*this, ViewScrollbarLayerKind::kHorizontal)) {
      layer->SetDrawsContent(!bar->overlay_hidden());
    }
  }
  if (Scrollbar* bar = VerticalScrollbar()) {
    if (ViewportLayer* layer = hooks.ScrollbarLayer(*this, ViewScrollbarLayerKind::kVertical)) {
      layer->SetDrawsContent(!bar->overlay_hidden());
    }
  }
}

void FrameView::SyncScrollbarsFromPageClient(bool offset_changed, bool style_changed) {
  if (page_client_ != nullptr) page_client_->SyncScrollbars(this, offset_changed, style_changed);
}

// The page's layer record and the layers views put in place of its layers. ------------------------

bool FrameView::PageLayerRecord() {
  if (frame_->page() == nullptr) return false;
  const PageSettings* settings = frame_->GetSettings();
  if (settings == nullptr || !settings->LayerRecordAllowed()) return false;
  return FrameViewLayerHooks::Current().EnsurePageLayerRecord(*this);
}

namespace {

// The first override of `role` from `view` up to its local root's view; at a local root inside
// another frame none, at the main frame's the page layer record's layer.
ViewLayerOverride* LayerOverrideFor(FrameView& view, PageLayerRole role) {
  FrameView* current = &view;
  while (true) {
    ViewLayerOverride* override_layer = role == PageLayerRole::kRoot
                                            ? current->root_layer_override()
                                            : current->container_layer_override();
    if (override_layer != nullptr) return override_layer;
    Frame* parent = current->frame()->Parent();
    if (parent == nullptr) break;
    // A parent frame of another process, or one without a view, ends the local frame tree here.
    InProcessFrame* local_parent = current->frame()->parent();
    if (!parent->IsInProcess() || local_parent->view() == nullptr) return nullptr;
    current = local_parent->view();
  }
  if (!current->PageLayerRecord()) return nullptr;
  return FrameViewLayerHooks::Current().PageLayer(*current, role);
}

}  // namespace

ViewLayerOverride* FrameView::RootLayerOverride() {
  return LayerOverrideFor(*this, PageLayerRole::kRoot);
}

ViewLayerOverride* FrameView::ContainerLayerOverride() {
  return LayerOverrideFor(*this, PageLayerRole::kContainer);
}

void FrameView::ScrollArea::ScrollbarNeedsRepaint(const Scrollbar& scrollbar) {
  // Note: the view's painting records its document whole; the scrollbar's look changes at the
  // next frame with it.
  view_->ScheduleVisualUpdate();
}

}  // namespace engine
