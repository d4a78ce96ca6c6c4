// Node highlight.

#include "engine/inspector/node_highlight.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/css/values/style_value.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/string_accumulator.h"
#include "engine/inspector/box_geometry.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/float_shape_record.h"
#include "engine/layout/layout_node.h"

namespace engine {

using runtime_base::LayoutQuad;

namespace {

// The key texts of the path objects, the element info and the highlight object.
constexpr char kPathKey[] = "path";
constexpr char kFillColorKey[] = "fillColor";
constexpr char kOutlineColorKey[] = "outlineColor";
constexpr char kNameKey[] = "name";
constexpr char kContentName[] = "content";
constexpr char kPaddingName[] = "padding";
constexpr char kBorderName[] = "border";
constexpr char kMarginName[] = "margin";
// The class-name suffixes of the two generated-content pseudo-elements.
constexpr char kBeforeSuffix[] = "::before";
constexpr char kAfterSuffix[] = "::after";
// The vector-graphics root box outlines its four boxes like any other box.
constexpr int32_t kLayoutKindVectorGraphicsRoot = 49;

// Gives null for a null document and for one without a frame, and otherwise whatever the frame
// holds as its view. Callers test the result before mapping anything to the viewport.
FrameView* FrameViewOfDocument(Document* document) {
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  return document->frame()->view();
}

// Adds two plain numbers, x then y, after the command text, so a path array reads
// "M",20,30,"L",120,30. The product is taken in float and only then widened.
void AppendPoint(ProtocolArray* path, const gfx2d::Point& point, float scale) {
  path->Append(std::make_unique<ProtocolScalar>(static_cast<double>(point.x * scale)));
  path->Append(std::make_unique<ProtocolScalar>(static_cast<double>(point.y * scale)));
}

void AppendCommand(ProtocolArray* path, const char* command) {
  path->Append(std::make_unique<ProtocolString>(MakeProtocolText(command)));
}

}  // namespace

HighlightSettings DefaultHighlightSettings() {
  HighlightSettings settings;
  settings.content_color = 0x00FF0000u;
  // The alpha byte is 0 but the value as a whole is not, so AppendPath still writes an outline
  // colour for the content path: rgba(128, 0, 0, 0).
  settings.content_outline_color = 0x00800000u;
  settings.padding_color = 0x0000FF00u;
  settings.border_color = 0x000000FFu;
  settings.margin_color = 0x00FFFFFFu;
  settings.event_target_color = 0x00808080u;
  settings.shape_color = 0x00000000u;
  settings.shape_margin_color = 0x00808080u;
  settings.flag_0 = 1;
  settings.flag_a = 1;
  settings.flag_b = 1;
  settings.flag_c = 0;
  return settings;
}

// Alpha decides the form: 0x00FF0000 reads "rgba(255, 0, 0, 0)", while the opaque 0xFF808080 reads
// "rgb(128, 128, 128)".
RefString HighlightColorText(uint32_t color) { return ColorStyleValue(color).ToText(); }

RefString HighlightSizeText(double value) {
  // NaN and the infinities would print as words rather than digits, so they are answered as zero.
  if (!isfinite(value)) return MakeProtocolText("0");
  char buffer[64];
  // Trailing zeros are dropped: 33.333333 becomes 33.3333 and 100 stays 100. 1234567 first prints
  // as 1.23457e+06, which is then parsed back and written as 1234570, so digits after the sixth
  // turn into zeros. The parse is finished before the second print starts, which lets the same
  // buffer be source and target.
  snprintf(buffer, sizeof(buffer), "%.6g", value);
  // Six digits of a length of a million pixels or more come out with an exponent: write the
  // rounded value out in full instead.
  if (strchr(buffer, 'e') != nullptr) snprintf(buffer, sizeof(buffer), "%.0f", strtod(buffer, nullptr));
  return MakeProtocolText(buffer);
}

// The array exists from the start, so the append methods use it without a null test and a node
// with no boxes still answers "paths":[]. A highlight that has been moved from no longer has one
// and must not be appended to.
NodeHighlight::NodeHighlight() : paths_(std::make_unique<ProtocolArray>()) {}

void NodeHighlight::AppendQuad(const LayoutQuad& quad, uint32_t fill_color,
                               uint32_t outline_color, const char* name) {
  auto path = std::make_unique<ProtocolArray>();
  AppendCommand(path.get(), "M");
  AppendPoint(path.get(), quad.p1, scale_);
  AppendCommand(path.get(), "L");
  AppendPoint(path.get(), quad.p2, scale_);
  AppendCommand(path.get(), "L");
  AppendPoint(path.get(), quad.p3, scale_);
  AppendCommand(path.get(), "L");
  AppendPoint(path.get(), quad.p4, scale_);
  // The closing command draws the last side back to p1, so the first corner is not repeated.
  AppendCommand(path.get(), "Z");
  AppendPath(std::move(path), fill_color, outline_color, name);
}

void NodeHighlight::AppendPath(std::unique_ptr<ProtocolArray> path, uint32_t fill_color,
                               uint32_t outline_color, const char* name) {
  auto object = std::make_unique<ProtocolObject>();
  // The tests compare whole JSON texts, so the order in which these keys are put matters: path,
  // fill colour, outline colour, name.
  object->Put(kPathKey, std::move(path));
  object->SetString(kFillColorKey, HighlightColorText(fill_color));
  // The whole value is tested, not its alpha: a transparent colour with any other bit set still
  // counts as an outline.
  if (outline_color != 0) object->SetString(kOutlineColorKey, HighlightColorText(outline_color));
  if (name != nullptr && name[0] != '\0') object->SetString(kNameKey, MakeProtocolText(name));
  paths_->Append(std::move(object));
}

namespace {

// Whether `path` goes anywhere: a point that differs from the one before it.
bool PathHasLength(const gfx2d::Path& path) {
  const std::vector<gfx2d::Point>& points = path.points();
  // Starting at the second point makes an empty path and a single point answer false, as does one
  // point repeated. AppendShapeOutside then draws the bounds instead.
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].x != points[i - 1].x || points[i].y != points[i - 1].y) return true;
  }
  return false;
}

}  // namespace

