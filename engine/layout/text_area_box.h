// TextAreaBox: the box of a text area, a block flow holding the element's inner editor. Where
// its style leaves a size automatic, the text area's own attributes give it: cols characters of
// the font's average width across (the advance of its digit zero), rows lines of the style's line
// height down, plus the scrollbar that takes room along the block direction. What does not fit
// scrolls (the style adjuster makes a text area's overflow automatic).
//
//   LayoutNode* box = new engine::TextAreaBox(area);   // made by layout_dom_hooks.cc
//
// Owned by the layout tree like every box; main thread only.

#ifndef ENGINE_LAYOUT_TEXT_AREA_BOX_H_
#define ENGINE_LAYOUT_TEXT_AREA_BOX_H_

#include "engine/layout/layout_block_flow.h"

namespace engine {

class TextAreaBox final : public BlockFlowBox {
 public:
  explicit TextAreaBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TextAreaBox"; }

  // Both widths are the width of cols characters: the content never widens the box.
  runtime_base::SubpixelPair ContentIntrinsicWidths() override;
  // With an automatic height the content's height is replaced by rows lines.
  void ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                            LogicalExtentValues* values) const override;

  // The width of cols characters and the height of rows lines, in the box's font.
  SubpixelLength ColumnsWidth() const;
  SubpixelLength RowsHeight() const;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_AREA_BOX_H_
