// Boxes laid out into pages: which break values a box honours, the page geometry a block sees
// (every page one height, from the layout view while the document is paginated), and where
// forced breaks and boxes that may not be broken move content. Column flows do not exist yet,
// so column break values are never honoured.

#include <algorithm>

#include "engine/css/resolver/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/layout/fragmentation_breaks.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

const LayoutView* ViewOf(const LayoutNode& node) {
  Document* document = node.GetDocument();
  LayoutNode* view = document != nullptr ? document->layout_view() : nullptr;
  return view != nullptr && view->IsLayoutView() ? static_cast<const LayoutView*>(view) : nullptr;
}

SubpixelLength PageHeightOf(const LayoutNode& node) {
  const LayoutView* view = ViewOf(node);
  return view != nullptr ? view->page_logical_height() : SubpixelLength();
}

}  // namespace

// --- Break values ---

bool BoxLayoutNode::BreakBetweenIsControllable(uint8_t value) const {
  if (value == kBreakAuto) return true;
  if (IsInlineLevel() || IsFloating() || IsOutOfFlowPositioned()) return false;
  const BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr || !cb->IsBlockFlow()) return false;
  // Only the document's pages fragment yet: a floating or out-of-flow block above the box
  // keeps its content in one piece.
  for (const BlockContainerBox* block = cb; block != nullptr && !block->IsLayoutView();
       block = block->ContainingBlock()) {
    if (block->IsFloating() || block->IsOutOfFlowPositioned()) return false;
  }
  return PageHeightOf(*this) != SubpixelLength() && !IsColumnBreakValue(value);
}

bool BoxLayoutNode::BreakInsideIsControllable(uint8_t value) const {
  if (value == kBreakInsideAuto) return true;
  if (value == kBreakInsideAvoidColumn) return false;
  return PageHeightOf(*this) != SubpixelLength();
}

uint8_t BoxLayoutNode::BreakBefore() const {
  if (style() == nullptr) return kBreakAuto;
  const uint8_t value = static_cast<uint8_t>(style()->Bits(1, 9, 4));
  return BreakBetweenIsControllable(value) ? value : uint8_t{kBreakAuto};
}

uint8_t BoxLayoutNode::BreakAfter() const {
  if (style() == nullptr) return kBreakAuto;
  const uint8_t value = static_cast<uint8_t>(style()->Bits(1, 5, 4));
  return BreakBetweenIsControllable(value) ? value : uint8_t{kBreakAuto};
}

SubpixelLength BoxLayoutNode::PageLogicalOffset() const {
  if (PageHeightOf(*this) == SubpixelLength()) return SubpixelLength();
  SubpixelLength offset;
  for (const BoxLayoutNode* box = this; box != nullptr && !box->IsLayoutView();
       box = box->ContainingBlock()) {
    offset += box->LogicalTop();
  }
  return offset;
}

int32_t BoxLayoutNode::BreakabilityInFlow() const {
  if (TreatAsReplaced() || HasScrollableArea()) return 1;
  if (style() == nullptr) return 0;
  // break-inside, word 2 bits 9-10.
  const uint8_t inside = static_cast<uint8_t>(style()->Bits(2, 9, 2));
  if ((inside == kBreakInsideAvoid || inside == kBreakInsideAvoidPage) &&
      BreakInsideIsControllable(inside)) {
    return 2;
  }
  return 0;
}

void BoxLayoutNode::SetPaginationStrut(SubpixelLength strut) {
  if (rare_data() == nullptr && strut == SubpixelLength()) return;
  EnsureRareData().pagination_strut = strut;
}

// --- Page geometry ---

SubpixelLength BlockContainerBox::PageHeightAt(SubpixelLength) const { return PageHeightOf(*this); }

bool BlockContainerBox::PageHeightIsKnown() const {
  return PageHeightOf(*this) != SubpixelLength();
}

SubpixelLength BlockContainerBox::RemainingPageHeightAt(SubpixelLength offset,
                                                        PageBoundarySide side) const {
  const SubpixelLength height = PageHeightAt(offset);
  if (height <= SubpixelLength()) return SubpixelLength();
  const int32_t page = height.Raw();
  const int32_t at = (offset + PageLogicalOffset()).Raw();
  // The remainder on the raw values follows the sign of the offset.
  int32_t rest = page - at % page;
  if (side == kBoundaryOnFormerPage) rest %= page;
  return SubpixelLength::FromRaw(rest);
}

bool BlockContainerBox::SpansPageBreak(SubpixelLength offset, SubpixelLength height) const {
  return PageHeightAt(offset) != SubpixelLength() &&
         RemainingPageHeightAt(offset, kBoundaryOnLatterPage) < height;
}

SubpixelLength BlockContainerBox::StrutToFitContent(SubpixelLength, SubpixelLength strut,
                                                    SubpixelLength) const {
  return strut;
}

// --- Moving content to the next page ---

SubpixelLength BlockFlowBox::HonourForcedBreak(SubpixelLength offset, uint8_t value) {
  if (!IsForcedBreakValue(value) || PageHeightAt(offset) == SubpixelLength()) return offset;
  const SubpixelLength remaining = RemainingPageHeightAt(offset, kBoundaryOnLatterPage);
  if (remaining == PageHeightAt(offset)) return offset;
  if (FirstForcedBreakOffset() == SubpixelLength()) {
    EnsureExtraData().first_forced_break_offset = offset;
  }
  return offset + remaining;
}

SubpixelLength BlockFlowBox::PushUnsplittableChild(const BoxLayoutNode& child,
                                                   SubpixelLength offset) const {
  SubpixelLength height = child.LogicalHeight();
  if (child.IsFloating()) height += child.MarginBefore() + child.MarginAfter();
  if (PageHeightAt(offset) == SubpixelLength()) return offset;
  const SubpixelLength remaining = RemainingPageHeightAt(offset, kBoundaryOnLatterPage);
  if (remaining >= height) return offset;
  const SubpixelLength strut = StrutToFitContent(offset, remaining, height);
  // At the top of a page it would not fit on the next one either.
  if (remaining == strut && strut == PageHeightAt(offset)) return offset;
  if (child.IsBlockFlow()) {
    const SubpixelLength forced = static_cast<const BlockFlowBox&>(child).FirstForcedBreakOffset();
    if (forced != SubpixelLength() && forced <= remaining) return offset;
  }
  return offset + strut;
}

bool BlockFlowBox::AcceptsChildStrut() const {
  for (const BoxLayoutNode* box = this; box != nullptr;) {
    if (box->IsOutOfFlowPositioned()) return false;
    const BlockContainerBox* cb = box->ContainingBlock();
    if (cb == nullptr || !cb->IsBlockFlow()) return false;
    if (cb->ChildrenInline()) return true;
    for (const LayoutNode* sibling = box->PreviousSibling(); sibling != nullptr;
         sibling = sibling->PreviousSibling()) {
      if (!sibling->IsFloating() && !sibling->IsOutOfFlowPositioned()) return true;
    }
    box = cb;
  }
  return false;
}

bool BlockFlowBox::StrutBelongsOnBlock(int32_t line_index, SubpixelLength offset,
                                       SubpixelLength line_height,
                                       SubpixelLength page_height) const {
  if (line_index <= 1) {
    if (offset > BorderAndPaddingBefore()) return false;
    if (line_height + std::max(SubpixelLength(), offset) > page_height) return false;
    return AcceptsChildStrut();
  }
  const int32_t orphans = style() != nullptr ? style()->inherited_extra().orphans : 2;
  if (line_index > orphans) return false;
  return AcceptsChildStrut();
}

}  // namespace engine
