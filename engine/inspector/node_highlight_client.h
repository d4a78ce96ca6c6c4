// NodeHighlightClient: what draws the node-tree agent's highlights on the page. The agent turns
// the client's highlight descriptions into a NodeHighlightStyle and hands it over, with the node or
// quadrilateral to show; how it is drawn, and what the pick modes do on the page, is the client's.
//
//   class Overlay : public engine::NodeHighlightClient { ... };
//   agent.SetHighlightClient(&overlay);   // null: highlights are answered and nothing is drawn
//
// Main thread only.

#ifndef ENGINE_INSPECTOR_NODE_HIGHLIGHT_CLIENT_H_
#define ENGINE_INSPECTOR_NODE_HIGHLIGHT_CLIENT_H_

#include <stdint.h>

#include <memory>

#include "engine/inspector/node_highlight.h"

namespace engine {

class Node;
class NodeTreeComponentRecord;

// Colours 1 to 8 (fill, outline, padding, border, margin, event target, shape, shape margin) as
// 0xAARRGGBB values, the four display switches and the text; a new one is all zero: transparent,
// switches off, no text.
using NodeHighlightStyle = HighlightSettings;

// Four points in the order given, x then y for each.
struct HighlightQuad {
  float points[8] = {};
};

// The colour of a protocol colour record: 0 (transparent) for none; opaque without an alpha;
// else an alpha of 0 for a negative one, the alpha (at most 1) scaled to 0-255 otherwise. Red,
// green and blue outside 0-255 are clamped.
uint32_t ColourFromComponents(const NodeTreeComponentRecord* record);

class NodeHighlightClient {
 public:
  virtual ~NodeHighlightClient() = default;
  virtual void ClearHighlight() = 0;
  // `style` is lent for the call; `flags` is 0.
  virtual void HighlightNode(Node* node, const NodeHighlightStyle& style, int32_t flags) = 0;
  virtual void HighlightQuadrilateral(std::unique_ptr<HighlightQuad> quad,
                                      const NodeHighlightStyle& style) = 0;
  // Mode 0 (none, with no style), 1 (pick a node) or 2 (pick, built-in shadow trees included).
  virtual void SetPickMode(int32_t mode, std::unique_ptr<NodeHighlightStyle> style) = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_NODE_HIGHLIGHT_CLIENT_H_
