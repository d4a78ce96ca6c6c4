/*
 * Turns the packed alignment words and gap values of a style into the alignments, offsets and
 * lengths that flex layout acts on. Self-alignment runs from a word to a position, the container's
 * standing in where the item has none of its own, and then to a FlexSelfAlignment. Content
 * distribution is unpacked into a ContentDistribution; JustifyPhysicalFlip settles which way the
 * main axis makes it face, and DistributeContent turns it and the free space into an offset and a
 * spacing. NaturalHeightCache is the one part that keeps state between calls and lays boxes out,
 * so its answers depend on the layout flags and override sizes a box has at the time.
 */
#include "engine/layout/flex_grid_alignment.h"

#include <algorithm>

#include "engine/layout/block_container_box.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_grid_data.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

// The slots of the alignment words.
constexpr int kAlignContentSlot = 0;
constexpr int kAlignItemsSlot = 1;
constexpr int kAlignSelfSlot = 2;
constexpr int kJustifyContentSlot = 3;
constexpr int kJustifyItemsSlot = 4;
constexpr int kJustifySelfSlot = 5;

// ColumnData::flags bit 2: the column gap is normal.
constexpr uint32_t kColumnGapNormalFlag = 4;

// Dereferences the style without a null test, so callers such as SelfPosition check it first.
uint32_t Word(const ComputedStyle& style, int slot) { return style.extra().alignment_words[slot]; }

// The item's own position, or (auto, normal, and an anonymous item's) the container's.
uint32_t SelfPosition(const BoxLayoutNode& item, const BoxLayoutNode& container, int self_slot,
                      int items_slot) {
  uint32_t position = item.style() != nullptr ? Word(*item.style(), self_slot) & 0xF : 0;
  // The container's value replaces auto outright, but replaces normal only when it says something
  // more specific: item 1 with container 5 gives 5 (center), while item 1 with container 0 stays
  // 1.
  if (position <= 1 && container.style() != nullptr) {
    const uint32_t from_container = Word(*container.style(), items_slot) & 0xF;
    if (position == 0 || from_container > 1) position = from_container;
  }
  return position;
}

}  // namespace

// Callers pass the resolved position, so 0 or 1 here means that neither the item nor the container
// chose one. Start (6), self-start (8), left (12) and unknown values share the default; self-end
// is treated as the container's end.
FlexSelfAlignment SelfAlignmentFromPosition(uint32_t position, bool normal_stretches) {
  switch (position) {
    case 0:
    case 1:
      return normal_stretches ? FlexSelfAlignment::kStretch : FlexSelfAlignment::kStart;
    case 2:
      return FlexSelfAlignment::kStretch;
    case 3:
      return FlexSelfAlignment::kBaseline;
    case 4:
      return FlexSelfAlignment::kLastBaseline;
    case 7:
    case 9:
    case 13:
      return FlexSelfAlignment::kEnd;
    case 5:
      return FlexSelfAlignment::kCenter;
    case 10:
      return FlexSelfAlignment::kFlexStart;
    case 11:
      return FlexSelfAlignment::kFlexEnd;
    default:
      return FlexSelfAlignment::kStart;
  }
}

FlexSelfAlignment ResolvedFlexSelfAlignment(const BoxLayoutNode& item,
                                            const BoxLayoutNode& container) {
  return SelfAlignmentFromPosition(SelfPosition(item, container, kAlignSelfSlot, kAlignItemsSlot),
                                   /*normal_stretches=*/!item.ShouldSizeAsReplaced());
}

FlexSelfAlignment ResolvedJustifySelfAlignment(const BoxLayoutNode& item,
                                               const BoxLayoutNode& container) {
  uint32_t position = SelfPosition(item, container, kJustifySelfSlot, kJustifyItemsSlot);
  // Left and right are the line-left and line-right sides.
  if (position == 12)
    return container.IsLeftToRight() ? FlexSelfAlignment::kStart : FlexSelfAlignment::kEnd;
  if (position == 13)
    return container.IsLeftToRight() ? FlexSelfAlignment::kEnd : FlexSelfAlignment::kStart;
  // Baselines along the inline axis fall back to start.
  if (position == 3) return FlexSelfAlignment::kStart;
  return SelfAlignmentFromPosition(position, /*normal_stretches=*/!item.ShouldSizeAsReplaced());
}

SubpixelLength ItemBaselineOffset(const BoxLayoutNode& box, bool last) {
  // -1 marks a missing baseline, because 0 is a real one at the very top of the box. The values
  // come from layout, so the box must be laid out before this is asked.
  int32_t baseline = -1;
  if (box.IsBlockContainer()) {
    const auto& block = static_cast<const BlockContainerBox&>(box);
    baseline = last ? block.InlineLevelBaseline(BoxLayoutNode::kHorizontalLines)
                    : block.FirstLineBaselineOffset();
  }
  return baseline >= 0 ? SubpixelLength::FromInt(baseline) : box.LogicalHeight();
}

