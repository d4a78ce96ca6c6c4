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

  runtime_base::LayoutTextRecord* layout_text() override { return &record_; }

 private:
  runtime_base::LayoutTextRecord record_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_LAYOUT_NODE_H_
