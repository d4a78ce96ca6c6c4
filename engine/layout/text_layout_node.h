// TextLayoutNode: the layout node of a DOM text node: inline-level, childless, holding the text
// it shows (a copy of the node's data, refreshed when the data changes) and, for line layout, that
// text after white-space collapsing.
//
//   auto* text = new engine::TextLayoutNode(text_node, u"Hello");
//
// Main thread.

#ifndef ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_
#define ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_

#include <string>

#include "engine/layout/layout_node.h"
#include "runtime_base/layout/layout_text_record.h"

namespace engine {

class TextLayoutNode final : public LayoutNode {
 public:
  TextLayoutNode(Node* node, std::u16string text);

  const char* Name() const override { return "TextLayoutNode"; }
  const std::u16string& text() const { return record_.data(); }
  void SetText(std::u16string text);
  // How many code units of its node's text a first letter took from the front (0: none); the
  // node then shows the rest.
  uint32_t first_letter_taken() const { return first_letter_taken_; }
  void set_first_letter_taken(uint32_t taken) { first_letter_taken_ = taken; }
  // For the text of a pseudo-element's generated content: the index of the content item it shows
  // (-1: the text of a text node or of a first letter).
  int32_t content_item() const { return content_item_; }
  void set_content_item(int32_t index) { content_item_ = index; }

  runtime_base::LayoutTextRecord* layout_text() override { return &record_; }

 private:
  runtime_base::LayoutTextRecord record_;
  uint32_t first_letter_taken_ = 0;
  int32_t content_item_ = -1;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_
