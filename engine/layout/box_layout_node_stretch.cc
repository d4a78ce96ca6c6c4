// Whether a box's auto width fits its content or stretches: the flex, grid and older-box item
// rules of the logical width computation.

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/flex_layout_box.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

// The slots of the alignment words: align-items, align-self, justify-items, justify-self.
constexpr int kAlignItemsSlot = 1;
constexpr int kAlignSelfSlot = 2;
constexpr int kJustifyItemsSlot = 4;
constexpr int kJustifySelfSlot = 5;
constexpr uint32_t kStretchPosition = 2;

// The box's self-alignment position from `self_slot`, an anonymous box's 0 taking its parent's
// `items_slot`; below 2 (auto, normal), the containing block's default.
uint32_t ResolvedSelfPosition(const BoxLayoutNode& box, int self_slot, int items_slot) {
  uint32_t position =
      box.style() != nullptr ? box.style()->extra().alignment_words[self_slot] & 0xF : 0;
  if (position == 0 && box.IsAnonymous() && box.Parent() != nullptr &&
      box.Parent()->style() != nullptr) {
    position = box.Parent()->style()->extra().alignment_words[items_slot] & 0xF;
  }
  if (position < 2) {
    const BlockContainerBox* cb = box.ContainingBlock();
    position = cb != nullptr ? static_cast<uint32_t>(cb->DefaultChildSelfAlignment(box))
                             : kStretchPosition;
  }
  return position;
}

bool HasAutoInlineMargin(const BoxLayoutNode& box) {
  if (box.style() == nullptr) return false;
  const Length(&margins)[4] = box.style()->box().margins;
  return runtime_base::LengthQuadStart(margins, box.WritingModeOf(), box.IsLeftToRight())
             .IsAuto() ||
         runtime_base::LengthQuadEnd(margins, box.WritingModeOf(), box.IsLeftToRight()).IsAuto();
}

const FlexLayoutBox* FlexParent(const BoxLayoutNode& box) {
  if (box.IsInlineLevel() || box.IsFloating() || box.IsOutOfFlowPositioned()) return nullptr;
  return dynamic_cast<const FlexLayoutBox*>(box.Parent());
}

// The tags whose auto width fits their content, interned once and never released (layout runs on
// the main thread, whose strings they are): asking costs comparisons of records, not a string
// made, looked up and freed for every box at every layout.
struct FitContentTagNames {
  InternedString controls[4] = {InternedString("input"), InternedString("select"),
                                InternedString("button"), InternedString("textarea")};
  InternedString legend{"legend"};
};

const FitContentTagNames& FitContentTags() {
  static const FitContentTagNames* const names = new FitContentTagNames();
  return *names;
}

}  // namespace

bool BoxLayoutNode::ColumnFlexItemStretches() const {
  if (HasAutoInlineMargin(*this)) return false;
  return ResolvedSelfPosition(*this, kAlignSelfSlot, kAlignItemsSlot) == kStretchPosition;
}

bool BoxLayoutNode::StretchesInColumnFlex() const {
  const FlexLayoutBox* flex = FlexParent(*this);
  if (flex == nullptr || !flex->IsColumn()) return false;
  if (flex->IsLegacyFlexibleBox()) return LegacyBoxValuesOf(*flex->style()).align == 0;
  return !flex->Wraps() && ColumnFlexItemStretches();
}

bool BoxLayoutNode::StretchesLogicalWidth() const {
  if (style() == nullptr || !StyleLogicalWidth().IsAuto() || HasAutoInlineMargin(*this)) {
    return false;
  }
  const BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr) return false;
  const bool orthogonal = cb->IsHorizontal() != IsHorizontal();
  const uint32_t position = orthogonal
                                ? ResolvedSelfPosition(*this, kAlignSelfSlot, kAlignItemsSlot)
                                : ResolvedSelfPosition(*this, kJustifySelfSlot, kJustifyItemsSlot);
  return position == kStretchPosition;
}

bool BoxLayoutNode::WidthFitsContent(const Length& length) const {
  if (IsFloating() || IsOutOfFlowPositioned() || (IsInlineLevel() && IsInlineBlockOrTable())) {
    return true;
  }
  const LayoutNode* parent = Parent();
  if (parent != nullptr && !IsInlineLevel()) {
    if (parent->IsOfKind(kLayoutKindGridContainer)) return !StretchesLogicalWidth();
    if (const FlexLayoutBox* flex = FlexParent(*this)) {
      if (flex->IsLegacyFlexibleBox()) {
        return !flex->IsColumn() || LegacyBoxValuesOf(*flex->style()).align != 0;
      }
      if (!flex->IsColumn() || flex->Wraps() || !ColumnFlexItemStretches()) return true;
    }
  }
  // A form control asks for an auto width that fits its content of its own accord, unless it
  // stretches across a column; what remains fits content when its writing mode is orthogonal to
  // its containing block's.
  if (length.IsAuto() && !StretchesInColumnFlex() && AutoWidthFitsContent()) return true;
  const BlockContainerBox* cb = ContainingBlock();
  return cb != nullptr && cb->IsHorizontal() != IsHorizontal();
}

bool BoxLayoutNode::AutoWidthFitsContent() const {
  if (IsAnonymous()) return false;
  const Node* node = GetNode();
  if (node == nullptr || !node->IsElementNode()) return false;
  const auto& element = static_cast<const Element&>(*node);
  const FitContentTagNames& tags = FitContentTags();
  for (const InternedString& tag : tags.controls) {
    if (element.HasHtmlTagName(tag)) return true;
  }
  if (!element.HasHtmlTagName(tags.legend)) return false;
  // A sticky legend counts as in flow.
  const uint32_t position = style() != nullptr ? PositionKind(*style()) : 0;
  return position != kPositionAbsolute && position != kPositionFixed;
}

}  // namespace engine
