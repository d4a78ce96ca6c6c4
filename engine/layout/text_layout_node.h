// TextLayoutNode: the layout node of a DOM text node: inline-level, childless, holding the text
// it shows (a copy of the node's data, refreshed when the data changes).
//
//   auto* text = new engine::TextLayoutNode(text_node, u"Hello");
//
// Main thread.

#ifndef ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_
#define ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_

#include <string>

#include "engine/layout/layout_node.h"

namespace engine {

class TextLayoutNode final : public LayoutNode {
 public:
  TextLayoutNode(Node* node, std::u16string text);

  const char* Name() const override { return "TextLayoutNode"; }
  const std::u16string& text() const { return text_; }
  void SetText(std::u16string text);

 private:
  std::u16string text_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_
