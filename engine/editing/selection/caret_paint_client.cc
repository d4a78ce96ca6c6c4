#include "engine/editing/selection/caret_paint_client.h"

#include "base/check/check.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/positions/position.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;
using runtime_base::SubpixelRect;

namespace {

bool IsTableElement(const Node* node) {
  static const InternedString* const kTable = new InternedString("table");
  return node->IsElementNode() && static_cast<const Element*>(node)->HasHtmlTagName(*kTable);
}

// Whether a painter is repainted whole already, so rectangles inside it need no invalidation of
// their own.
bool IsFullyRepainted(const LayoutNode* painter) {
  const uint32_t reason = painter->full_paint_invalidation_reason();
  return reason >= static_cast<uint32_t>(kPaintInvalidationReasonFull) &&
         reason != static_cast<uint32_t>(kPaintInvalidationReasonKept);
}

void FlagTarget(CaretInvalidationContext& context) {
  context.target_flags |= 0x8000;
  if (context.target_reason != kPaintInvalidationReasonKept) {
    context.target_reason = kPaintInvalidationReasonFull;
  }
}

}  // namespace

SubpixelRect FlipRectForWritingMode(const LayoutNode& box, SubpixelRect rect) {
  const runtime_base::ComputedStyle* style = box.style();
  if (style == nullptr || style->GetWritingMode() != runtime_base::kVerticalRightToLeftWritingMode ||
      !box.IsBox()) {
    return rect;
  }
  const SubpixelLength width = static_cast<const BoxLayoutNode&>(box).FrameRect().width();
  rect.location.first = width - (rect.x() + rect.width());
  return rect;
}

const LayoutNode* CaretPainterBlock(const Node* node) {
  if (node == nullptr) return nullptr;
  const LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr) return nullptr;
  const bool renders_inside = !(IsTableElement(node) || IsAtomicNode(node));
  const LayoutNode* painter = nullptr;
  if (layout->IsBlockContainer() && renders_inside) {
    painter = layout;
  } else {
    // Its containing block: the nearest block container above it.
    for (const LayoutNode* up = layout->Parent(); up != nullptr; up = up->Parent()) {
      if (up->IsBlockContainer()) {
        painter = up;
        break;
      }
    }
  }
  KILN_CHECK(node->GetLayoutNode() == layout, "finding the caret's painter changed the layout");
  return painter;
}

SubpixelRect CaretRectToPainterSpace(const LayoutNode* object, const LayoutNode* ancestor,
                                     SubpixelRect rect) {
  if (object == nullptr || ancestor == nullptr) return SubpixelRect();
  // Note: containers here are layout parents; their offsets are read as the difference of the
  // two nodes' document origins, which adds up the offsets along the way.
  const LayoutNode* at = object;
  while (at != ancestor) {
    at = at->Parent();
    if (at == nullptr) return SubpixelRect();
  }
  const SubpixelPair from =
      runtime_base::GeometryMappingState::ToDocument(*object).MapPoint(SubpixelPair());
  const SubpixelPair to =
      runtime_base::GeometryMappingState::ToDocument(*ancestor).MapPoint(SubpixelPair());
  rect.location.SaturatingAdd(from.x() - to.x(), from.y() - to.y());
  return rect;
}

SubpixelRect CaretRectInBlock(const DisplayPosition& position) {
  if (position.IsNull()) return SubpixelRect();
  const LayoutNode* layout_node = nullptr;
  SubpixelRect rect = CaretRectInLayoutNode(position.ToPositionWithAffinity(), &layout_node);
  const LayoutNode* painter = CaretPainterBlock(position.position().AnchorNode());
  if (painter == nullptr || layout_node == nullptr) return SubpixelRect();
  rect = FlipRectForWritingMode(*painter, rect);
  // A rectangle that came from its block's lines is in the lines' coordinates: a scrolled
  // block's lines move by the scroll offset.
  rect.location = rect.location - layout_node->ContentsScrollOffset();
  return CaretRectToPainterSpace(layout_node, painter, rect);
}

uint32_t CaretColorOf(const Node* node) {
  if (node == nullptr || node->GetLayoutNode() == nullptr) return 0;
  const runtime_base::ComputedStyle* style = node->GetLayoutNode()->style();
  if (style == nullptr) return 0;
  const runtime_base::InheritedExtraData& data = style->inherited_extra();
  // Bits 3 and 4: caret-color is auto or the current colour, which take the text colour.
  // FIXME: inside a visited link the visited variant's red, green and blue apply once styles
  // record the link state the caret reads.
  if ((data.bits_a & (3u << 3)) != 0) return style->font().color;
  return data.caret_color;
}

bool CaretPaintClient::IsCurrent(const LayoutNode* painter, const Node* node) {
  return painter != nullptr && node != nullptr && node->GetLayoutNode() == painter;
}

void CaretPaintClient::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(painter_node_);
  tracer->TraceMember(previous_painter_node_);
}

