// FieldSetBox: the box of a field set. Its rendered legend (the first legend child, unless that
// floats or is out of the flow) stands over the before border instead of inside the content: it
// is laid out ahead of the other children, at the inline start plus its own margins (centred or
// at the end when its text-align says so), centred on the border's thickness. The border and the
// background start where the border then sits, the border broken behind the legend, and the
// content follows below the taller of the legend and the border. The box is a formatting context
// of its own.
//
//   LayoutNode* box = new engine::FieldSetBox(field_set);   // made by layout_dom_hooks.cc
//
// Owned by the layout tree like every box; main thread only.

#ifndef ENGINE_LAYOUT_FIELD_SET_BOX_H_
#define ENGINE_LAYOUT_FIELD_SET_BOX_H_

#include "engine/layout/layout_block_flow.h"

namespace engine {

// The IsOfKind number of a field set's box.
inline constexpr int32_t kLayoutKindFieldSet = 2;

class FieldSetBox final : public BlockFlowBox {
 public:
  explicit FieldSetBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "FieldSetBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindFieldSet; }

  // The box of the field set's first legend child when it is in flow (not floating, not out of
  // the flow) and a child of this box; null otherwise.
  BoxLayoutNode* RenderedLegend() const;

  // How far below the border box's top the before border stands, and the stretch of that border
  // the legend covers (in the border box's space), as the last layout left them.
  bool DecorationsBehindCaption(SubpixelLength* top_inset,
                                runtime_base::SubpixelRect* gap) const override;
  // A specified height is the content's: the room the legend takes above the border is added.
  void ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                            LogicalExtentValues* values) const override;

 protected:
  BoxLayoutNode* LayOutCaptionChildFirst(bool relayout_children,
                                         SubpixelLength* content_top) override;

 private:
  // Where the last layout put the border (its offset below the top) and how much taller the
  // legend's band made the before edge than the border alone.
  SubpixelLength border_offset_;
  SubpixelLength legend_extra_;
  runtime_base::SubpixelRect legend_gap_;
  bool has_legend_ = false;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_FIELD_SET_BOX_H_
