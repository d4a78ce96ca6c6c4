// The boxes of a text field's shadow parts: the container around the editing view port (and a
// search field's clear button), and the inner editor that lays out the field's text.
//
//   LayoutNode* box = new engine::TextFieldEditorBox(editor_element);
//
// The layout layer makes them for the parts' elements (layout_dom_hooks.cc). Owned by the layout
// tree like every box; main thread only.

#ifndef ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_
#define ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_

#include <stdint.h>

#include "engine/layout/layout_block_flow.h"

namespace engine {

// The container of a text field. Its baselines are those of a block container, whatever layout
// it takes, so the field's text sits on the line of the text around the field.
// FIXME: the container lays out as a flexible box once layout has one; until then it is a block
// flow, whose baselines are already the block container's.
class TextFieldContainerBox final : public BlockFlowBox {
 public:
  explicit TextFieldContainerBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TextFieldContainerBox"; }
};

// The inner editor: a block flow that scrolls its text along the line only.
class TextFieldEditorBox final : public BlockFlowBox {
 public:
  explicit TextFieldEditorBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TextFieldEditorBox"; }

  // Scrollable of itself in the horizontal orientation (0) alone.
  bool IsIntrinsicallyScrollable(int32_t orientation) const { return orientation == 0; }
  // Whether it scrolls its horizontal overflow: exactly while it clips its overflow.
  bool ScrollsOverflowX() const { return HasFlagA(kClipsOverflow); }
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_
