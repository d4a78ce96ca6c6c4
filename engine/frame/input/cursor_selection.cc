// FrameEventHandler: choosing the cursor shown over the frame from what lies under the mouse, and
// the cursor timer that chooses it again after a layout moved things under a still mouse.

#include <cmath>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/box_resizing.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Custom cursors larger than this (in either direction, at their scale) are not shown.
constexpr int32_t kMaximumCustomCursorSide = 128;
// Images drawn for a scale below this are not used as cursors (their size would be meaningless).
constexpr float kMinimumCustomCursorScale = 0.01f;

// The middle-button autoscroll states of the page's autoscroll controller.
constexpr int32_t kMiddleAutoscrollStarting = 3;
constexpr int32_t kMiddleAutoscrollRunning = 4;

bool MiddleAutoscrollRuns(const InProcessFrame& frame) {
  const int32_t state = frame.page()->autoscroll_controller().state();
  return state == kMiddleAutoscrollStarting || state == kMiddleAutoscrollRunning;
}

// The first custom image of `style`'s cursor that can be shown, as a choice; not set when none.
CursorChoice CustomCursorOf(const ComputedStyle& style) {
  const auto& images = style.inherited_extra().cursor_images;
  if (!images) return CursorChoice::NoChange();
  for (const runtime_base::CursorImageEntry& entry : images->entries) {
    if (entry.image == nullptr) continue;
    const StyleImage* image = ComputedImageOfSlot(entry.image)->AsStyleImage();
    // Note: only fetched images have content, so the cast below is safe once it is there.
    if (image == nullptr || image->Content() == nullptr) continue;
    const float scale = static_cast<const FetchedStyleImage*>(image)->scale_factor();
    const StyleImageContent* content = image->Content();
    if (content->LoadingState() != StyleImageContent::kLoaded) continue;
    if (!(scale >= kMinimumCustomCursorScale)) continue;
    const gfx2d::ISize size = content->ImageSize();
    const double width = size.width * (1.0 / scale);
    const double height = size.height * (1.0 / scale);
    if (width > kMaximumCustomCursorSide || height > kMaximumCustomCursorSide) continue;
    CursorChoice choice = CursorChoice::Of(PlatformCursor::kCustom);
    choice.image = image;
    choice.hot_spot_specified = entry.has_hot_spot;
    choice.hot_spot_x = static_cast<int32_t>(std::lround(entry.hot_spot_x * double{scale}));
    choice.hot_spot_y = static_cast<int32_t>(std::lround(entry.hot_spot_y * double{scale}));
    choice.scale = scale;
    return choice;
  }
  return CursorChoice::NoChange();
}

// A node can start a selection unless it lies in a link that is not editable.
bool CanStartSelection(Node* node) {
  for (Node* n = node; n != nullptr; n = FlatTreeParent(n)) {
    if (auto* anchor = dynamic_cast<AnchorElement*>(n)) return anchor->CanStartSelection();
  }
  return true;
}

// The link the result lies in: the one the hit test found, else the nearest link at or around the
// node hit.
Element* UrlElementOf(const HitTestResult& result) {
  if (result.url_element() != nullptr) return result.url_element();
  for (Node* n = result.inner_node(); n != nullptr; n = FlatTreeParent(n)) {
    if (n->IsElementNode() && n->HasFlag(kNodeIsLink)) return static_cast<Element*>(n);
  }
  return nullptr;
}

// The result's point in whole pixels of the frame's contents (each coordinate rounded).
IntPoint RoundedLocation(const HitTestResult& result) {
  auto round = [](SubpixelLength v) {
    const int32_t raw = v.Raw();
    return raw >= std::numeric_limits<int32_t>::max() - 32 ? raw >> 6 : (raw + 32) >> 6;
  };
  return IntPoint{round(result.location().point.x()), round(result.location().point.y())};
}

}  // namespace