void CaretPaintClient::Update(const DisplayPosition& position) {
  // A painter whose layout went since the last update is forgotten.
  if (painter_ != nullptr && !PainterIsCurrent()) {
    painter_ = nullptr;
    painter_node_ = nullptr;
    visual_rect_ = SubpixelRect();
  }
  if (previous_painter_ != nullptr && !IsCurrent(previous_painter_, previous_painter_node_)) {
    previous_painter_ = nullptr;
    previous_painter_node_ = nullptr;
  }
  // 1. The painter shown last stays to be invalidated.
  if (previous_painter_ == nullptr) {
    previous_painter_ = painter_;
    previous_painter_node_ = painter_node_;
    previous_visual_rect_ = visual_rect_;
  }
  // 2. A new painter takes the caret.
  Node* node = position.IsNull() ? nullptr : position.position().AnchorNode();
  const LayoutNode* new_painter = CaretPainterBlock(node);
  if (new_painter != painter_) {
    if (painter_ != nullptr) const_cast<LayoutNode*>(painter_)->MarkForPaintCheck();
    painter_ = new_painter;
    painter_node_ = new_painter != nullptr ? new_painter->GetNode() : nullptr;
    visual_rect_ = SubpixelRect();
    if (new_painter == nullptr) {
      caret_color_ = 0;
      local_caret_rect_ = SubpixelRect();
      return;
    }
    needs_invalidation_ = 1;
    if (new_painter == previous_painter_) visual_rect_ = previous_visual_rect_;
  }
  // 3.
  if (painter_ == nullptr) {
    caret_color_ = 0;
    local_caret_rect_ = SubpixelRect();
    return;
  }
  // 4. The colour.
  const uint32_t color = CaretColorOf(node);
  if (color != caret_color_) {
    caret_color_ = color;
    needs_invalidation_ = 1;
  }
  // 5. The rectangle.
  const SubpixelRect rect = CaretRectInBlock(position);
  if (!(rect == local_caret_rect_)) {
    local_caret_rect_ = rect;
    needs_invalidation_ = 1;
  }
  // 6.
  if (needs_invalidation_ != 0) const_cast<LayoutNode*>(painter_)->MarkForPaintCheck();
}

bool CaretPaintClient::NeedsVisualRectUpdate(const CaretInvalidationContext& context,
                                             const LayoutNode* painter) const {
  if (!context.switch_a && !context.switch_b) return true;
  // Note: the painter's own paint flags are its paint marks here: a painter marked for a check
  // counts as one whose visual rects are out of date.
  const bool painter_flag = painter != nullptr && painter->may_need_paint_invalidation();
  return painter_flag || (context.flags & 2) != 0;
}

void CaretPaintClient::InvalidateRect(CaretInvalidationContext& context,
                                      const SubpixelRect& rect) const {
  if (rect.IsEmpty() || (context.flags & 0x40) != 0) return;
  context.invalidated.emplace_back(rect, kCaretPaintInvalidationReason);
}

void CaretPaintClient::RepaintNewBlock(CaretInvalidationContext& context) {
  if (!PainterIsCurrent()) return;
  // 1-2. The caret's rectangle in the invalidation container, unless it may be reused.
  SubpixelRect new_visual_rect;
  const bool reuse = (context.switch_a || context.switch_b) &&
                     !painter_->may_need_paint_invalidation() &&
                     (context.flags & 2) == 0;
  if (reuse) {
    new_visual_rect = visual_rect_;
  } else if (local_caret_rect_.width() > SubpixelLength() &&
             local_caret_rect_.height() > SubpixelLength()) {
    new_visual_rect = local_caret_rect_;
    new_visual_rect.location.SaturatingAdd(context.painter_offset.x(),
                                           context.painter_offset.y());
  }
  // 3.
  if (previous_painter_ == painter_) {
    previous_painter_ = nullptr;
    previous_painter_node_ = nullptr;
  }
  // 4. Nothing moved.
  if (needs_invalidation_ == 0 && new_visual_rect == visual_rect_) {
    if (IsFullyRepainted(painter_) ||
        (!context.switch_b && !context.switch_c && (context.flags & 1) != 0)) {
      ++context.display_item_invalidations;
    }
    return;
  }
  // 5. The old and the new rectangle, unless the painter repaints whole.
  needs_invalidation_ = 0;
  if (!IsFullyRepainted(painter_) && !(new_visual_rect == visual_rect_)) {
    InvalidateRect(context, visual_rect_);
    InvalidateRect(context, new_visual_rect);
  }
  // 6.
  FlagTarget(context);
  ++context.display_item_invalidations;
  visual_rect_ = new_visual_rect;
}

void CaretPaintClient::RepaintOldBlock(CaretInvalidationContext& context) {
  if (!IsCurrent(previous_painter_, previous_painter_node_)) {
    previous_painter_ = nullptr;
    previous_painter_node_ = nullptr;
    return;
  }
  if (!IsFullyRepainted(previous_painter_)) InvalidateRect(context, previous_visual_rect_);
  FlagTarget(context);
  if (paint_invalidation_reason_ != kPaintInvalidationReasonKept) {
    paint_invalidation_reason_ = kCaretPaintInvalidationReason;
  }
  if (context.tracking != nullptr) {
    context.tracking->emplace_back(DebugName(), kCaretPaintInvalidationReason);
  }
  previous_painter_ = nullptr;
  previous_painter_node_ = nullptr;
}

void CaretPaintClient::PaintCaret(gfx2d::Canvas* canvas, SubpixelPair paint_offset) const {
  if (!PainterIsCurrent() || canvas == nullptr) return;
  SubpixelRect rect = local_caret_rect_;
  rect.location.SaturatingAdd(paint_offset.x(), paint_offset.y());
  // Whole pixels: the corner to the nearest pixel (halves up), the size against it.
  const int32_t x = rect.x().Round();
  const int32_t y = rect.y().Round();
  const int32_t width = runtime_base::SnapSizeToPixel(rect.width(), rect.x());
  const int32_t height = runtime_base::SnapSizeToPixel(rect.height(), rect.y());
  if (width <= 0 || height <= 0) return;
  canvas->DrawRect(gfx2d::Rect::MakeXYWH(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(width), static_cast<float>(height)),
                   gfx2d::Paint(caret_color_));
}

}  // namespace engine
