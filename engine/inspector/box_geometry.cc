// Box-model quads.

#include "engine/inspector/box_geometry.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

using runtime_base::LayoutQuad;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

SubpixelLength BoxMarginWidth(const BoxLayoutNode& box) {
  return box.geometry().margins.left + box.geometry().margins.right;
}

SubpixelLength BoxMarginHeight(const BoxLayoutNode& box) {
  return box.geometry().margins.top + box.geometry().margins.bottom;
}

SubpixelRect ClientBoxRect(const BoxLayoutNode& box) {
  return SubpixelRect{{box.BorderLeft(), box.BorderTop()}, {box.ClientWidth(), box.ClientHeight()}};
}

namespace {

SubpixelRect MakeRect(SubpixelLength x, SubpixelLength y, SubpixelLength width,
                      SubpixelLength height) {
  return SubpixelRect{{x, y}, {width, height}};
}

// One coordinate as a whole pixel: halves away from zero, saturated, NaN as 0.
int32_t SnapCoordinate(float value) {
  if (isnan(value)) return 0;
  double rounded = round(static_cast<double>(value));
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// The rectangle in `box`'s own space, in document coordinates through the transforms above it.
LayoutQuad ToAbsoluteQuad(const BoxLayoutNode& box, const SubpixelRect& rect) {
  LayoutQuad quad = runtime_base::GeometryMappingState::ToDocument(box).MapQuad(rect);
  runtime_base::MapQuadThroughTransforms(box, &quad);
  return quad;
}

// An inline's edges from its style: border widths as drawn, paddings and margins resolved
// against its line block's content width (percentages), auto margins as 0.
struct InlineEdges {
  SubpixelLength border[4];
  SubpixelLength padding[4];
  SubpixelLength margin_left, margin_right;
};

InlineEdges InlineEdgesOf(const LayoutNode& layout) {
  InlineEdges edges;
  const runtime_base::ComputedStyle* style = layout.style();
  if (style == nullptr) return edges;
  SubpixelLength base;
  if (const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(layout)) {
    if (static_cast<const LayoutNode*>(block)->IsBox()) {
      base = static_cast<const BoxLayoutNode*>(block)->ContentWidth();
    }
  }
  for (int side = 0; side < 4; ++side) {
    edges.border[side] = SubpixelLength::FromFloat(style->box().edges.edges[side].UsedWidth());
    edges.padding[side] = runtime_base::LengthMinimumValue(style->box().paddings[side], base);
  }
  edges.margin_left =
      runtime_base::LengthMinimumValue(style->box().margins[runtime_base::kLeftSide], base);
  edges.margin_right =
      runtime_base::LengthMinimumValue(style->box().margins[runtime_base::kRightSide], base);
  return edges;
}

// The four rectangles of an inline, in document coordinates: its border box spans the parts
// its lines hold; top and bottom margins do not apply to inlines.
void InlineBoxRects(const LayoutNode& layout, SubpixelRect rects[4]) {
  SubpixelRect border;
  bool first = true;
  for (const SubpixelRect& part : AbsoluteRects(layout)) {
    if (first) {
      border = part;
      first = false;
    } else {
      border.Unite(part);
    }
  }
  InlineEdges e = InlineEdgesOf(layout);
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  SubpixelRect padding =
      MakeRect(border.x() + e.border[kLeftSide], border.y() + e.border[kTopSide],
               border.width() - e.border[kLeftSide] - e.border[kRightSide],
               border.height() - e.border[kTopSide] - e.border[kBottomSide]);
  SubpixelRect content =
      MakeRect(padding.x() + e.padding[kLeftSide], padding.y() + e.padding[kTopSide],
               padding.width() - e.padding[kLeftSide] - e.padding[kRightSide],
               padding.height() - e.padding[kTopSide] - e.padding[kBottomSide]);
  SubpixelRect margin = MakeRect(border.x() - e.margin_left, border.y(),
                                 border.width() + e.margin_left + e.margin_right, border.height());
  rects[0] = content;
  rects[1] = padding;
  rects[2] = border;
  rects[3] = margin;
}

FrameView* FrameViewOf(LayoutNode* layout) {
  Node* node = layout->GetNode();
  Document* document = node != nullptr ? node->document() : nullptr;
  if (document == nullptr && layout->Parent() != nullptr && layout->Parent()->GetNode()) {
    document = layout->Parent()->GetNode()->document();
  }
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  return document->frame()->view();
}

}  // namespace

void MapQuadToViewport(const FrameView& view, LayoutQuad* quad) {
  for (gfx2d::Point* point : {&quad->p1, &quad->p2, &quad->p3, &quad->p4}) {
    IntPoint mapped =
        view.ContentsToViewport(IntPoint{SnapCoordinate(point->x), SnapCoordinate(point->y)});
    point->x = static_cast<float>(mapped.x);
    point->y = static_cast<float>(mapped.y);
  }
}

std::vector<double> QuadToNumberArray(const LayoutQuad& quad) {
  return {quad.p1.x, quad.p1.y, quad.p2.x, quad.p2.y, quad.p3.x, quad.p3.y, quad.p4.x, quad.p4.y};
}

bool ComputeBoxQuads(Node* node, LayoutQuad* content, LayoutQuad* padding, LayoutQuad* border,
                     LayoutQuad* margin) {
  LayoutNode* layout = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout == nullptr) return false;
  FrameView* view = FrameViewOf(layout);
  if (view == nullptr) return false;
  if (layout->IsInlineBox() && !layout->IsBox()) {
    SubpixelRect rects[4];
    InlineBoxRects(*layout, rects);
    LayoutQuad* outs[4] = {content, padding, border, margin};
    for (int i = 0; i < 4; ++i) {
      LayoutQuad quad = LayoutQuad::FromRect(rects[i]);
      runtime_base::MapQuadThroughTransforms(*layout, &quad);
      MapQuadToViewport(*view, &quad);
      *outs[i] = quad;
    }
    return true;
  }
  if (!layout->IsBox()) return false;
  const BoxLayoutNode& box = *static_cast<const BoxLayoutNode*>(layout);
  SubpixelLength v = SubpixelLength::FromInt(box.VerticalScrollbarWidth());
  SubpixelLength h = SubpixelLength::FromInt(box.HorizontalScrollbarHeight());
  SubpixelRect client = ClientBoxRect(box);
  SubpixelRect content_rect =
      MakeRect(box.BorderLeft() + box.PaddingLeft(), box.BorderTop() + box.PaddingTop(),
               client.width() - box.PaddingLeft() - box.PaddingRight() + v,
               client.height() - box.PaddingTop() - box.PaddingBottom() + h);
  SubpixelRect padding_rect =
      MakeRect(client.x(), client.y(), client.width() + v, client.height() + h);
  SubpixelLength width = box.FrameRect().width();
  SubpixelLength height = box.FrameRect().height();
  SubpixelRect border_rect = MakeRect(SubpixelLength(), SubpixelLength(), width, height);
  SubpixelRect margin_rect = MakeRect(SubpixelLength() - box.geometry().margins.left,
                                      SubpixelLength() - box.geometry().margins.top,
                                      width + BoxMarginWidth(box), height + BoxMarginHeight(box));
  LayoutQuad quads[4] = {ToAbsoluteQuad(box, content_rect), ToAbsoluteQuad(box, padding_rect),
                         ToAbsoluteQuad(box, border_rect), ToAbsoluteQuad(box, margin_rect)};
  for (LayoutQuad& quad : quads) MapQuadToViewport(*view, &quad);
  *content = quads[0];
  *padding = quads[1];
  *border = quads[2];
  *margin = quads[3];
  return true;
}