CursorChoice FrameEventHandler::ChooseCursor(const HitTestResult& result) {
  if (scroll_.in_resize_mode()) return CursorChoice::NoChange();
  if (frame_->page() == nullptr || MiddleAutoscrollRuns(*frame_)) return CursorChoice::NoChange();

  Node* node = result.inner_possibly_pseudo_node();
  if (node == nullptr) return ChooseAutoCursor(result, nullptr, PlatformCursor::kIBeam);

  // Note: no layout object decides its own cursor yet (frames and plug-ins will); every one
  // leaves it to its style.
  LayoutNode* layout = node->GetLayoutNode();
  const ComputedStyle* style = layout != nullptr ? layout->style() : nullptr;
  if (style == nullptr) return ChooseAutoCursor(result, node, PlatformCursor::kIBeam);

  CursorChoice custom = CustomCursorOf(*style);
  if (custom.set) return custom;

  const uint32_t keyword = ReadKeywordField(*KeywordFieldFor(kPropertyCursor), *style);
  if (keyword != 0) return CursorChoice::Of(PlatformCursorOfKeyword(keyword));
  return ChooseAutoCursor(
      result, node,
      style->IsHorizontalWritingMode() ? PlatformCursor::kIBeam : PlatformCursor::kVerticalIBeam);
}

CursorChoice FrameEventHandler::ChooseAutoCursor(const HitTestResult& result, Node* node,
                                                 PlatformCursor i_beam) {
  if (result.scrollbar() != nullptr) return CursorChoice::Of(PlatformCursor::kArrow);
  const bool over_link = !selection_may_start_ && UrlElementOf(result) != nullptr;
  if (WantsHandCursor(node, over_link)) return CursorChoice::Of(PlatformCursor::kHand);

  // A selection being dragged keeps the I-beam wherever the mouse goes.
  const uint32_t flags = mouse_.flags();
  const bool selecting =
      (flags & kMousePressed) != 0 && selection_may_start_ && (flags & kMouseMayStartDrag) == 0 &&
      FrameSelectionSource::Current().SelectionOf(*frame_).kind != FrameSelectionKind::kNone &&
      capture_node_ == nullptr;
  if (selecting || WantsTextCursor(node, result)) return CursorChoice::Of(i_beam);
  return CursorChoice::Of(PlatformCursor::kArrow);
}

bool FrameEventHandler::WantsHandCursor(Node* node, bool over_link) const {
  if (node == nullptr) return false;
  if (!over_link) {
    auto* input = dynamic_cast<InputElement*>(node);
    if (input == nullptr || input->type_keyword() != InternedString("image")) return false;
  }
  return !node->IsEditableByStyle();
}

bool FrameEventHandler::WantsTextCursor(Node* node, const HitTestResult& result) const {
  if (node == nullptr) return false;
  LayoutNode* layout = node->GetLayoutNode();
  if (layout != nullptr) {
    // Over a resize corner the arrow shows what a press would do.
    const BoxLayoutNode* layer = layout->EnclosingLayer();
    if (layer != nullptr && IsInMouseResizeControl(*layer, RoundedLocation(result))) return false;
  }
  if (node->IsEditableByStyle()) return true;
  // Over a line's text the hit test names the text node; text that can start a selection shows
  // the I-beam.
  return layout != nullptr && layout->IsTextNode() && CanStartSelection(node);
}

void FrameEventHandler::OnCursorTimer() {
  FrameView* view = frame_->view();
  if (view == nullptr || frame_->page() == nullptr) return;
  if ((mouse_.flags() & kMouseNoKnownPosition) != 0) return;
  // FIXME: a page that is not active (its window in the background) keeps its cursor once the
  // focus controller tells pages apart.
  Document* document = frame_->document();
  if (document == nullptr || document->layout_view() == nullptr) return;

  document->RunStyleAndLayoutUpdate();
  const SubpixelPair point =
      ContentPointOfRootFramePosition(*frame_, static_cast<float>(mouse_.last_known_x()),
                                      static_cast<float>(mouse_.last_known_y()));
  HitTestResult result =
      HitTestFrameAtContentPoint(*frame_, point, kHitTestReadOnly | kHitTestAllowChildFrameContent);
  Node* inner = result.inner_node();
  if (inner == nullptr || inner->document() == nullptr) return;
  InProcessFrame* hit_frame = inner->document()->frame();
  if (hit_frame == nullptr) return;
  CursorChoice choice = hit_frame->event_handler().ChooseCursor(result);
  if (choice.set) view->SetCursor(choice);
}

}  // namespace engine
