// Counting what block layouts do, for the frame view's layout statistics.

#include "engine/layout/layout_statistics.h"

#include <algorithm>

#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Indexed by LayoutStatisticsCounter, so the order must follow that enum exactly. An initializer
// missing at the end would compile and leave a null name.
constexpr const char* kCounterNames[kLayoutStatCount] = {
    "widthChanges", "heightChanges", "blocksSizeChanged", "blocksSizeUnchanged",
    "nodes",        "firstLayouts",  "needingSelfLayout", "needingPositionedMovement",
    "outOfFlow",    "tableCells",    "floating",          "multiColumn",
    "withLayer",    "textNodes",     "textCharacters",    "depth",
    "maxDepth",
};

}  // namespace

// Valid counters run from 0 to 16; kLayoutStatCount itself (17) and negative values give an empty
// string, not null.
const char* LayoutCounterName(int32_t counter) {
  return counter >= 0 && counter < kLayoutStatCount ? kCounterNames[counter] : "";
}

void CountLayoutNodeKinds(LayoutStatisticsCounters* counters, const LayoutNode& node) {
  if (counters == nullptr) return;
  int32_t* v = counters->values;
  ++v[kLayoutStatNodes];
  // The kinds are not exclusive: a floating box in its first layout raises both counters as well
  // as the total. The flags are read as they stand at the call, so it matters whether the layout
  // has already updated them.
  if (!node.HasFlagA(LayoutNode::kEverHadLayout)) ++v[kLayoutStatFirstLayouts];
  if (node.HasFlagA(LayoutNode::kNeedsSelfLayout)) ++v[kLayoutStatNeedingSelfLayout];
  if (node.HasFlagA(LayoutNode::kNeedsPositionedMovementLayout)) {
    ++v[kLayoutStatNeedingPositionedMovement];
  }
  if (node.IsOutOfFlowPositioned()) ++v[kLayoutStatOutOfFlow];
  if (node.IsOfKind(kLayoutKindTableCell)) ++v[kLayoutStatTableCells];
  if (node.IsFloating()) ++v[kLayoutStatFloating];
  // A column count or width is given (neither is auto).
  if (node.style() != nullptr && (node.style()->extra().columns->flags & 3u) != 3u) {
    ++v[kLayoutStatMultiColumn];
  }
  if (node.HasFlagA(LayoutNode::kHasLayer)) ++v[kLayoutStatWithLayer];
  if (const runtime_base::LayoutTextRecord* text = node.layout_text()) {
    ++v[kLayoutStatTextNodes];
    v[kLayoutStatTextCharacters] += static_cast<int32_t>(text->data().size());
  }
  // The depth is only read here, so it must be current before the call. With a maximum of 2, a
  // depth of 3 raises it to 3, and a later depth of 1 leaves it there.
  v[kLayoutStatMaxDepth] = std::max(v[kLayoutStatMaxDepth], v[kLayoutStatDepth]);
}

void CountBlockSizeChange(LayoutStatisticsCounters* counters, const BlockSizeSnapshot& snapshot) {
  if (counters == nullptr || snapshot.box == nullptr) return;
  const runtime_base::SubpixelRect& frame = snapshot.box->FrameRect();
  // Raw units are compared exactly, so a change of one unit counts. From 640x320 to 640x384,
  // heightChanges and blocksSizeChanged each go up by one; if both sides change, blocksSizeChanged
  // still rises only once.
  const bool width_changed = frame.width().Raw() != snapshot.width_raw;
  const bool height_changed = frame.height().Raw() != snapshot.height_raw;
  if (width_changed) ++counters->values[kLayoutStatWidthChanges];
  if (height_changed) ++counters->values[kLayoutStatHeightChanges];
  ++counters->values[width_changed || height_changed ? kLayoutStatBlocksSizeChanged
                                                     : kLayoutStatBlocksSizeUnchanged];
}

}  // namespace engine
