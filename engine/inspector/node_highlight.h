// A node's highlight: the coloured, named paths that outline its boxes in viewport coordinates,
// and a small element-info object (tag, id, classes and size) for the label drawn beside them.
//
//   engine::NodeHighlight highlight =
//       engine::BuildNodeHighlight(node, engine::DefaultHighlightSettings(), true);
//   std::unique_ptr<engine::ProtocolObject> object = highlight.ToProtocolObject();
//
// Geometry is read from the last layout: the caller brings layout up to date. Colours are 32-bit
// values with alpha in the top byte, then red, green and blue; a path carries an outline colour
// only when that colour is not all zero bits. Main thread.

#ifndef ENGINE_INSPECTOR_NODE_HIGHLIGHT_H_
#define ENGINE_INSPECTOR_NODE_HIGHLIGHT_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_value.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {

class Element;
class Node;

struct HighlightSettings {
  uint32_t content_color = 0;
  uint32_t content_outline_color = 0;
  uint32_t padding_color = 0;
  uint32_t border_color = 0;
  uint32_t margin_color = 0;
  uint32_t event_target_color = 0;
  uint32_t shape_color = 0;
  uint32_t shape_margin_color = 0;
  // Flag 0 and the text are carried for the overlay; the highlight does not read them.
  uint8_t flag_0 = 0;
  uint8_t flag_a = 0;
  uint8_t flag_b = 0;
  uint8_t flag_c = 0;
  RefString text;
};

// Every colour with alpha 0 (red content, dark red outline, green padding, blue border, white
// margin, grey event target, black shape, grey shape margin); flags 0, A and B set, C clear.
HighlightSettings DefaultHighlightSettings();

class NodeHighlight {
 public:
  NodeHighlight();
  NodeHighlight(NodeHighlight&&) = default;
  NodeHighlight& operator=(NodeHighlight&&) = default;

  // Appends the closed path p1, p2, p3, p4 (already in viewport coordinates), scaled.
  void AppendQuad(const runtime_base::LayoutQuad& quad, uint32_t fill_color,
                  uint32_t outline_color, const char* name);
  // Appends a path object: the path array, the fill colour's text, the outline colour's text
  // when it is not 0, and the name when it is not empty.
  void AppendPath(std::unique_ptr<ProtocolArray> path, uint32_t fill_color,
                  uint32_t outline_color, const char* name);
  // The float-wrapping shape of the node's box, when it has one: the shape's path in the shape
  // colour (its bounds quad for a shape with no outline), then the margin shape's path in the
  // shape-margin colour; no outlines, no names.
  void AppendShapeOutside(Node* node, const HighlightSettings& settings);
  // The node's boxes: the shapes of a vector-graphics element (content colours, no names), or
  // its content, padding, border and margin quads, named. Nothing without a layout node.
  void AppendNodeBoxes(Node* node, const HighlightSettings& settings);
  // The node's border quad in `color`, with no outline and no name.
  void AppendEventTargetBox(Node* node, uint32_t color);

  // paths, flag A, flag B, element info (when built), flag C.
  std::unique_ptr<ProtocolObject> ToProtocolObject() const;

  const ProtocolObject* element_info() const { return element_info_.get(); }
  const ProtocolArray& paths() const { return *paths_; }
  float scale() const { return scale_; }

 private:
  friend NodeHighlight BuildNodeHighlight(Node* node, const HighlightSettings& settings,
                                          bool include_element_info);

  std::unique_ptr<ProtocolObject> element_info_;
  std::unique_ptr<ProtocolArray> paths_;
  uint8_t flag_a_ = 0;
  uint8_t flag_b_ = 0;
  uint8_t flag_c_ = 0;
  float scale_ = 1.0f;
};

NodeHighlight BuildNodeHighlight(Node* node, const HighlightSettings& settings,
                                 bool include_element_info);

// Tag name, id, class name (when any) and, when the node shows a box in a frame view, its width
// and height. A pseudo-element describes its owner element, with a suffix on the class name.
std::unique_ptr<ProtocolObject> BuildElementInfo(Element* element);

// A colour's text as the style engine writes colours.
RefString HighlightColorText(uint32_t color);
// A length as decimal text with at most six significant digits and no exponent.
RefString HighlightSizeText(double value);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_NODE_HIGHLIGHT_H_
