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
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/float_shape_record.h"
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

// A point in `box`'s own space, in document coordinates through the transforms above it.
gfx2d::Point ToAbsolutePoint(const BoxLayoutNode& box, gfx2d::Point point) {
  const runtime_base::SubpixelPoint origin =
      runtime_base::GeometryMappingState::ToDocument(box).offset();
  const gfx2d::Point mapped{point.x + origin.x().ToFloat(), point.y + origin.y().ToFloat()};
  LayoutQuad quad{mapped, mapped, mapped, mapped};
  runtime_base::MapQuadThroughTransforms(box, &quad);
  return quad.p1;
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
  // The float-wrapping shape, when the box has one: optional, it never fails the record.
  ShapeOutsidePaths paths;
  LayoutQuad bounds;
  if (const FloatShapeRecord* shape = FindShapeOutsideGeometry(node, &paths, &bounds)) {
    const BoxLayoutNode& box = *static_cast<const BoxLayoutNode*>(node->GetLayoutNode());
    const FrameView& view = *FrameViewOf(node->GetLayoutNode());
    ProtocolErrorCollector errors;
    auto outside = std::make_unique<ShapeOutsideRecord>();
    outside->bounds = std::make_unique<std::vector<double>>(QuadToNumberArray(bounds));
    std::unique_ptr<ProtocolArray> margin_array =
        PathToNumberArray(view, box, *shape, paths.margin_shape, 1.0f);
    std::unique_ptr<ProtocolArray> shape_array =
        PathToNumberArray(view, box, *shape, paths.shape, 1.0f);
    outside->shape = ProtocolArrayToValueList(shape_array.get(), &errors);
    outside->margin_shape = ProtocolArrayToValueList(margin_array.get(), &errors);
    if (outside->shape != nullptr && outside->margin_shape != nullptr) {
      record->shape_outside = std::move(outside);
    }
  }
  *out = std::move(record);
  return true;
}

const FloatShapeRecord* FindShapeOutsideGeometry(Node* node, ShapeOutsidePaths* paths,
                                                 LayoutQuad* bounds) {
  LayoutNode* layout = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout == nullptr || !layout->IsBox()) return nullptr;
  const BoxLayoutNode& box = *static_cast<const BoxLayoutNode*>(layout);
  if (!FloatShapeRecord::UsesShape(box)) return nullptr;
  const FloatShapeRecord* record = FloatShapeRecord::ForBox(box);
  FrameView* view = FrameViewOf(layout);
  if (record == nullptr || view == nullptr) return nullptr;
  record->BuildDisplayPaths(&paths->shape, &paths->margin_shape);
  const gfx2d::Rect box_bounds = record->PhysicalBoundingBox();
  const gfx2d::Point corners[4] = {{box_bounds.left, box_bounds.top},
                                   {box_bounds.right, box_bounds.top},
                                   {box_bounds.right, box_bounds.bottom},
                                   {box_bounds.left, box_bounds.bottom}};
  // The bounds' corners go to the document as one quad, so transforms turn it as a whole.
  const runtime_base::SubpixelPoint origin =
      runtime_base::GeometryMappingState::ToDocument(box).offset();
  LayoutQuad quad;
  gfx2d::Point* points[4] = {&quad.p1, &quad.p2, &quad.p3, &quad.p4};
  for (int i = 0; i < 4; ++i) {
    *points[i] = {corners[i].x + origin.x().ToFloat(), corners[i].y + origin.y().ToFloat()};
  }
  runtime_base::MapQuadThroughTransforms(box, &quad);
  MapQuadToViewport(*view, &quad);
  *bounds = quad;
  return record;
}

std::unique_ptr<ProtocolArray> PathToNumberArray(const FrameView& view, const BoxLayoutNode& box,
                                                 const FloatShapeRecord& record,
                                                 const gfx2d::Path& path, float scale) {
  gfx2d::Path scaled = path;
  scaled.Transform(gfx2d::Matrix::MakeScale(scale, scale));
  auto array = std::make_unique<ProtocolArray>();
  auto append_point = [&](gfx2d::Point point) {
    const gfx2d::Point absolute = ToAbsolutePoint(box, record.ToLayoutNodePoint(point));
    const IntPoint mapped = view.ContentsToViewport(
        IntPoint{SnapCoordinate(absolute.x), SnapCoordinate(absolute.y)});
    array->Append(std::make_unique<ProtocolScalar>(static_cast<double>(mapped.x)));
    array->Append(std::make_unique<ProtocolScalar>(static_cast<double>(mapped.y)));
  };
  const std::vector<gfx2d::Point>& points = scaled.points();
  size_t next = 0;
  for (gfx2d::Path::Verb verb : scaled.verbs()) {
    const int count = gfx2d::Path::PointsOfVerb(verb);
    const char* command = nullptr;
    switch (verb) {
      case gfx2d::Path::Verb::kMove:
        command = "M";
        break;
      case gfx2d::Path::Verb::kLine:
        command = "L";
        break;
      case gfx2d::Path::Verb::kQuad:
        command = "Q";
        break;
      case gfx2d::Path::Verb::kCubic:
        command = "C";
        break;
      case gfx2d::Path::Verb::kClose:
        command = "Z";
        break;
      case gfx2d::Path::Verb::kConic:
        break;
    }
    if (command != nullptr && next + static_cast<size_t>(count) <= points.size()) {
      array->Append(std::make_unique<ProtocolString>(MakeProtocolText(command)));
      for (int i = 0; i < count; ++i) append_point(points[next + static_cast<size_t>(i)]);
    }
    next += static_cast<size_t>(count);
  }
  return array;
}

std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>> ProtocolArrayToValueList(
    const ProtocolValue* value, ProtocolErrorCollector* errors) {
  const ProtocolArray* array = value != nullptr ? value->AsArray() : nullptr;
  if (array == nullptr) {
    errors->AddError("an array was expected");
    return nullptr;
  }
  auto list = std::make_unique<std::vector<std::unique_ptr<ProtocolValue>>>();
  list->reserve(array->size());
  errors->PushPath();
  for (uint32_t i = 0; i < array->size(); ++i) {
    errors->SetPathIndex(i);
    const ProtocolValue* element = array->at(i);
    if (element == nullptr) {
      errors->AddError("a value was expected");
      continue;
    }
    list->push_back(element->Clone());
  }
  errors->PopPath();
  if (errors->HasErrors()) return nullptr;
  return list;
}

}  // namespace engine
