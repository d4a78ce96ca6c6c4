#include "engine/layout/text_field_boxes.h"

#include <algorithm>
#include <vector>

#include "engine/layout/subpixel_division.h"
#include "runtime_base/layout/layout_lengths.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::SubpixelPair;

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

// A part's fixed start and end margins (auto and percentages count as 0, as in the row's
// intrinsic widths).
SubpixelLength InlineMargins(const BoxLayoutNode& box, SubpixelLength available) {
  if (box.style() == nullptr) return SubpixelLength();
  const Length(&margins)[4] = box.style()->box().margins;
  const uint32_t mode = box.WritingModeOf();
  const bool ltr = box.IsLeftToRight();
  return runtime_base::LengthMinimumValue(runtime_base::LengthQuadStart(margins, mode, ltr),
                                          available) +
         runtime_base::LengthMinimumValue(runtime_base::LengthQuadEnd(margins, mode, ltr),
                                          available);
}

SubpixelLength MarginStartOf(const BoxLayoutNode& box, SubpixelLength available) {
  if (box.style() == nullptr) return SubpixelLength();
  return runtime_base::LengthMinimumValue(
      runtime_base::LengthQuadStart(box.style()->box().margins, box.WritingModeOf(),
                                    box.IsLeftToRight()),
      available);
}

// A part on the row: its border-box width as it is being shared out, and what bounds it.
struct RowItem {
  BoxLayoutNode* box;
  SubpixelLength width;
  SubpixelLength margins;
  SubpixelLength minimum;
  float grow;
  float shrink;
};

bool IsRowItem(const LayoutNode& node) { return node.IsBox() && !node.IsOutOfFlowPositioned(); }

// Shares `free_space` (positive: room to grow into; negative: overflow to take back) among the
// items by their grow factors, or by their shrink factors weighted by their widths, never taking
// an item below its minimum. One pass: what a clamped item cannot give up stays as overflow.
void ShareFreeSpace(std::vector<RowItem>* items, SubpixelLength free_space) {
  const bool growing = free_space > SubpixelLength();
  double total = 0;
  for (const RowItem& item : *items) {
    total += growing ? item.grow : static_cast<double>(item.shrink) * item.width.Raw();
  }
  if (total <= 0) return;
  // The running share keeps the rounding from leaving a gap: the items' new widths add up to
  // exactly what was free.
  double weight_so_far = 0;
  int64_t given_so_far = 0;
  for (RowItem& item : *items) {
    const double weight = growing ? item.grow : static_cast<double>(item.shrink) * item.width.Raw();
    if (weight <= 0) continue;
    weight_so_far += weight;
    const int64_t given = static_cast<int64_t>(free_space.Raw() * (weight_so_far / total));
    const SubpixelLength share =
        SubpixelLength::FromRaw(static_cast<int32_t>(given - given_so_far));
    given_so_far = given;
    item.width = std::max(item.width + share, item.minimum);
  }
}

}  // namespace

SubpixelPair TextFieldContainerBox::ContentIntrinsicWidths() {
  if (ChildrenInline()) return BlockFlowBox::ContentIntrinsicWidths();
  SubpixelLength min;
  SubpixelLength max;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!IsRowItem(*node)) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    const SubpixelLength margins = InlineMargins(*box, SubpixelLength());
    min += box->MinPreferredLogicalWidth() + margins;
    max += box->MaxPreferredLogicalWidth() + margins;
  }
  return {min, max};
}

void TextFieldContainerBox::LayOutContent(bool relayout_children) {
  if (ChildrenInline()) {
    BlockFlowBox::LayOutContent(relayout_children);
    return;
  }
  const SubpixelLength before = BorderAndPaddingBefore();
  const SubpixelLength after = BorderAndPaddingAfter() + BlockDirectionScrollbar();
  const SubpixelLength available = Max0(ContentLogicalWidth());
  SetLogicalHeight(before);
  ResetPaginationState();

  // Each part's width before sharing: its fixed width, else its widest content, within its
  // limits (an auto minimum lets it shrink to its border and padding).
  std::vector<RowItem> items;
  SubpixelLength used;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!IsRowItem(*node)) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->style() == nullptr) continue;
    RowItem item{box, SubpixelLength(), InlineMargins(*box, available), SubpixelLength(), 0, 0};
    const Length& width = box->StyleLogicalWidth();
    const SubpixelLength base =
        width.IsAuto() ? box->MaxPreferredLogicalWidth()
                       : box->ResolveLogicalWidthFor(kMainSize, width, available, this);
    item.width = box->ClampLogicalWidthByMinMax(base, available, this);
    item.minimum = std::min(
        item.width,
        box->ResolveLogicalWidthFor(kMinSize, box->StyleLogicalMinWidth(), available, this));
    item.minimum = std::max(item.minimum, box->BorderAndPaddingLogicalWidth());
    item.grow = std::max(0.0f, box->style()->extra().flex->grow);
    item.shrink = std::max(0.0f, box->style()->extra().flex->shrink);
    used += item.width + item.margins;
    items.push_back(item);
  }
  if (used != available) ShareFreeSpace(&items, available - used);

  // Each part laid out at its width, placed from the start edge along the row.
  SubpixelLength row_height;
  SubpixelLength position;
  for (RowItem& item : items) {
    BoxLayoutNode* box = item.box;
    ComputeChildBlockMargins(box);
    BoxExtraData& extra = box->EnsureRareData();
    const SubpixelLength content_width = Max0(item.width - box->BorderAndPaddingLogicalWidth());
    if (relayout_children || extra.override_content_logical_width != content_width) {
      box->SetFlagA(LayoutNode::kNeedsSelfLayout);
    }
    // The width stays with the part: a later layout of the part alone keeps its place on the row.
    extra.override_content_logical_width = content_width;
    box->Layout();
    const SubpixelLength start = position + MarginStartOf(*box, available);
    const SubpixelLength left =
        IsLeftToRight() ? BorderAndPaddingLogicalLeft() + start
                        : BorderAndPaddingLogicalLeft() + available - start - box->LogicalWidth();
    box->SetLogicalLeft(left);
    position += item.margins + box->LogicalWidth();
    row_height =
        std::max(row_height, box->MarginBefore() + box->LogicalHeight() + box->MarginAfter());
  }
  // Across the row each part is centred.
  for (RowItem& item : items) {
    BoxLayoutNode* box = item.box;
    const SubpixelLength outer = box->MarginBefore() + box->LogicalHeight() + box->MarginAfter();
    box->SetLogicalTop(before + DivideSubpixelLength(row_height - outer, 2) + box->MarginBefore());
  }
  SetLogicalHeight(before + row_height + after);
}

int32_t TextFieldEditorBox::InlineLevelBaseline(LineDirection direction) const {
  if (!ChildrenInline()) return BlockFlowBox::InlineLevelBaseline(direction);
  const runtime_base::LineBoxSequence* lines = const_cast<TextFieldEditorBox*>(this)->line_boxes();
  if (!lines->empty()) return lines->lines().back().baseline.Raw() / 64;
  return EmptyLineBaseline(*this, direction);
}

void TextFieldEditorBox::LayOutContent(bool relayout_children) {
  BlockFlowBox::LayOutContent(relayout_children);
  if (!ChildrenInline() || !line_boxes()->empty()) return;
  SetLogicalHeight(LogicalHeight() +
                   LineHeightForLine(false, kHorizontalLines, kPositionOfInteriorLineBoxes));
}

}  // namespace engine
