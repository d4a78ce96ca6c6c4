#include "runtime_base/layout/inline_children_layout.h"

namespace runtime_base {

// Stand-in until the line layout lands: no lines, height 0.
InlineLayoutResult InlineChildrenLayout(LayoutNodeBase& block, const InlineLayoutInput& input) {
  (void)input;
  if (LineBoxList* lines = block.line_boxes()) lines->Clear();
  return {};
}

}  // namespace runtime_base
