/*
 * Sets up text nodes as inline-level and requests layout only when SetData on the record returns
 * true.
 */
#include "engine/layout/text_layout_node.h"

#include <utility>

namespace engine {

TextLayoutNode::TextLayoutNode(Node* node, std::u16string text)
    : LayoutNode(node), record_(std::move(text)) {
  SetFlagA(kIsText | kInlineLevel);
}

void TextLayoutNode::SetText(std::u16string text) {
  if (record_.SetData(std::move(text))) MarkNeedsLayout(layout_reason::kTextChanged);
}

}  // namespace engine
