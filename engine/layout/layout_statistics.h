// LayoutStatisticsCounters: what one layout of a frame did, counted while the frame view keeps
// layout statistics (only while their trace category is on): the blocks laid out and whether
// their sizes changed, and the kinds of the nodes the block passes visited with the deepest
// nesting of those passes. The frame view owns the record and hands the layout view a pointer to
// it for the length of a layout; the block passes count into it.
//
//   engine::LayoutStatisticsCounters counters;
//   view->set_layout_statistics(&counters);
//   ... layout ...
//   counters.values[engine::kLayoutStatBlocksSizeChanged];
//
// Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_STATISTICS_H_
#define ENGINE_LAYOUT_LAYOUT_STATISTICS_H_

#include <stdint.h>

namespace engine {

class BoxLayoutNode;
class LayoutNode;

enum LayoutStatisticsCounter : int32_t {
  // Blocks laid out: whose width changed, whose height changed, whose size changed or stayed.
  kLayoutStatWidthChanges = 0,
  kLayoutStatHeightChanges,
  kLayoutStatBlocksSizeChanged,
  kLayoutStatBlocksSizeUnchanged,
  // Nodes visited by block passes, by kind.
  kLayoutStatNodes,
  kLayoutStatFirstLayouts,
  kLayoutStatNeedingSelfLayout,
  kLayoutStatNeedingPositionedMovement,
  kLayoutStatOutOfFlow,
  kLayoutStatTableCells,
  kLayoutStatFloating,
  kLayoutStatMultiColumn,
  kLayoutStatWithLayer,
  kLayoutStatTextNodes,
  kLayoutStatTextCharacters,
  // The nesting of block passes: the current depth and the deepest.
  kLayoutStatDepth,
  kLayoutStatMaxDepth,
  kLayoutStatCount,
};

// The counter's name in trace arguments.
const char* LayoutCounterName(int32_t counter);

struct LayoutStatisticsCounters {
  int32_t values[kLayoutStatCount] = {};
};

// A block's size before its layout, for counting how the layout changed it.
struct BlockSizeSnapshot {
  const BoxLayoutNode* box = nullptr;
  int32_t width_raw = 0;
  int32_t height_raw = 0;
};

// Counts `node` by kind into `counters` (nothing when null): the total, first layouts, nodes
// needing self layout or a positioned move, out-of-flow, table cells, floats, multi-column boxes,
// boxes with a layer, text nodes with their characters; then the depth against the deepest.
void CountLayoutNodeKinds(LayoutStatisticsCounters* counters, const LayoutNode& node);
// Counts the change of the snapshot's box against its size now (nothing when null).
void CountBlockSizeChange(LayoutStatisticsCounters* counters, const BlockSizeSnapshot& snapshot);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_STATISTICS_H_
