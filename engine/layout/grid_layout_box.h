// GridLayoutBox: the box of a grid container (display grid and inline-grid, kind 22). Its
// in-flow children are grid items, placed into the cells of a grid of column and row tracks:
// the explicit tracks of grid-template-columns, -rows and -areas (automatic repetitions filled
// or fitted to the room), implicit tracks of grid-auto-columns and -rows around them, items at
// the lines, spans and named lines or areas their placement gives, the rest auto-placed by
// grid-auto-flow (rows or columns, sparse or dense) through a GridPlacementState. Tracks are
// sized by the track sizing algorithm (fixed, intrinsic, minmax, fit-content and flexible
// sizes), spaced by the gaps and content alignment; items are aligned in their areas by
// justify-self and align-self.
//
//   engine::GridLayoutBox* grid = new engine::GridLayoutBox(element);
//   grid->SetStyle(style);
//   parent->AddChild(grid);
//   ... layout ...
//   grid->used_column_sizes();   // {100px, 100px, 100px} for repeat(3, 1fr) in 300px
//
// Bounds: an explicit grid keeps at most kMaxExplicitGridTracks tracks per axis, line numbers
// are clamped to the placement state's line bounds, and the matrix holds at most kMaxGridCells
// cells (auto-placed items past it share the last track). Owned by the layout tree; main thread.

#ifndef ENGINE_LAYOUT_GRID_LAYOUT_BOX_H_
#define ENGINE_LAYOUT_GRID_LAYOUT_BOX_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/layout/flex_grid_alignment.h"
#include "engine/layout/grid_placement_state.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

inline constexpr int64_t kMaxExplicitGridTracks = 1000;
inline constexpr size_t kMaxGridCells = size_t{1} << 20;

class GridLayoutBox final : public BlockFlowBox {
 public:
  explicit GridLayoutBox(Node* node);
  ~GridLayoutBox() override;

  const char* Name() const override { return "GridLayoutBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindGridContainer; }

  // Runs of inline content become anonymous grid items.
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  // Items come or go: they are placed again.
  LayoutNode* RemoveChild(LayoutNode* child) override;

  // The widths of the columns at their min-content and max-content sizes, side by side.
  runtime_base::SubpixelPair ContentIntrinsicWidths() override;
  int32_t FirstLineBaselineOffset() const override;
  int32_t InlineLevelBaseline(LineDirection direction) const override;
  // Items with normal alignment stretch across their areas, except replaced content, which sits
  // at the start.
  int32_t DefaultChildSelfAlignment(const LayoutNode& child) const override;

  // The used sizes of the columns and rows (implicit ones too) as the last layout left them,
  // and how many tracks the automatic repetition of each axis made (0: none).
  const std::vector<SubpixelLength>& used_column_sizes() const { return used_columns_; }
  const std::vector<SubpixelLength>& used_row_sizes() const { return used_rows_; }
  int64_t auto_repeat_columns() const { return auto_repeat_columns_; }
  int64_t auto_repeat_rows() const { return auto_repeat_rows_; }
  bool HasLaidOutTracks() const { return has_tracks_; }

  // The grid's placement state: items go back to be placed when it is marked.
  GridPlacementState& placement_state() { return *placement_; }

  // An absolutely positioned child of a grid that is its containing block is placed in the
  // area its grid-column and grid-row lines name among the tracks the last layout left; an
  // auto line (or one past the grid) stands for the padding edge on its side. False for other
  // boxes and before the grid has tracks.
  bool OutOfFlowContainingArea(const BoxLayoutNode& box,
                               runtime_base::SubpixelRect* area) const override;

 protected:
  void LayOutContent(bool relayout_children) override;

 private:
  struct Item;
  struct Axis;
  void LayOutGrid(bool relayout_children);

  std::unique_ptr<GridPlacementState> placement_;
  // The tracks of both axes as the last layout placed them (columns, then rows).
  std::unique_ptr<Axis> laid_out_axes_[2];
  std::vector<SubpixelLength> used_columns_;
  std::vector<SubpixelLength> used_rows_;
  int64_t auto_repeat_columns_ = 0;
  int64_t auto_repeat_rows_ = 0;
  bool has_tracks_ = false;
  int32_t first_baseline_ = -1;
  // The items' heights before stretching.
  NaturalHeightCache natural_heights_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_GRID_LAYOUT_BOX_H_