void NodeHighlight::AppendShapeOutside(Node* node, const HighlightSettings& settings) {
  ShapeOutsidePaths paths;
  LayoutQuad bounds;
  const FloatShapeRecord* record = FindShapeOutsideGeometry(node, &paths, &bounds);
  if (record == nullptr) return;
  // On a 100px high box, inset(10px 10px 90px 10px) leaves no height and so nothing to outline;
  // the bounds quad stands in, and no margin shape follows it.
  if (!PathHasLength(paths.shape)) {
    AppendQuad(bounds, settings.shape_color, 0, nullptr);
    return;
  }
  // The cast has no check of its own: it relies on a shape record being found only for a node laid
  // out as a box.
  const auto& box = *static_cast<const BoxLayoutNode*>(node->GetLayoutNode());
  const FrameView* view = FrameViewOfDocument(node->document());
  if (view == nullptr) return;
  // The scale goes into the conversion because AppendPath writes its numbers unchanged. Anyone
  // handing AppendPath a path must have scaled it already.
  AppendPath(PathToNumberArray(*view, box, *record, paths.shape, scale_), settings.shape_color, 0,
             nullptr);
  if (PathHasLength(paths.margin_shape)) {
    AppendPath(PathToNumberArray(*view, box, *record, paths.margin_shape, scale_),
               settings.shape_margin_color, 0, nullptr);
  }
}

void NodeHighlight::AppendNodeBoxes(Node* node, const HighlightSettings& settings) {
  LayoutNode* layout = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout == nullptr) return;
  if (!layout->IsAnonymous() && node->HasFlag(kNodeIsSecondKindElement) &&
      !layout->IsOfKind(kLayoutKindVectorGraphicsRoot)) {
    // A vector-graphics shape is outlined by its own quads, not by boxes it does not have.
    std::vector<LayoutQuad> quads;
    // These quads are in document coordinates and are mapped in place below; without a frame view
    // they are appended unmapped.
    layout->QuadsInDocument(&quads);
    FrameView* view = FrameViewOfDocument(node->document());
    for (LayoutQuad& quad : quads) {
      if (view != nullptr) MapQuadToViewport(*view, &quad);
      AppendQuad(quad, settings.content_color, settings.content_outline_color, nullptr);
    }
    return;
  }
  LayoutQuad content, padding, border, margin;
  // The four quads stand or fall together: on failure none is appended. For a box at 10,20 with
  // margin 3, border 2, padding 5 and content 100 wide, the left and right edges are 20 and 120
  // for content, 15 and 125 for padding, 13 and 127 for border, 10 and 130 for margin.
  if (!ComputeBoxQuads(node, &content, &padding, &border, &margin)) return;
  AppendQuad(content, settings.content_color, settings.content_outline_color, kContentName);
  AppendQuad(padding, settings.padding_color, 0, kPaddingName);
  AppendQuad(border, settings.border_color, 0, kBorderName);
  AppendQuad(margin, settings.margin_color, 0, kMarginName);
}

void NodeHighlight::AppendEventTargetBox(Node* node, uint32_t color) {
  // A node without layout leaves the paths gathered so far as they are.
  if (node == nullptr || node->GetLayoutNode() == nullptr) return;
  LayoutQuad content, padding, border, margin;
  if (!ComputeBoxQuads(node, &content, &padding, &border, &margin)) return;
  AppendQuad(border, color, 0, nullptr);
}

