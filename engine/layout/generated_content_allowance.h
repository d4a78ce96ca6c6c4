// Whether a layout node may hold the boxes of its element's generated content (::before,
// ::after, ::first-letter): a node that holds no children never does, and neither do list
// markers (their text is their own) nor the boxes of embedded frames (another document draws
// their content).
//
//   if (!LayoutAllowsGeneratedContent(*element_box)) return nullptr;  // no ::before box
//
// Main thread (the layout tree walk); reads the node only.

#ifndef ENGINE_LAYOUT_GENERATED_CONTENT_ALLOWANCE_H_
#define ENGINE_LAYOUT_GENERATED_CONTENT_ALLOWANCE_H_

namespace engine {

class LayoutNode;

bool LayoutAllowsGeneratedContent(const LayoutNode& node);

}  // namespace engine

#endif  // ENGINE_LAYOUT_GENERATED_CONTENT_ALLOWANCE_H_
