// Node geometry read from the layout tree (the bounding box of a node's boxes, from the corner of
// its first box to the corner of its last) and the debug texts of nodes. The whole-pixel rectangle
// of a subpixel one is the rendering folder's (engine/dom/rendering/node_geometry.h).

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

// A float in 1/64 units, floored or raised and saturated at the length range.
SubpixelLength SubpixelFloor(float pixels) {
  return SubpixelLength::FromRaw(SaturatedFloor(pixels * SubpixelLength::kPerPixel));
}
SubpixelLength SubpixelCeil(float pixels) {
  return SubpixelLength::FromRaw(SaturatedCeiling(pixels * SubpixelLength::kPerPixel));
}

// The smallest subpixel rectangle covering a float rectangle.
SubpixelRect EnclosingSubpixelRect(float x, float y, float width, float height) {
  SubpixelLength left = SubpixelFloor(x);
  SubpixelLength top = SubpixelFloor(y);
  SubpixelLength right = SubpixelCeil(x + width);
  SubpixelLength bottom = SubpixelCeil(y + height);
  return SubpixelRect{{left, top}, {right - left, bottom - top}};
}

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

}  // namespace

LayoutNode* Node::GetLayoutBox() const {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return nullptr;
  uint32_t flags = DomServices::Current().layout->LayoutNodeFlags(layout_node);
  return (flags & runtime_base::LayoutNodeBase::kIsBox) != 0 ? layout_node : nullptr;
}

LayoutNode* Node::GetLayoutBoxModel() const {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return nullptr;
  return DomServices::Current().layout->IsBoxModelLayoutNode(layout_node) ? layout_node : nullptr;
}

SubpixelRect Node::AbsoluteBoundingBox() const {
  LayoutNode* layout_node = GetLayoutNode();
  gfx2d::IntRect rect;
  if (layout_node == nullptr ||
      !DomServices::Current().layout->AbsoluteBoundingBoxOfLayoutNode(layout_node, &rect)) {
    return SubpixelRect();
  }
  return SubpixelRect::FromIntRect(rect);
}

bool Node::GetFirstBoxCorner(FloatPoint* point) const {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return false;
  DomLayoutHooks& layout = *DomServices::Current().layout;
  if (layout.FirstBoxCornerInSubtree(layout_node, point)) return true;
  // Nothing below the node shows a box: it stands at the left edge of its document's view.
  Document* doc = document();
  if (doc == nullptr || doc->frame() == nullptr || doc->layout_view() == nullptr) return false;
  *point = FloatPoint{0, layout.LayoutViewFallbackTop(doc->layout_view())};
  return true;
}

bool Node::GetLastBoxCorner(FloatPoint* point) const {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return false;
  return DomServices::Current().layout->LastBoxCornerInSubtree(layout_node, point);
}

SubpixelRect Node::BoundingBoxFromFirstAndLastBoxes() const {
  FloatPoint upper_left;
  FloatPoint lower_right;
  bool found_upper_left = GetFirstBoxCorner(&upper_left);
  bool found_lower_right = GetLastBoxCorner(&lower_right);
  // A single corner found stands for both.
  if (found_upper_left && !found_lower_right) lower_right = upper_left;
  if (found_lower_right && !found_upper_left) upper_left = lower_right;
  // A last corner above or left of the first gives an empty extent, never a negative one.
  float width = std::max(lower_right.x, upper_left.x) - upper_left.x;
  float height = std::max(lower_right.y, upper_left.y) - upper_left.y;
  if (isnan(width) || isnan(height)) return SubpixelRect();
  return EnclosingSubpixelRect(upper_left.x, upper_left.y, width, height);
}

std::string Node::DebugName() const {
  std::string name = Utf8(DebugNodeName());
  if (!IsElementNode()) return name;
  const auto* element = static_cast<const Element*>(this);
  const DomNames& names = GetDomNames();
  RefString id = element->GetStoredAttribute(names.id_attr);
  if (!id.IsNull() && !id.IsEmpty()) name += " id='" + Utf8(id) + "'";
  RefString classes = element->GetStoredAttribute(names.class_attr);
  if (!classes.IsNull()) {
    // The class names, white space between them reduced to single spaces.
    std::string text = Utf8(classes);
    std::string joined;
    size_t i = 0;
    while (i < text.size()) {
      size_t start = text.find_first_not_of(" \t\n\f\r", i);
      if (start == std::string::npos) break;
      size_t end = text.find_first_of(" \t\n\f\r", start);
      if (end == std::string::npos) end = text.size();
      if (!joined.empty()) joined += ' ';
      joined.append(text, start, end - start);
      i = end;
    }
    if (!joined.empty()) name += " class='" + joined + "'";
  }
  return name;
}

std::ostream& Node::PrintToStream(std::ostream& stream) const {
  if (nodeType() == kProcessingInstructionNode) return stream << "?" << Utf8(nodeName());
  if (IsShadowRoot()) return stream << "#shadow-root";
  if (nodeType() == kDocumentTypeNode) return stream << "DOCTYPE " << Utf8(nodeName());
  stream << Utf8(nodeName());
  if (IsTextNode()) stream << " " << Utf8(nodeValue());
  if (IsElementNode()) {
    const auto* element = static_cast<const Element*>(this);
    const DomNames& names = GetDomNames();
    for (const QualifiedName* name : {names.id_attr, names.class_attr, names.style_attr}) {
      RefString value = element->GetStoredAttribute(name);
      if (value.IsNull()) continue;
      stream << " " << Utf8(name->ToString()) << "=" << Utf8(value);
    }
  }
  if (IsEditableByStyle()) stream << " (editable)";
  Document* doc = document();
  if (doc != nullptr && doc->focused_element() == this) stream << " (focused)";
  return stream;
}

}  // namespace engine
