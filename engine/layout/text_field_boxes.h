// The boxes of a text field's shadow parts: the container around the editing view port (and a
// search field's clear button), and the inner editor that lays out the field's text.
//
//   LayoutNode* box = new engine::TextFieldContainerBox(container_element);
//   LayoutNode* editor = new engine::TextFieldEditorBox(editor_element);
//
// The layout layer makes them for the parts' elements (layout_dom_hooks.cc). Owned by the layout
// tree like every box; main thread only.

#ifndef ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_
#define ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_

#include <stdint.h>

#include "engine/layout/layout_block_flow.h"

namespace engine {

// The container of a text field: a flexible box that lays its parts out on one row, the view
// port growing into the room the decorations (the clear button) leave and shrinking when the
// text is wider than the field, each part centred across the row. Its baselines stay those of
// a block container (the last part with a baseline, at its place in the row), so the field's
// text sits on the line of the text around the field.
//
// Note: the row is the single-line flexible layout the parts need: item widths from their
// preferred widths (or their fixed width), flex-grow and flex-shrink shared out in one pass
// and held to each item's minimum; no wrapping, ordering or baseline alignment. Positioned
// parts are left to the block they are placed against.
class TextFieldContainerBox final : public BlockFlowBox {
 public:
  explicit TextFieldContainerBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TextFieldContainerBox"; }
  bool IsFlexibleBox() const override { return true; }

  // With block-level parts, the row's widths: the parts' widths side by side.
  runtime_base::SubpixelPair ContentIntrinsicWidths() override;

 protected:
  // With block-level parts, the row; inline content lays out as lines.
  void LayOutContent(bool relayout_children) override;
};

// The inner editor: a block flow that scrolls its text along the line only, and keeps one line
// (its height and baseline) while the field is empty.
class TextFieldEditorBox final : public BlockFlowBox {
 public:
  explicit TextFieldEditorBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TextFieldEditorBox"; }

  // Scrollable of itself in the horizontal orientation (0) alone.
  bool IsIntrinsicallyScrollable(int32_t orientation) const { return orientation == 0; }
  // Whether it scrolls its horizontal overflow: exactly while it clips its overflow.
  bool ScrollsOverflowX() const { return HasFlagA(kClipsOverflow); }

  bool KeepsLineWhenEmpty() const override { return true; }
  // Its line's baseline (or its empty line's) even while it clips its overflow: the field's text
  // sits on the line around the field.
  int32_t InlineLevelBaseline(LineDirection direction) const override;

 protected:
  // An empty editor is as tall as one line of its font.
  void LayOutContent(bool relayout_children) override;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TEXT_FIELD_BOXES_H_
