// ColumnFlowBox: the anonymous block that holds the content of a multi-column container (a block
// whose style gives a column count or a column width). The content is laid out as one strip of
// the used column width; the strip is cut into columns of one height, each shown beside the one
// before it, a gap apart, with a rule in each gap where the container's style asks for one.
//
//   <div style="column-count: 2; column-gap: 20px; width: 420px">...</div>
//     BlockFlowBox (the div)
//       ColumnFlowBox (anonymous; 200px wide; column N of the strip shows at x = N * 220px)
//         ... the div's children ...
//
// With an auto height the columns are balanced: the column height is the least one at which the
// content fits in the used count (lines and unbreakable boxes move to the next column at a
// boundary, forced column breaks are honoured). With a definite height that height is the
// column height, and content beyond the used count flows into further columns in the inline
// direction. A child with `column-span: all` cuts the content into column sets above and below
// it: it shows across the container's whole content width between them, and each set is
// balanced on its own (only the last one fills a definite height). In a vertical writing mode
// the same holds along the block and inline axes: the strip is cut across its lines and each
// column shows below the one before it (the block axis from the right in vertical-rl).
// Main thread.

#ifndef ENGINE_LAYOUT_COLUMN_FLOW_BOX_H_
#define ENGINE_LAYOUT_COLUMN_FLOW_BOX_H_

#include <stdint.h>

#include <vector>

#include "engine/layout/layout_block_flow.h"

namespace engine {

using runtime_base::SubpixelPoint;

// The column count, width and gap a container of `available` content width uses for `style`.
struct UsedColumns {
  int32_t count = 1;
  SubpixelLength width;
  SubpixelLength gap;
};
UsedColumns ComputeUsedColumns(const ComputedStyle& style, SubpixelLength available);

// The intrinsic content widths of a container of style `style` that shows its content in
// columns, from `content`, the minimum and maximum widths of what the columns hold. A column
// width caps the minimum (a column may be narrower than the content); without one the minimum
// is that many columns of the content's minimum side by side. The maximum is the count of
// columns (one when the count is auto) each as wide as the content's maximum or the column
// width, whichever is more, with their gaps; a percentage gap counts as none.
runtime_base::SubpixelPair ColumnContainerIntrinsicWidths(const ComputedStyle& style,
                                                          runtime_base::SubpixelPair content);

class ColumnFlowBox final : public BlockFlowBox {
 public:
  // A column flow for a container of style `container_style`, in `document`.
  static ColumnFlowBox* Create(Document* document, const ComputedStyle& container_style);

  const char* Name() const override { return "ColumnFlowBox"; }
  bool IsFragmentationFlow() const override { return true; }
  bool StartsFragmentationContext() const override { return true; }

  // --- Columns as painted and hit (the container's content area, this box's own space) ---
  bool ShowsContentInColumns() const override { return true; }
  void CollectColumnPieces(std::vector<ColumnPiece>* pieces) const override;
  void CollectColumnRules(std::vector<ColumnRuleLine>* rules) const override;
  SubpixelPoint ColumnOffsetAt(SubpixelPoint point) const override;
  // `point` of the strip (this box's space) where its column shows it, in the same space; the
  // inline coordinate of a point given only for its block offset may be 0.
  SubpixelPoint ColumnFlowTranslatePoint(SubpixelPoint point) const;
  // The reverse: a point shown in the columns (this box's space) in the strip; a point in a gap
  // or beyond the last column goes to the nearest column.
  SubpixelPoint ShownPointToStrip(SubpixelPoint point) const;

  // The place for `point`, a point shown in the columns (this box's space): the place of the
  // strip point its column shows there.
  AffinityPosition PositionForPoint(SubpixelPoint point) const override;

  // --- Layout ---
  // Lays the strip out in columns for its container: the used count, width and gap from the
  // container's style and content width, then the column height (the container's definite
  // height, or the balanced one), the content laid out again at each trial height.
  void LayOutColumnFlowColumns(bool relayout_children);
  // The column width, at the container's content start.
  void UpdateLogicalWidth() override;
  // What the columns cover, not the strip: the container's overflow is the columns' extent.
  void ComputeBoxOverflow(SubpixelLength client_logical_bottom, bool recompute_floats) override;
  // The height of each column (0 while the content is measured before balancing).
  SubpixelLength column_height() const { return column_height_; }
  // How many columns the content fills, at least one and at most a thousand (what lies beyond
  // shows in the last).
  int32_t used_column_count() const { return shown_columns_; }
  // Whether the last layout found other column heights than the one before.
  bool column_heights_changed() const { return column_heights_changed_; }

