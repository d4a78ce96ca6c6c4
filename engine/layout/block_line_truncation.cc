/*
 * Shortens finished lines in place and works out how much height they should count for.
 * TruncateBlockLines gathers two independent requests, an ellipsis on overflow and a line clamp,
 * and leaves early when neither applies. The overflow pass runs over all lines first; the clamp
 * then forces an ellipsis on its last line and measures the height down to that line's bottom.
 * Line layout must have run already, since the line boxes are edited and not rebuilt.
 */
#include "engine/layout/block_line_truncation.h"

#include <stdint.h>

#include <vector>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/layout/flex_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/layout/line_truncation.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;

bool EllipsisOnOverflow(const ComputedStyle& style) {
  // overflow-x (word 1 bits 25-27): 0 is visible, which lets the line show past the box.
  if (style.Bits(1, 25, 3) == 0) return false;
  const KeywordField* field = KeywordFieldFor(kPropertyTextOverflow);
  return field != nullptr && field->KeywordOf(ReadKeywordField(*field, style)) == kKeywordEllipsis;
}

// The number of lines `block` shows when a vertical legacy box around it clamps them; -1 when
// none does.
int32_t ClampedLineCount(const BlockFlowBox& block, int32_t line_count) {
  const LayoutNode* parent = block.Parent();
  if (parent == nullptr || !parent->IsLegacyFlexibleBox() || parent->style() == nullptr) return -1;
  const ComputedStyle& style = *parent->style();
  const int32_t clamp = style.extra().line_clamp;
  if (clamp <= 0 || !LegacyBoxValuesOf(style).vertical) return -1;
  // A unit of 1 makes the clamp a percentage: 50 over 5 lines gives (250 + 99) / 100 = 3. The
  // product is taken in 64 bits so it cannot overflow.
  if (style.extra().line_clamp_unit != 1) return clamp;
  // A share of the lines, rounded up, never below one.
  const int64_t share = (static_cast<int64_t>(line_count) * clamp + 99) / 100;
  return static_cast<int32_t>(share < 1 ? 1 : share);
}

}  // namespace

SubpixelLength TruncateBlockLines(BlockFlowBox& block, const runtime_base::InlineLayoutInput& input,
                                  const runtime_base::InlineLayoutResult& result) {
  runtime_base::LineBoxSequence* sequence = block.line_boxes();
  // Past this point there is at least one line.
  if (sequence == nullptr || sequence->empty() || !block.IsHorizontal()) return result.height;
  const LayoutNode* source = &block;
  if (block.IsAnonymous() && block.Parent() != nullptr) source = block.Parent();
  const bool ellipsis = source->style() != nullptr && EllipsisOnOverflow(*source->style());
  const int32_t line_count = static_cast<int32_t>(sequence->lines().size());
  const int32_t clamp = ClampedLineCount(block, line_count);
  // A clamp that covers every line cuts nothing, so it counts as no clamp.
  if (!ellipsis && (clamp < 0 || clamp >= line_count)) return result.height;

  const SubpixelLength line_left = input.content_start;
  const SubpixelLength line_right = input.content_start + input.line_width_available;
  const bool rtl = block.style() != nullptr && block.style()->IsRightToLeft();
  std::vector<runtime_base::RootLineBox>& lines = sequence->mutable_lines();
  if (ellipsis) {
    for (runtime_base::RootLineBox& line : lines) {
      (void)runtime_base::TruncateLineWithEllipsis(&line, line_left, line_right, rtl,
                                                   /*always=*/false);
    }
  }
  if (clamp < 0 || clamp >= line_count) return result.height;
  // The clamp is at least 1 and below the line count here, so the index is in range.
  runtime_base::RootLineBox& last = lines[static_cast<size_t>(clamp) - 1];
  (void)runtime_base::TruncateLineWithEllipsis(&last, line_left, line_right, rtl, /*always=*/true);
  // Measured from the content top, because line positions include the space above it.
  return last.line_bottom() - input.content_top;
}

}  // namespace engine
