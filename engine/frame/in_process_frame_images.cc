// InProcessFrame's drag images, its point queries and the removal of markers under words.

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/frame_images.h"
#include "engine/frame/frame_marker_hooks.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/scrolling/viewport_layer.h"
#include "engine/layout/hit_test_point.h"
#include "engine/layout/layout_geometry.h"

namespace engine {
namespace {

// The limit of a bitmap's rows and of the whole bitmap, in bytes.
constexpr int64_t kRasterByteLimit = int64_t{1} << 31;

bool IsDrawableSurfaceType(gfx2d::ColorType color_type, gfx2d::AlphaType alpha_type) {
  return color_type == gfx2d::kN32ColorType &&
         (alpha_type == gfx2d::AlphaType::kPremul || alpha_type == gfx2d::AlphaType::kOpaque);
}

// The device pixels of one document pixel of `frame`: its device scale factor times the page
// scale; 0 when either is unusable, which makes every image empty.
float DeviceScaleOf(const InProcessFrame& frame) {
  float scale = frame.PageDeviceScaleFactor();
  if (Page* page = frame.page()) scale *= page->scaled_viewport().scale();
  return isfinite(scale) && scale > 0 ? scale : 0;
}

// Brings the lifecycle of `frame`'s local root up to pre-paint, so the layout read is clean;
// false when the local root has no view.
bool UpdateLocalRootToPrePaint(InProcessFrame& frame) {
  InProcessFrame* root = frame.LocalRoot();
  FrameView* view = root != nullptr ? root->view() : nullptr;
  if (view == nullptr) return false;
  view->UpdateLifecycleToState(kLifecyclePrePaintClean);
  return true;
}

// The nodes of the chain ending at `node`, root first (the roots themselves change nothing).
std::vector<const PaintStateNode*> ChainFromRoot(const PaintStateNode* node) {
  std::vector<const PaintStateNode*> chain;
  for (; node != nullptr && node->parent() != nullptr; node = node->parent().get()) {
    chain.push_back(node);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Applies `state` to `canvas`: translations, then clips, then one layer for the opacities.
void ApplyPaintState(const PaintStateNodes& state, gfx2d::Canvas* canvas) {
  for (const PaintStateNode* node : ChainFromRoot(state.transform.get())) {
    canvas->Translate(node->offset().x, node->offset().y);
  }
  for (const PaintStateNode* node : ChainFromRoot(state.clip.get())) {
    const FloatRect& r = node->clip_rect();
    canvas->ClipRect(gfx2d::Rect::MakeXYWH(r.x, r.y, r.width, r.height));
  }
  float opacity = 1;
  for (const PaintStateNode* node : ChainFromRoot(state.effect.get())) opacity *= node->opacity();
  if (opacity < 1) {
    const float clamped = std::clamp(isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f);
    canvas->SaveLayerAlpha(nullptr, static_cast<uint32_t>(lroundf(clamped * 255)));
  }
}

}  // namespace

base::RefPtr<PaintStateNode> PaintStateNode::Root(Kind kind) {
  static base::RefPtr<PaintStateNode>* const roots = [] {
    auto* made = new base::RefPtr<PaintStateNode>[3];
    for (int32_t i = 0; i < 3; ++i) {
      made[i] = base::MakeRefCounted<PaintStateNode>(static_cast<Kind>(i), nullptr);
    }
    return made;
  }();
  return roots[static_cast<int32_t>(kind)];
}

base::RefPtr<PaintStateNode> PaintStateNode::Translation(base::RefPtr<PaintStateNode> parent,
                                                         FloatPoint offset) {
  auto node = base::MakeRefCounted<PaintStateNode>(Kind::kTransform, std::move(parent));
  node->offset_ = offset;
  return node;
}

base::RefPtr<PaintStateNode> PaintStateNode::Clip(base::RefPtr<PaintStateNode> parent,
                                                  FloatRect rect) {
  auto node = base::MakeRefCounted<PaintStateNode>(Kind::kClip, std::move(parent));
  node->clip_rect_ = rect;
  return node;
}

base::RefPtr<PaintStateNode> PaintStateNode::Effect(base::RefPtr<PaintStateNode> parent,
                                                    float opacity) {
  auto node = base::MakeRefCounted<PaintStateNode>(Kind::kEffect, std::move(parent));
  node->opacity_ = opacity;
  return node;
}

PaintStateNodes PaintStateNodes::Root() {
  return {PaintStateNode::Root(PaintStateNode::Kind::kTransform),
          PaintStateNode::Root(PaintStateNode::Kind::kClip),
          PaintStateNode::Root(PaintStateNode::Kind::kEffect)};
}

base::RefPtr<gfx2d::RasterSurface> CreateRasterSurface(int32_t width, int32_t height,
                                                       gfx2d::ColorType color_type,
                                                       gfx2d::AlphaType alpha_type) {
  if (width <= 0 || height <= 0) return nullptr;
  if (!IsDrawableSurfaceType(color_type, alpha_type)) return nullptr;
  // Both products are computed in 64 bits from 31-bit factors, so neither overflows.
  const int64_t row_bytes = int64_t{width} * gfx2d::BytesPerPixel(color_type);
  if (row_bytes >= kRasterByteLimit) return nullptr;
  if (int64_t{height} * row_bytes >= kRasterByteLimit) return nullptr;
  return gfx2d::RasterSurface::Make({width, height, color_type, alpha_type});
}

std::unique_ptr<DragImage> PaintRecordToImage(const InProcessFrame& frame, const FloatRect& bounds,
                                              float opacity, int32_t orientation,
                                              const gfx2d::DisplayList& record,
                                              const PaintStateNodes& state) {
  const float scale = DeviceScaleOf(frame);
  const int32_t width = ClampFloatToInt(bounds.width * scale);
  const int32_t height = ClampFloatToInt(bounds.height * scale);
  base::RefPtr<gfx2d::RasterSurface> surface =
      CreateRasterSurface(width, height, gfx2d::kN32ColorType, gfx2d::AlphaType::kPremul);
  if (surface == nullptr) return nullptr;

  gfx2d::Canvas* canvas = surface->canvas();
  canvas->Scale(scale, scale);
  canvas->Translate(-bounds.x, -bounds.y);
  ApplyPaintState(state, canvas);
  record.Play(canvas, nullptr);

  auto image = std::make_unique<DragImage>();
  image->image = gfx2d::Image::MakeFromBitmap(surface->bitmap());
  if (image->image == nullptr) return nullptr;
  image->orientation = orientation;
  image->opacity = opacity;
  return image;
}

std::unique_ptr<DragImage> InProcessFrame::NodeImage(Node& node) {
  if (!UpdateLocalRootToPrePaint(*this) || view() == nullptr) return nullptr;
  // A node without a box (one in a display-none subtree among them) shows nothing.
  LayoutNode* layout_node = node.GetLayoutNode();
  if (layout_node == nullptr) return nullptr;
  gfx2d::IntRect box;
  if (!AbsoluteBoundingBoxRect(*layout_node, &box)) return nullptr;
  // Note: the document paints as one layer, so the node's image is that paint cut to its
  // bounding box, with whatever overlaps it there, as a layer's paint would be.
  // FIXME: the image-orientation property is not resolved yet; images keep their orientation.
  base::RefPtr<gfx2d::DisplayList> record = PaintViewDocumentUnscrolled(*view());
  const FloatRect bounds{static_cast<float>(box.x), static_cast<float>(box.y),
                         static_cast<float>(box.width), static_cast<float>(box.height)};
  // The document paints as one layer, in the root state.
  return PaintRecordToImage(*this, bounds, 1, 0, *record, PaintStateNodes::Root());
}

std::unique_ptr<DragImage> InProcessFrame::SelectionImage(float opacity) {
  const FrameSelectionState selection = FrameSelectionSource::Current().SelectionOf(*this);
  // A caret has nothing to show.
  if (selection.kind != FrameSelectionKind::kRange) return nullptr;
  if (!UpdateLocalRootToPrePaint(*this) || view() == nullptr) return nullptr;
  base::RefPtr<gfx2d::DisplayList> record = PaintViewDocumentUnscrolled(*view());
  return PaintRecordToImage(*this, selection.bounds, opacity, 0, *record, PaintStateNodes::Root());
}

Document* InProcessFrame::DocumentAtPoint(IntPoint point) {
  FrameView* frame_view = view();
  Document* frame_document = document();
  if (frame_view == nullptr || frame_document == nullptr ||
      frame_document->layout_view() == nullptr) {
    return nullptr;
  }
  // The scroll offset is added in 64 bits and the sum saturated, so no point overflows.
  const IntPoint scroll = frame_view->FlooredScrollOffset();
  auto saturate = [](int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  const SubpixelPair content{LayoutOfPixel(saturate(int64_t{point.x} + scroll.x)),
                             LayoutOfPixel(saturate(int64_t{point.y} + scroll.y))};
  if (input() == nullptr) return nullptr;
  HitTestResult result = input()->HitTestAtContentPoint(content, kHitTestReadOnly | kHitTestActive);
  Node* inner = result.inner_node();
  return inner != nullptr ? inner->document() : nullptr;
}

Range* InProcessFrame::SelectionAsRange() {
  return selection_ != nullptr ? selection_->SelectionAsRange() : nullptr;
}

namespace {

void AppendLayerText(const ViewportLayer& layer, int32_t depth, std::string* text) {
  if (depth > 64) return;  // a chain this deep is not a layer tree to print
  text->append(static_cast<size_t>(depth) * 2, ' ');
  *text += layer.debug_name() + " at (" + std::to_string(layer.position().x) + ", " +
           std::to_string(layer.position().y) + ") size " + std::to_string(layer.bounds().width) +
           "x" + std::to_string(layer.bounds().height);
  if (layer.scrollable()) *text += ", scrolls";
  if (layer.masks_to_bounds()) *text += ", clips";
  if (layer.draws_content()) *text += ", draws";
  *text += "\n";
  for (const ViewportLayer* child : layer.children()) AppendLayerText(*child, depth + 1, text);
}

}  // namespace

std::string InProcessFrame::LayersAsText(int32_t flags) const {
  std::string text;
  Page* frame_page = page();
  if (frame_page != nullptr) {
    if (const ViewportLayer* root =
            frame_page->scaled_viewport().layer(ViewportLayerKind::kRootContainer)) {
      AppendLayerText(*root, 0, &text);
    }
  }
  if ((flags & kLayersTextWithInvalidations) != 0 && view() != nullptr &&
      view()->tracks_invalidations()) {
    text += kTrackedInvalidationsHeading;
    text += "\n" + view()->TrackedInvalidationsAsText();
  }
  return text;
}

void InProcessFrame::RemoveSpellingMarkers(const std::vector<RefString>& words) {
  Document* frame_document = document();
  if (frame_document == nullptr || words.empty()) return;
  RemoveMarkersUnderWords(*frame_document, words);
}

Range* InProcessFrame::RangeForPoint(IntPoint point) {
  Document* frame_document = document();
  if (frame_document == nullptr || frame_document->layout_view() == nullptr) return nullptr;
  Range* caret = frame_document->CaretRangeFromPoint(point.x, point.y);
  if (caret == nullptr) return nullptr;
  Node* container = caret->start().container();
  int32_t offset = caret->start().Offset();
  if (container == nullptr || offset < 0) return nullptr;
  // A place between children stands at the edge of the text beside it: the start of the text
  // after it, else the end of the text before it.
  if (!container->IsTextNode()) {
    Node* after = container->ChildAt(static_cast<uint32_t>(offset));
    Node* before = offset > 0 ? container->ChildAt(static_cast<uint32_t>(offset - 1)) : nullptr;
    if (after != nullptr && after->IsTextNode()) {
      container = after;
      offset = 0;
    } else if (before != nullptr && before->IsTextNode()) {
      container = before;
      offset = static_cast<int32_t>(static_cast<CharacterData*>(before)->length());
    } else {
      return nullptr;
    }
  }
  const uint32_t length = static_cast<CharacterData*>(container)->length();
  const uint32_t at = static_cast<uint32_t>(offset);
  uint32_t start = 0;
  if (at < length) {
    start = at;
  } else if (at > 0 && at <= length) {
    start = at - 1;
  } else {
    return nullptr;
  }
  Range* range = Range::Create(frame_document);
  range->SetStart(container, start);
  range->SetEnd(container, start + 1);
  const std::vector<FloatRect> boxes = range->GetClientRects();
  if (boxes.empty()) return nullptr;
  const FloatRect& box = boxes.front();
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) return nullptr;
  return range;
}

}  // namespace engine
