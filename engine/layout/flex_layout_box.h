// FlexLayoutBox: the box of a flex container (display flex and inline-flex) and of the older
// box-orient container (display box and inline-box). Its in-flow children are its items, laid
// out along a main axis on one or more flex lines: ordered by `order`, broken into lines when it
// wraps, sized by the flexible lengths algorithm (flex-grow, flex-shrink, flex-basis with min and
// max limits and automatic minimum sizes), spaced by justify-content and gaps, aligned across
// each line by align-items and align-self (baselines included) and the lines by align-content.
//
//   engine::FlexLayoutBox* box = new engine::FlexLayoutBox(element, /*legacy=*/false);
//   box->SetStyle(style);
//   parent->AddChild(box);
//
// The older container maps onto the same layout: box-orient picks the axis, box-direction
// reverses it, box-pack justifies and box-align aligns; its items never wrap. Owned by the
// layout tree like every box; main thread only.

#ifndef ENGINE_LAYOUT_FLEX_LAYOUT_BOX_H_
#define ENGINE_LAYOUT_FLEX_LAYOUT_BOX_H_

#include <stdint.h>

#include "engine/layout/flex_grid_alignment.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

class FlexLayoutBox final : public BlockFlowBox {
 public:
  FlexLayoutBox(Node* node, bool legacy);
  // An anonymous flex container of `document` (its style comes from the caller).
  static FlexLayoutBox* CreateAnonymous(Document* document, bool legacy);

  const char* Name() const override { return legacy_ ? "LegacyFlexBox" : "FlexLayoutBox"; }
  bool IsFlexibleBox() const override { return !legacy_; }
  bool IsLegacyFlexibleBox() const override { return legacy_; }

  // Inline content (text) never sits on lines of the container itself: each run of it goes into
  // an anonymous block, which is a flex item like any other.
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  // A removal that leaves only inline content (the anonymous items dissolve) wraps it again.
  LayoutNode* RemoveChild(LayoutNode* child) override;
  // Moves inline content left directly in `container` (a flex or grid container) into one
  // anonymous block, its item; nothing while the document is torn down.
  static void WrapInlineContent(BlockFlowBox* container);

  // The container's min-content and max-content widths from its items' contributions: along a
  // row, side by side (the widest item alone for the min-content width of a wrapping row);
  // along a column, the widest item.
  runtime_base::SubpixelPair ContentIntrinsicWidths() override;

  // The first baseline of the first line (of its first item with a baseline), below the top; an
  // inline-level container sits on its line by it.
  int32_t FirstLineBaselineOffset() const override;
  int32_t InlineLevelBaseline(LineDirection direction) const override;

  // The definite content height a percentage inside `child` (an item) resolves against, or
  // indefinite. Along the main axis (a column's item): the item's flexed size, once the
  // container's main size is definite. Across it (a row's item): the item's stretched size.
  SubpixelLength FlexMainSizeForPercentage(const BoxLayoutNode& child) const;
  SubpixelLength FlexCrossSizeForPercentage(const BoxLayoutNode& child) const;
  // The answer of the two above that applies to `child`: the main one when the container's main
  // axis runs along the child's block axis.
  SubpixelLength ItemHeightForPercentage(const BoxLayoutNode& child) const;

  // What its axes are, read from the style.
  bool IsColumn() const;
  bool IsMainReversed() const;
  bool Wraps() const;

 protected:
  void LayOutContent(bool relayout_children) override;

 private:
  struct Item;
  struct Line;
  void LayOutItems(bool relayout_children);
  // The flexible lengths of one line of `count` items in a main size of `main_size`, `gaps`
  // being the gaps between them: each item's target main size.
  static void ResolveFlexibleLengths(Item* items, size_t count, SubpixelLength main_size,
                                     SubpixelLength gaps);

  const bool legacy_;
  // Whether the main size of the layout under way (or the last) was definite.
  bool main_size_definite_ = false;
  // The first baseline the last layout found (pixels below the top, -1: none).
  int32_t first_baseline_ = -1;
  // The items' heights before stretching (column items' main sizes before flexing).
  NaturalHeightCache natural_heights_;
};

// The legacy container's values (box-orient, box-direction, box-pack, box-align), as stored.
struct LegacyBoxValues {
  bool vertical = false;
  bool reverse = false;
  // 0 start, 1 end, 2 center, 3 justify.
  uint32_t pack = 0;
  // 0 stretch, 1 start, 2 end, 3 center, 4 baseline.
  uint32_t align = 0;
};
LegacyBoxValues LegacyBoxValuesOf(const ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLEX_LAYOUT_BOX_H_