std::unique_ptr<ProtocolObject> NodeHighlight::ToProtocolObject() const {
  auto object = std::make_unique<ProtocolObject>();
  // Cloned because the method is const and the highlight keeps its own paths and info; it can be
  // called again with the same result.
  object->Put("paths", paths_->Clone());
  object->SetBoolean("showRulers", flag_a_ != 0);
  object->SetBoolean("showExtensionLines", flag_b_ != 0);
  if (element_info_ != nullptr) object->Put("elementInfo", element_info_->Clone());
  object->SetBoolean("displayAsMaterial", flag_c_ != 0);
  return object;
}

NodeHighlight BuildNodeHighlight(Node* node, const HighlightSettings& settings,
                                 bool include_element_info) {
  NodeHighlight highlight;
  // The flags are copied before the null test, so a highlight of no node still carries the display
  // switches along with its empty path list.
  highlight.flag_a_ = settings.flag_a;
  highlight.flag_b_ = settings.flag_b;
  highlight.flag_c_ = settings.flag_c;
  if (node == nullptr) return highlight;
  // Paths stay at scale 1: page clients map window pixels one to one onto viewport pixels.
  highlight.AppendShapeOutside(node, settings);
  // Boxes follow the shape paths: with a shape and a margin shape, content is found at index 2.
  highlight.AppendNodeBoxes(node, settings);
  if (include_element_info && node->IsElementNode()) {
    highlight.element_info_ = BuildElementInfo(static_cast<Element*>(node));
  }
  return highlight;
}

std::unique_ptr<ProtocolObject> BuildElementInfo(Element* element) {
  auto info = std::make_unique<ProtocolObject>();
  if (element == nullptr) return info;
  int32_t pseudo_kind = element->PseudoElementKind();
  // Two elements are kept apart from here on: `described` supplies tag, id and classes, `element`
  // the size.
  Element* described = element;
  if (pseudo_kind != 0) {
    Node* parent = static_cast<PseudoElement*>(element)->parent_element_of_pseudo();
    if (parent == nullptr) parent = element->ParentOrShadowHostNode();
    if (parent != nullptr && parent->IsShadowRoot()) parent = static_cast<ShadowRoot*>(parent)->host();
    // When no owner element is found, the pseudo-element goes on describing itself.
    if (parent != nullptr && parent->IsElementNode()) described = static_cast<Element*>(parent);
  }
  Document* document = described->document();
  bool xhtml = document != nullptr && (document->class_flags() & kDocumentClassXhtml) != 0;
  RefString tag = described->nodeName();
  // XHTML names are case-sensitive and stay as written; otherwise "DIV" is given as "div".
  info->SetString("tagName", xhtml ? tag : AsciiLowerCase(tag));

  const DomNames& names = GetDomNames();
  ElementAttributeStore* store = described->attribute_store();
  RefString id;
  // The store's style id only tells whether there is an id; the text itself is read from the
  // attribute.
  if (store != nullptr && !store->style_id().IsNull()) id = described->GetStoredAttribute(names.id_attr);
  info->SetString("idValue", id.IsNull() ? MakeProtocolText("") : id);

  StringAccumulator classes;
  bool any_class = false;
  if (store != nullptr && store->class_tokens() != nullptr) {
    const SharedTokenSet& tokens = *store->class_tokens();
    // Tokens are interned: equal names share one record.
    std::unordered_set<const void*> seen;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
      // A repeated class is dropped and the first position kept: class "a b a" gives ".a.b".
      if (!seen.insert(tokens[i].record()).second) continue;
      classes.AppendByte('.');
      classes.AppendSpan(RefStringSpan::FromRefString(tokens[i].string()));
      any_class = true;
    }
  }
  // 3 and 4 are the kinds that PseudoKindName calls before and after. The suffix follows the
  // owner's classes, as in ".k::after", or stands alone as "::before".
  if (pseudo_kind == 3 || pseudo_kind == 4) {
    classes.AppendCString(pseudo_kind == 3 ? kBeforeSuffix : kAfterSuffix);
    any_class = true;
  }
  // With neither class nor suffix the key is left out rather than sent empty.
  if (any_class) {
    RefString class_name;
    classes.ToString(&class_name);
    info->SetString("className", class_name);
  }

  // The size is the highlighted node's own: a pseudo-element's box, not its owner's.
  if (element->GetLayoutNode() != nullptr && FrameViewOfDocument(element->document()) != nullptr) {
    // The client rectangle is the border box: 100 by 50 with padding 5 and border 2 reads 114 by
    // 64. It holds layout-rounded lengths, so a width of 33.3333px reads 33.3281.
    FloatRect rect = element->GetBoundingClientRect();
    info->SetString("nodeWidth", HighlightSizeText(rect.width));
    info->SetString("nodeHeight", HighlightSizeText(rect.height));
  }
  return info;
}

}  // namespace engine
