// The box-alignment values flex and grid containers read from their styles, resolved into what
// their layouts act on: an item's self-alignment (align-self against the container's
// align-items, justify-self against justify-items), the content distribution of
// justify-content and align-content, and the gaps between tracks and flex lines.
//
//   FlexSelfAlignment align = ResolvedFlexSelfAlignment(item, container);
//   ContentDistribution justify = JustifyContentOf(*container.style());
//   DistributeContent(justify, free, count, false, false, &offset, &between);
//
// Pure functions of styles; main thread like the layouts that call them.

#ifndef ENGINE_LAYOUT_FLEX_GRID_ALIGNMENT_H_
#define ENGINE_LAYOUT_FLEX_GRID_ALIGNMENT_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/layout/box_layout_node.h"

namespace engine {

// Where an item goes across its line (flex) or in its area (grid). kStart and kEnd follow the
// container's writing mode; kFlexStart and kFlexEnd its cross-start and cross-end sides.
enum class FlexSelfAlignment : uint8_t {
  kStretch,
  kFlexStart,
  kFlexEnd,
  kStart,
  kEnd,
  kCenter,
  kBaseline,
  // The items' last baselines line up, the group sitting at the end side.
  kLastBaseline,
};

// The stored self-alignment position (the low nibble of an alignment word): 0 auto, 1 normal,
// 2 stretch, 3 baseline, 4 last baseline, 5 center, 6 start, 7 end, 8 self-start, 9 self-end,
// 10 flex-start, 11 flex-end, 12 left, 13 right.
FlexSelfAlignment SelfAlignmentFromPosition(uint32_t position, bool normal_stretches);

// An item's align-self, its auto (and an anonymous item's) taking the container's align-items;
// normal stretches.
FlexSelfAlignment ResolvedFlexSelfAlignment(const BoxLayoutNode& item,
                                            const BoxLayoutNode& container);
// An item's justify-self against the container's justify-items (grids); normal stretches a box
// that is not replaced.
FlexSelfAlignment ResolvedJustifySelfAlignment(const BoxLayoutNode& item,
                                               const BoxLayoutNode& container);

// The baseline `box` aligns by in a flex line or a grid row, below its border-box top: its first
// line's (`last` false) or its last line's; without one, its border box's bottom edge.
SubpixelLength ItemBaselineOffset(const BoxLayoutNode& box, bool last);

// The older container's box-align value (0 stretch, 1 start, 2 end, 3 center, 4 baseline).
FlexSelfAlignment LegacySelfAlignment(uint32_t align);

// A content-distribution value: a position (the low nibble: 0 normal, 1 baseline, 2 last
// baseline, 3 center, 4 start, 5 end, 6 flex-start, 7 flex-end, 8 left, 9 right) and a
// distribution (0 none, 1 space-between, 2 space-around, 3 space-evenly, 4 stretch).
struct ContentDistribution {
  uint32_t position = 0;
  uint32_t distribution = 0;
  bool IsStretch() const { return distribution == 4 || (distribution == 0 && position == 0); }
};
ContentDistribution JustifyContentOf(const ComputedStyle& style);
ContentDistribution AlignContentOf(const ComputedStyle& style);
// The older container's box-pack value (0 start, 1 end, 2 center, 3 justify).
ContentDistribution LegacyPackDistribution(uint32_t pack);

// Whether the physical positions of `distribution` (start, end, left, right) land on the far
// side of a main axis that runs reversed (`reversed`) or, for a row, right to left.
bool JustifyPhysicalFlip(const ContentDistribution& distribution, bool reversed, bool column,
                         bool ltr);

// Shares out `free` (may be negative: then nothing is shared and the position falls back to
// start, as the safe alignment does for the distributions) among `count` subjects: the offset
// before the first and the extra room between neighbours. `flip` turns start and end round
// (the axis's start side is its far side). Normal and stretch place at the start.
void DistributeContent(const ContentDistribution& distribution, SubpixelLength free, int32_t count,
                       bool stretch_is_default, bool flip, SubpixelLength* offset,
                       SubpixelLength* between);

// The gap between neighbouring items along rows (`along_rows`: the column gap) or between rows
// (the row gap), 0 for normal. A percentage is of `percent_basis`, the container's content size
// along that axis; it comes to 0 where that size is indefinite (as while the container's
// intrinsic sizes are worked out).
SubpixelLength FlexGapOf(const BoxLayoutNode& container, bool along_rows,
                         SubpixelLength percent_basis);

// The sum of `box`'s fixed start and end margins in `container`'s terms (auto counts 0).
SubpixelLength InlineMarginsOf(const BoxLayoutNode& box, const BoxLayoutNode& container,
                               SubpixelLength available);

// Whether `container` lays out lines of its own: its children are inline and some of them are
// content (text or inline boxes), not only floats and out-of-flow boxes. Flex and grid
// containers wrap their inline content in anonymous items, so this holds only for a container
// left with inline children after its other children went.
bool HoldsInlineContent(const LayoutNode& container);

// The border-box heights a container's items take at their override widths without a height of
// the container's (before stretching), kept from one layout to the next: an item that needs no
// layout and keeps its width is not laid out again to learn it. This keeps nested flex and grid
// containers from laying each level out twice per layout of the level above, which doubles with
// every level. The container owns the cache; entries of items that went are dropped by Trim.
class NaturalHeightCache {
 public:
  // `box`'s height at its current override width with no override height; lays it out that way
  // unless the last answer still holds (`relayout` forces it).
  SubpixelLength NaturalHeight(BoxLayoutNode* box, bool relayout);
  // Keeps only the entries of `live` once the cache holds many more.
  void Trim(const std::vector<BoxLayoutNode*>& live);

 private:
  struct Entry {
    SubpixelLength width;
    SubpixelLength height;
  };
  std::unordered_map<const BoxLayoutNode*, Entry> entries_;
};

// Whether percentage heights below `box` (a block container) resolved against its height: an
// item given a definite height lays out again for them even at the height it had.
bool HoldsPercentHeightBoxes(const BoxLayoutNode& box);

// `box`'s min-content and max-content widths, worked out once: each query of a box that needs
// layout works them out again (through its whole subtree), so a layout asks once per item.
runtime_base::SubpixelPair PreferredWidthsOf(const BoxLayoutNode& box);
// min(max(min-content, available), max-content) of `widths`.
SubpixelLength ShrinkToFit(const runtime_base::SubpixelPair& widths, SubpixelLength available);

// `length` times `count`, saturating.
SubpixelLength TimesCount(SubpixelLength length, int64_t count);

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLEX_GRID_ALIGNMENT_H_
