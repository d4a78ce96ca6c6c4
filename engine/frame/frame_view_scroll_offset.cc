// FrameView: what follows a change of the scroll offset, the fragment anchor kept in view while
// the document loads, the colours the view reports and the media type style resolution sees.

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <string>

#include "base/trace/trace_scope.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/url_unescape.h"

namespace engine {
namespace {

// The fragment that scrolls to the top of a document that has no element of that id.
constexpr char kTopFragment[] = "top";
// What a view shows before a media type is set, and what printing switches it to.
constexpr char kScreenMediaType[] = "screen";
constexpr char kPrintMediaType[] = "print";

bool DropsFragmentAnchor(ViewScrollType type) {
  return type == ViewScrollType::kUser || type == ViewScrollType::kProgrammatic ||
         type == ViewScrollType::kCompositor;
}

bool TellsPageClient(ViewScrollType type) {
  return type == ViewScrollType::kUser || type == ViewScrollType::kCompositor;
}

// `top` over `bottom`, both ARGB, with the usual source-over rule.
uint32_t BlendOver(uint32_t bottom, uint32_t top) {
  const uint32_t top_alpha = top >> 24;
  if (top_alpha == 0xFF) return top;
  if (top_alpha == 0) return bottom;
  const double a = top_alpha / 255.0;
  const double bottom_alpha = (bottom >> 24) / 255.0;
  const double out_alpha = a + bottom_alpha * (1 - a);
  if (out_alpha <= 0) return 0;
  auto channel = [&](int shift) {
    const double t = ((top >> shift) & 0xFF) * a;
    const double b = ((bottom >> shift) & 0xFF) * bottom_alpha * (1 - a);
    return static_cast<uint32_t>(std::lround(std::clamp((t + b) / out_alpha, 0.0, 255.0)));
  };
  const uint32_t alpha = static_cast<uint32_t>(std::lround(out_alpha * 255));
  return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// The media type changed under `document`: every sheet's rules are matched again and its media
// query lists evaluated again.
void MediaTypeChanged(Document& document) {
  if (StyleEngineState* state = document.style_engine()) state->MediaEnvironmentReplaced();
  document.MediaQueryAffectingValueChanged();
}

}  // namespace

// The scroll offset. ----------------------------------------------------------------------------

void FrameView::SetScrollOffset(float x, float y, ViewScrollType type) {
  // The range is the contents less the visible size; a layout tree laid out since the view last
  // took its contents size is read directly, so a scroll right after a layout lands in range.
  ViewSize contents = contents_size_;
  if (LayoutView* root = LayoutRootView()) {
    const runtime_base::SubpixelSize size = DocumentContentSize(*root);
    contents = {size.width().Round(), size.height().Round()};
  }
  const ViewSize visible = VisibleContentSize();
  const float min_x = static_cast<float>(-scroll_origin_.x);
  const float min_y = static_cast<float>(-scroll_origin_.y);
  const float max_x = std::max(min_x, static_cast<float>(contents.width - visible.width) - min_x);
  const float max_y = std::max(min_y, static_cast<float>(contents.height - visible.height) - min_y);
  // Note: std::clamp keeps NaN; the comparisons below turn it into the minimum.
  const float clamped_x = x > min_x ? std::min(x, max_x) : min_x;
  const float clamped_y = y > min_y ? std::min(y, max_y) : min_y;
  HandleScrollOffsetChange(clamped_x, clamped_y, type);
}

void FrameView::HandleScrollOffsetChange(float x, float y, ViewScrollType type) {
  if (x == scroll_offset_x_ && y == scroll_offset_y_) return;
  if (!scrollbar_setup_in_progress_) {
    pending_scroll_delta_x_ += x - scroll_offset_x_;
    pending_scroll_delta_y_ += y - scroll_offset_y_;
  }
  scroll_offset_x_ = x;
  scroll_offset_y_ = y;
  if (Scrollbar* bar = HorizontalScrollbar()) bar->OffsetDidChange(x);
  if (Scrollbar* bar = VerticalScrollbar()) bar->OffsetDidChange(y);
  if (DropsFragmentAnchor(type)) fragment_anchor_ = nullptr;
  UpdateFixedObjectsAfterScroll();
  // The document's scroll event goes out with its next animation frame.
  if (DocumentActive()) document_->EnqueueScrollEventForNode(document_);
  // The contents moved under a still mouse: a synthetic move brings hover up to date.
  if (frame_ != nullptr && frame_->input() != nullptr) {
    frame_->input()->ScheduleSyntheticMouseMove();
  }
  if (TellsPageClient(type) && page_client_ != nullptr) page_client_->ScrollOffsetChanged(frame_);
  scroll_end_timer_.Start(KILN_FROM_HERE);
  if (frame_->IsMainFrame() && page_client_ != nullptr) page_client_->MainFrameScrolled();
  // The contents moved under the view: their pixels are painted again at the next frame.
  if (LayoutView* root = LayoutRootView()) root->MarkForPaintCheck();
  RequestVisualUpdate();
}

void FrameView::UpdateFixedObjectsAfterScroll() {
  // Note: without composited layers, objects fixed to the viewport are repainted in place by
  // UpdateAfterScroll; the embedded parts follow their boxes when no layout is running.
  if (document_->lifecycle_state() == kLifecycleLayoutRunning) return;
  if (nested_layout_depth_ == 0) UpdateEmbeddedGeometries();
}

void FrameView::FlushPendingScrollDelta() {
  if (pending_scroll_delta_x_ == 0 && pending_scroll_delta_y_ == 0) return;
  pending_scroll_delta_x_ = 0;
  pending_scroll_delta_y_ = 0;
  UpdateAfterScroll();
}

void FrameView::UpdateAfterScroll() {
  if (frame_->page() == nullptr) return;
  KILN_TRACE_SCOPE("kiln", "FrameView::UpdateAfterScroll");
  bool handled = false;
  if (UsesCompositedScrolling()) {
    InvalidateFixedBackgrounds();
    handled = InvalidateViewportConstrainedForScroll();
  }
  if (!handled) InvalidateContentForScroll();
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  if ((switches.property_tree_mode || switches.paint_artifact_mode) &&
      !switches.root_layer_scrolling) {
    needs_paint_property_update_ = true;
  }
  OnFrameRectChange();
}

void FrameView::OnFrameRectChange() {
  if (layout_size_follows_frame_size_ && widget_.size != layout_size_) SetLayoutSize(widget_.size);
}

IntRect FrameView::VisibleContentRect(bool include_scrollbars) const {
  const IntPoint offset = FlooredScrollOffset();
  const ViewSize size = include_scrollbars ? widget_.size : VisibleContentSize();
  return {offset.x, offset.y, size.width, size.height};
}

// The fragment anchor. --------------------------------------------------------------------------

void FrameView::HandleUrlFragment(const std::string& url, bool do_not_scroll) {
  const runtime_base::ParsedUrl parsed(url);
  if (!parsed.has_fragment() && document_->target_element() == nullptr) return;
  const std::string& fragment = parsed.has_fragment() ? parsed.fragment() : std::string();
  if (ProcessFragmentAnchor(fragment, do_not_scroll)) return;
  // The fragment as written failed: its percent-escapes decoded (as UTF-8) may name an id.
  const std::string decoded = runtime_base::UnescapeUrlComponent(
      fragment, runtime_base::kUnescapeFilePathRules | runtime_base::kUnescapeControls);
  if (decoded != fragment) (void)ProcessFragmentAnchor(decoded, do_not_scroll);
}

bool FrameView::ProcessFragmentAnchor(const std::string& fragment, bool do_not_scroll) {
  // Before the body exists there is nothing to scroll: the next layout tries again.
  if (!do_not_scroll && document_->Body() == nullptr) {
    pending_fragment_ = fragment;
    has_pending_fragment_ = true;
    return false;
  }
  has_pending_fragment_ = false;
  Element* anchor =
      fragment.empty() ? nullptr : document_->GetElementById(InternedString(fragment.c_str()));
  // Note: anchors named with the name attribute alone are not looked up; ids are.
  document_->SetTargetElement(anchor);
  if (anchor == nullptr && !fragment.empty() && fragment != kTopFragment) return false;
  if (!do_not_scroll) {
    fragment_anchor_ = anchor != nullptr ? static_cast<Node*>(anchor) : document_;
    document_->RunStyleUpdate();
    if (NeedsLayout()) {
      UpdateLayoutIfNeeded();
    } else {
      ScrollToFragmentAnchor();
    }
  }
  if (anchor == nullptr) return true;
  if (!do_not_scroll) {
    if (anchor->IsFocusable()) {
      FocusRequest request;
      request.focus_type = 1;
      anchor->Focus(request);
      return true;
    }
    document_->SetSequentialFocusNavigationStartingPoint(anchor);
  }
  FocusRequest request;
  request.focus_type = 2;
  (void)document_->SetFocusedElement(nullptr, request);
  return true;
}

void FrameView::ScrollToFragmentAnchor() {
  if (has_pending_fragment_ && document_->Body() != nullptr) {
    // Note: a copy, since processing clears the pending text.
    const std::string fragment = pending_fragment_;
    (void)ProcessFragmentAnchor(fragment, false);
    return;
  }
  Node* anchor = fragment_anchor_;
  if (anchor == nullptr || in_scrollbar_update_) return;
  // The anchor is the document or its target, which the document keeps alive; an anchor the
  // target has moved on from is dropped unread.
  if (anchor != document_ && anchor != document_->target_element()) {
    fragment_anchor_ = nullptr;
    return;
  }
  if (anchor->IsDocumentNode()) {
    // The top of the document.
    HandleScrollOffsetChange(static_cast<float>(-scroll_origin_.x),
                             static_cast<float>(-scroll_origin_.y), ViewScrollType::kAnchoring);
  } else if (anchor->IsElementNode() && anchor->GetLayoutNode() != nullptr) {
    Element* element = static_cast<Element*>(anchor);
    // Scrolling into view moves the view with a script's scroll, which would end the wait on
    // the anchor: it is kept across the move.
    element->ScrollIntoView(true);
    fragment_anchor_ = anchor;
  }
  // Once the document has loaded its layout no longer moves the anchor: the wait ends.
  if (document_->IsReadyStateComplete()) fragment_anchor_ = nullptr;
}

void FrameView::DropFragmentAnchorIfIdle() {
  ApplyAutoSize();
  if (!NeedsLayout()) fragment_anchor_ = nullptr;
}

// Colours. --------------------------------------------------------------------------------------

void FrameView::SetBaseBackgroundColor(uint32_t color) {
  if (color == base_background_color_) return;
  base_background_color_ = color;
  if (LayoutView* root = LayoutRootView()) root->MarkForPaintCheck();
  if (!ShouldThrottleRendering()) RequestVisualUpdate();
}

void FrameView::SetBaseBackgroundColorForTree(uint32_t color) {
  ForEachViewInSubtree([color](FrameView& view) { view.SetBaseBackgroundColor(color); });
}

uint32_t FrameView::DocumentBackgroundColor() const {
  uint32_t color = base_background_color_;
  LayoutView* root = LayoutRootView();
  if (root == nullptr || root->style() == nullptr) return color;
  // Note: the root's background colour is the unvisited one: a visited-link style keeps its
  // colour words apart for the painter alone.
  const ComputedStyle& style = *root->style();
  return BlendOver(color, style.layers().color.Resolve(style.font().color));
}

// The media type. -------------------------------------------------------------------------------

void FrameView::SetPresentationMode(int32_t mode) {
  if (mode == presentation_mode_) return;
  presentation_mode_ = mode;
  document_->MediaQueryAffectingValueChanged();
}

RefString FrameView::MediaType() const {
  if (const PageSettings* settings = frame_->GetSettings()) {
    const RefString& override_type = settings->MediaTypeOverride();
    if (!override_type.IsNull() && !override_type.IsEmpty()) return override_type;
  }
  if (!media_type_.IsNull()) return media_type_;
  RefString type;
  MakeRefString(&type, kScreenMediaType);
  return type;
}

void FrameView::SetMediaType(const RefString& media_type) {
  media_type_ = media_type;
  MediaTypeChanged(*document_);
}

void FrameView::AdjustMediaTypeForPrinting(bool printing) {
  if (printing) {
    // The type to put back: the override when one is set, else the view's own.
    if (saved_media_type_.IsNull() || saved_media_type_.IsEmpty()) saved_media_type_ = MediaType();
    RefString print;
    MakeRefString(&print, kPrintMediaType);
    media_type_ = print;
    MediaTypeChanged(*document_);
  } else {
    if (!saved_media_type_.IsNull() && !saved_media_type_.IsEmpty()) {
      SetMediaType(saved_media_type_);
    }
    saved_media_type_ = RefString();
  }
  if (Element* root = document_->documentElement()) {
    root->MarkForStyleRecalc(kNodeSubtreeStyleChange, StyleChangeReason("media type changed"));
  }
}

}  // namespace engine