FlexSelfAlignment LegacySelfAlignment(uint32_t align) {
  switch (align) {
    case 1:
      return FlexSelfAlignment::kFlexStart;
    case 2:
      return FlexSelfAlignment::kFlexEnd;
    case 3:
      return FlexSelfAlignment::kCenter;
    case 4:
      return FlexSelfAlignment::kBaseline;
    default:
      return FlexSelfAlignment::kStretch;
  }
}

// Bits 0-3 hold the position and bits 4-6 the distribution: a word of 0x16 gives position 6
// (flex-start) and distribution 1 (space-between).
ContentDistribution JustifyContentOf(const ComputedStyle& style) {
  const uint32_t word = Word(style, kJustifyContentSlot);
  return {word & 0xF, (word >> 4) & 7};
}

ContentDistribution AlignContentOf(const ComputedStyle& style) {
  const uint32_t word = Word(style, kAlignContentSlot);
  return {word & 0xF, (word >> 4) & 7};
}

ContentDistribution LegacyPackDistribution(uint32_t pack) {
  switch (pack) {
    case 1:
      return {7, 0};
    case 2:
      return {3, 0};
    case 3:
      return {6, 1};
    default:
      return {6, 0};
  }
}

// Flex-start, flex-end, center and normal return false here because they already follow the main
// axis or ignore its direction. For left in a row, left-to-right and unreversed gives no flip,
// right-to-left or reversed alone gives a flip, and both together cancel out.
bool JustifyPhysicalFlip(const ContentDistribution& distribution, bool reversed, bool column,
                         bool ltr) {
  switch (distribution.position) {
    case 4:  // start
    case 5:  // end
      return reversed;
    case 8:  // left
    case 9:  // right
      // Along a row the main-start side is the left one of a left-to-right, unreversed row.
      return column ? reversed : (ltr == reversed);
    default:
      return false;
  }
}

// Works in raw subpixel units with truncating division, so a remainder stays after the last
// subject. With 100 raw units and 4 subjects, space-between puts 33 between neighbours and
// space-evenly puts 20 before the first and between each pair.
void DistributeContent(const ContentDistribution& distribution, SubpixelLength free, int32_t count,
                       bool stretch_is_default, bool flip, SubpixelLength* offset,
                       SubpixelLength* between) {
  *offset = SubpixelLength();
  *between = SubpixelLength();
  if (count <= 0) return;
  const bool positive = free > SubpixelLength();
  // A nonzero distribution of 1 to 4 returns from this switch, so the position and `flip` count
  // only when there is no distribution.
  switch (distribution.distribution) {
    case 1:  // space-between
      // A single subject has no neighbour to be spaced from; the test on the count also keeps the
      // divisor from being zero.
      if (positive && count > 1) *between = SubpixelLength::FromRaw(free.Raw() / (count - 1));
      return;
    case 2:  // space-around
      if (positive) {
        *between = SubpixelLength::FromRaw(free.Raw() / count);
        *offset = between->Half();
      } else {
        *offset = free.Half();
      }
      return;
    case 3:  // space-evenly
      if (positive) {
        *between = SubpixelLength::FromRaw(free.Raw() / (count + 1));
        *offset = *between;
      } else {
        *offset = free.Half();
      }
      return;
    case 4:  // stretch: the caller grows what it stretches
      return;
    default:
      break;
  }
  (void)stretch_is_default;
  switch (distribution.position) {
    case 3:  // center
      *offset = free.Half();
      return;
    case 5:  // end
    case 7:  // flex-end
    case 9:  // right
      *offset = flip ? SubpixelLength() : free;
      return;
    case 4:  // start
    case 8:  // left
      *offset = flip ? free : SubpixelLength();
      return;
    default:  // normal, flex-start, baselines
      return;
  }
}