  // --- Fragmentainers (each column is one; offsets are block offsets in the strip) ---
  // The column holding `offset` (columns of the one height go on past the strip's end, and an
  // offset above the strip is in the first); -1 while the column height is not known.
  int32_t FragmentainerAtBlockOffset(SubpixelLength offset) const;
  SubpixelLength FragmentainerPageLogicalHeight(int32_t column) const;
  // The room left in the column of `offset` below it: an offset exactly at a boundary belongs to
  // the column before when `boundary_on_latter` is false (0 left), else to the next (a whole
  // column left).
  SubpixelLength FragmentainerRemainingLogicalHeight(SubpixelLength offset,
                                                     bool boundary_on_latter) const;
  // The first offset at or after `offset` where unbreakable content `height` tall fits in one
  // column: `offset` itself when it fits there or fits in no column at all.
  SubpixelLength NextFitOffsetForUnbreakable(SubpixelLength offset, SubpixelLength height) const;
  // Content reaches down to `offset` in the strip.
  void NotifyColumnFlowContentLaidOut(SubpixelLength offset);
  // What the content reached so far in this pass, handed to a block child before its layout
  // and given back when that child is laid out again at another place.
  SubpixelLength SaveColumnState() const { return content_extent_; }
  void RestoreColumnState(SubpixelLength saved) { content_extent_ = saved; }

  // A box spanning all columns starts at `offset` in the strip: the column set above ends there.
  void SkipSpannerAt(SubpixelLength offset);
  // The spanning box laid out reaches down to `offset`: the next column set starts there.
  void EndColumnSpanner(SubpixelLength offset);

  // The container's column rule changed: the columns paint again.
  void AfterColumnRuleStyleChange();

 private:
  // The columns are cut and shown along the strip's own axes: along its lines (x) and across
  // them (y), as laid out. A strip of vertical lines has its block axis along x (from the right
  // in vertical-rl) and its inline axis down y; these turn what the columns work out into the
  // strip's space and back. Each is the identity for horizontal lines.
  SubpixelPoint PointToAxes(SubpixelPoint point) const;
  SubpixelPoint PointFromAxes(SubpixelPoint point) const;
  SubpixelPoint OffsetFromAxes(SubpixelPoint offset) const;
  runtime_base::SubpixelRect RectFromAxes(const runtime_base::SubpixelRect& rect) const;
  SubpixelPoint ColumnOffsetAlongAxes(SubpixelPoint point) const;
  SubpixelPoint ShownPointToStripAlongAxes(SubpixelPoint point) const;

  ColumnFlowBox() : BlockFlowBox(nullptr) {}

  // The content laid out again at the current column height.
  void LayOutStripAgain();
  BlockFlowBox* Container() const;

  // A stretch of the strip: a column set (the content between spanners, cut into columns of
  // its own height; 0 while not cut) or a spanning box shown across the whole container. Offsets
  // in raw units; `end` is open while the layout is in the stretch.
  struct Segment {
    int64_t start = 0;
    int64_t end = INT64_MAX;
    int64_t height = 0;
    int64_t shown_top = 0;
    int32_t first_column = 0;
    int32_t columns = 1;
    bool spanner = false;
  };
  // The segment holding strip offset `at` (raw); an offset above the strip is in the first.
  const Segment& SegmentAt(int64_t at) const;
  // The segment shown at `y` (raw, this box's space).
  const Segment& SegmentShownAt(int64_t y) const;
  // Starts the column set after the sets and spanners so far at `start`.
  void BeginColumnSet(int64_t start);
  // Closes the segments after a layout of the strip reaching `reached`: their columns and
  // where each shows; the total shown height.
  int64_t PlaceSegments(int64_t reached);
  int32_t ColumnSetCount() const;
  // The extent of column set `index` in the strip, in the last layout.
  int64_t ColumnSetExtent(int32_t index) const;
  // Balances column set `index` (the sets after it not cut): the least whole pixel height at
  // which its content fits in the used count, at most `limit` (raw, negative: none).
  int64_t BalanceColumnSet(int32_t index, int64_t limit);

  UsedColumns used_;
  SubpixelLength column_height_;
  std::vector<int64_t> set_heights_;
  std::vector<Segment> segments_;
  SubpixelLength content_extent_;
  // How far the strip's content reached in the last layout.
  SubpixelLength strip_extent_;
  int32_t shown_columns_ = 1;
  bool column_heights_changed_ = false;
};

// Tells `flow` that `spanner`, one of its children spanning all columns, starts at `offset` in
// its strip.
void SkipColumnSpanner(ColumnFlowBox* flow, BoxLayoutNode* spanner, SubpixelLength offset);

// The column flow a box lies in: the nearest ColumnFlowBox above it while it is inside a
// fragmentation context; null otherwise.
ColumnFlowBox* EnclosingColumnFlow(const LayoutNode& node);

// A style for an anonymous box inside a box of `parent_style`: the inherited values with the
// display `display`.
ComputedStyle* AnonymousStyleWithDisplay(const ComputedStyle& parent_style, uint32_t display);

// Whether two styles draw the same column rules.
bool ColumnRuleEquivalent(const ComputedStyle& a, const ComputedStyle& b);

}  // namespace engine

#endif  // ENGINE_LAYOUT_COLUMN_FLOW_BOX_H_
