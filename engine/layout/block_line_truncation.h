// What a block does with its lines once they are laid out, when its style cuts them short:
// - a block that clips its overflow (overflow other than visible) with text-overflow: ellipsis
//   ends each line too long for its content box with an ellipsis inside it;
// - a block inside a vertical legacy box with -webkit-line-clamp: N is as tall as its first N
//   lines, and the last of them ends with an ellipsis when more lines follow (a percentage
//   clamps to that share of the lines, rounded up). The lines after stay laid out; they overflow
//   the block and paint where the box does not clip them.
// An anonymous block takes text-overflow from the block around it. Lines across the block (a
// vertical writing mode) are left whole. Main thread.

#ifndef ENGINE_LAYOUT_BLOCK_LINE_TRUNCATION_H_
#define ENGINE_LAYOUT_BLOCK_LINE_TRUNCATION_H_

#include "runtime_base/layout/inline_children_layout.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

class BlockFlowBox;

// Cuts `block`'s lines (just laid out with `input`, giving `result`) as its style asks and
// returns the height its lines take for its own height: `result.height`, or less when clamped.
runtime_base::SubpixelLength TruncateBlockLines(BlockFlowBox& block,
                                                const runtime_base::InlineLayoutInput& input,
                                                const runtime_base::InlineLayoutResult& result);

}  // namespace engine

#endif  // ENGINE_LAYOUT_BLOCK_LINE_TRUNCATION_H_