SubpixelLength FlexGapOf(const BoxLayoutNode& container, bool along_rows,
                         SubpixelLength percent_basis) {
  const ComputedStyle* style = container.style();
  if (style == nullptr) return SubpixelLength();
  // Without a definite basis the percentage gives 0; otherwise 10 percent of 300 gives 30.
  auto of_basis = [&](float percent) {
    if (percent_basis.IsIndefinite()) return SubpixelLength();
    return std::max(SubpixelLength(),
                    SubpixelLength::FromDouble(percent_basis.ToFloat() * percent / 100.0));
  };
  if (along_rows) {
    const runtime_base::ColumnData& columns = *style->extra().columns;
    if ((columns.flags & kColumnGapNormalFlag) != 0) return SubpixelLength();
    // A negative percentage means that the gap is a plain length, so 0 percent still counts as a
    // percentage.
    if (columns.gap_percent >= 0) return of_basis(columns.gap_percent);
    return std::max(SubpixelLength(), SubpixelLength::FromFloat(columns.gap));
  }
  const runtime_base::GridData& grid = *style->extra().grid;
  if (grid.row_gap_percent >= 0) return of_basis(grid.row_gap_percent);
  return std::max(SubpixelLength(), SubpixelLength::FromFloat(grid.row_gap));
}

// Sides are picked by the container's writing mode and direction, since the item's own may differ.
// Percentages resolve against `available`; the intrinsic width pass hands in zero, so they add
// nothing there.
SubpixelLength InlineMarginsOf(const BoxLayoutNode& box, const BoxLayoutNode& container,
                               SubpixelLength available) {
  if (box.style() == nullptr) return SubpixelLength();
  const Length(&margins)[4] = box.style()->box().margins;
  const uint32_t mode = container.WritingModeOf();
  const bool ltr = container.IsLeftToRight();
  return runtime_base::LengthMinimumValue(runtime_base::LengthQuadStart(margins, mode, ltr),
                                          available) +
         runtime_base::LengthMinimumValue(runtime_base::LengthQuadEnd(margins, mode, ltr),
                                          available);
}

bool HoldsInlineContent(const LayoutNode& container) {
  if (!container.ChildrenInline()) return false;
  for (const LayoutNode* child = container.FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (!child->IsFloating() && !child->IsOutOfFlowPositioned()) return true;
  }
  return false;
}

SubpixelLength NaturalHeightCache::NaturalHeight(BoxLayoutNode* box, bool relayout) {
  BoxExtraData& extra = box->EnsureRareData();
  auto found = entries_.find(box);
  // A hit returns the natural height even while the box still carries a stretched override height,
  // and leaves that override in place. This is what lets an unchanged stretched item go through a
  // layout without being laid out twice.
  if (!relayout && !box->NeedsLayout() && found != entries_.end() &&
      found->second.width == extra.override_content_logical_width) {
    return found->second.height;
  }
  // An override height left from an earlier stretch would come straight back as the answer, so it
  // is cleared and the box marked for layout.
  if (!extra.override_content_logical_height.IsIndefinite()) {
    extra.override_content_logical_height = SubpixelLength::Indefinite();
    box->SetFlagA(LayoutNode::kNeedsSelfLayout);
  }
  if (relayout) box->SetFlagA(LayoutNode::kNeedsSelfLayout);
  BoxLayoutNode::ComputeChildBlockMargins(box);
  box->Layout();
  entries_[box] = {extra.override_content_logical_width, box->LogicalHeight()};
  return box->LogicalHeight();
}

void NaturalHeightCache::Trim(const std::vector<BoxLayoutNode*>& live) {
  // The slack avoids rebuilding the map on each layout: with 3 live items, up to 14 entries stay
  // before anything is dropped.
  if (entries_.size() <= live.size() * 2 + 8) return;
  std::unordered_map<const BoxLayoutNode*, Entry> kept;
  for (const BoxLayoutNode* box : live) {
    auto found = entries_.find(box);
    if (found != entries_.end()) kept.emplace(*found);
  }
  entries_.swap(kept);
}

bool HoldsPercentHeightBoxes(const BoxLayoutNode& box) {
  return box.IsBlockContainer() &&
         static_cast<const BlockContainerBox&>(box).HasPercentHeightDescendants();
}

runtime_base::SubpixelPair PreferredWidthsOf(const BoxLayoutNode& box) {
  // The minimum is asked for first because that query brings the widths up to date; the maximum is
  // then read from the stored geometry.
  const SubpixelLength min = box.MinPreferredLogicalWidth();
  return {min, box.geometry().max_preferred_logical_width};
}

SubpixelLength ShrinkToFit(const runtime_base::SubpixelPair& widths, SubpixelLength available) {
  // With widths 50 and 200, an available 120 gives 120, 30 gives 50 and 300 gives 200.
  return std::min(std::max(widths.first, available), widths.second);
}

SubpixelLength TimesCount(SubpixelLength length, int64_t count) {
  // The product is formed in 64 bits and clamped before it is narrowed, so a large gap times many
  // items saturates instead of wrapping round.
  return SubpixelLength::FromRaw(SubpixelLength::Clamp(int64_t{length.Raw()} * count));
}

}  // namespace engine