bool BuildBoxGeometry(Node* node, std::unique_ptr<NodeTreeBoxModelRecord>* out) {
  LayoutQuad content, padding, border, margin;
  if (!ComputeBoxQuads(node, &content, &padding, &border, &margin)) return false;
  auto record = std::make_unique<NodeTreeBoxModelRecord>();
  record->content = std::make_unique<std::vector<double>>(QuadToNumberArray(content));
  record->padding = std::make_unique<std::vector<double>>(QuadToNumberArray(padding));
  record->border = std::make_unique<std::vector<double>>(QuadToNumberArray(border));
  record->margin = std::make_unique<std::vector<double>>(QuadToNumberArray(margin));
  if (node->IsHtmlElement()) {
    // The offset sizes, zoom-adjusted and pixel-snapped as scripts read them.
    record->width = static_cast<HtmlElement*>(node)->OffsetWidth();
    record->height = static_cast<HtmlElement*>(node)->OffsetHeight();
  } else if (node->GetLayoutNode()->IsBox()) {
    const BoxLayoutNode& box = *static_cast<const BoxLayoutNode*>(node->GetLayoutNode());
    record->width = box.FrameRect().width().Round();
    record->height = box.FrameRect().height().Round();
  } else {
    // An inline of another kind: the extent of its border quad.
    const std::vector<double>& b = *record->border;
    record->width = static_cast<int32_t>(std::max({b[0], b[2], b[4], b[6]}) -
                                         std::min({b[0], b[2], b[4], b[6]}));
    record->height = static_cast<int32_t>(std::max({b[1], b[3], b[5], b[7]}) -
                                          std::min({b[1], b[3], b[5], b[7]}));
  }
  *out = std::move(record);
  return true;
}

}  // namespace engine
