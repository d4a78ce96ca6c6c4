#include "engine/layout/grid_placement_state.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The state only stores and compares box pointers, so distinct addresses stand in for boxes.
struct Boxes {
  // The 8-byte stride in an 8-aligned array gives four distinct addresses, each 8-aligned.
  alignas(8) char storage[4][8];
  LayoutNode* operator[](int i) { return reinterpret_cast<LayoutNode*>(storage[i]); }
};

GridArea Area(int32_t column_start, int32_t column_end, int32_t row_start, int32_t row_end) {
  return GridArea{{column_start, column_end, true}, {row_start, row_end, true}};
}

TEST(GridPlacementStateTest, InsertGrowsTheMatrixAndFillsTheCoveredCells) {
  Boxes boxes;
  GridPlacementState state(boxes[3]);
  EXPECT_TRUE(state.needs_items_placement());
  state.Insert(boxes[0], Area(2, 4, 1, 2));
  ASSERT_EQ(state.row_count(), 2u);
  ASSERT_EQ(state.column_count(), 4u);
  for (size_t row = 0; row < 2; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      bool covered = row == 1 && (column == 2 || column == 3);
      EXPECT_EQ(state.grid()[row][column].size(), covered ? 1u : 0u) << row << "," << column;
    }
  }
  EXPECT_EQ(state.grid()[1][3].at(0), boxes[0]);

  // A later, wider item grows every row, and the old cells keep their boxes.
  state.Insert(boxes[1], Area(0, 6, 1, 3));
  EXPECT_EQ(state.row_count(), 3u);
  for (const GridRow& row : state.grid()) EXPECT_EQ(row.size(), 6u);
  ASSERT_EQ(state.grid()[1][2].size(), 2u);
  EXPECT_EQ(state.grid()[1][2].at(0), boxes[0]);
  EXPECT_EQ(state.grid()[1][2].at(1), boxes[1]);

  // Placing a box again overwrites its recorded area.
  state.Insert(boxes[0], Area(5, 6, 0, 1));
  ASSERT_NE(state.AreaOf(boxes[0]), nullptr);
  EXPECT_EQ(*state.AreaOf(boxes[0]), Area(5, 6, 0, 1));
  EXPECT_EQ(state.item_areas().size(), 2u);
}

TEST(GridPlacementStateTest, CellsKeepManyBoxesAcrossMoves) {
  Boxes boxes;
  GridPlacementState state(nullptr);
  // Nine boxes in one cell cross several growth steps: the second, fifth and ninth raise its
  // capacity to 4, 8 and 16.
  for (int i = 0; i < 9; ++i) state.Insert(boxes[i % 3], Area(0, 1, 0, 1));
  state.EnsureGridSize(40, 40);  // the rows move as they grow
  // Taken after the growth, which would have left an earlier reference dangling.
  const GridCell& cell = state.grid()[0][0];
  ASSERT_EQ(cell.size(), 9u);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(cell.at(i), boxes[i % 3]);
  EXPECT_TRUE(state.grid()[39][39].empty());
}

TEST(GridPlacementStateTest, NeedsItemsPlacementResetsWhileDoneKeepsPlacements) {
  Boxes boxes;
  GridPlacementState state(nullptr);
  state.Insert(boxes[0], Area(0, 2, 0, 3));
  state.item_indexes().Add(boxes[0], 0);
  // These values differ from the defaults, so the checks after the reset cannot pass just because
  // a field was left untouched.
  state.set_smallest_starts(-2, -1);
  state.set_auto_repeat_counts(3, 4);
  state.set_has_orthogonal_item(true);
  state.auto_repeat_empty_rows() = std::make_unique<OrderedTrackIndexSet>();

  // The false call has to come first, because the true call drops the very placements it must be
  // shown to keep.
  state.SetNeedsItemsPlacement(false);
  EXPECT_FALSE(state.needs_items_placement());
  EXPECT_EQ(state.row_count(), 3u);
  EXPECT_EQ(state.grid()[2][1].at(0), boxes[0]);
  EXPECT_NE(state.AreaOf(boxes[0]), nullptr);
  EXPECT_EQ(state.SmallestTrackStart(GridTrackDirection::kColumns), -2);
  EXPECT_EQ(state.SmallestTrackStart(GridTrackDirection::kRows), -1);

  state.SetNeedsItemsPlacement(true);
  EXPECT_EQ(state.row_count(), 0u);
  EXPECT_EQ(state.column_count(), 0u);
  EXPECT_EQ(state.AreaOf(boxes[0]), nullptr);
  EXPECT_EQ(state.item_areas().table_size(), 0u);
  EXPECT_EQ(state.item_indexes().size(), 0u);
  EXPECT_EQ(state.SmallestTrackStart(GridTrackDirection::kRows), 0);
  EXPECT_EQ(state.auto_repeat_columns(), 0u);
  EXPECT_FALSE(state.has_orthogonal_item());
  EXPECT_EQ(state.auto_repeat_empty_rows(), nullptr);
}

TEST(GridPlacementStateTest, ASpanOutsideTheMatrixCoversNoCells) {
  Boxes boxes;
  GridPlacementState state(nullptr);
  // Columns -3 to -1 clamp to 0 to 0, so the matrix gets one row with no cells, while the area is
  // still recorded.
  state.Insert(boxes[0], Area(-3, -1, 0, 1));
  EXPECT_EQ(state.row_count(), 1u);
  EXPECT_EQ(state.column_count(), 0u);
  EXPECT_NE(state.AreaOf(boxes[0]), nullptr);
}

TEST(GridIteratorTest, FindsEachEmptyBlockOnceAlongItsDirection) {
  Boxes boxes;
  GridPlacementState state(nullptr);
  state.EnsureGridSize(3, 3);
  state.Insert(boxes[0], Area(1, 2, 1, 2));

  // Down column 1: row 0 is free, row 1 is taken, row 2 is free, then nothing.
  GridIterator down(state.grid(), GridTrackDirection::kColumns, 0, 1);
  auto first = down.NextEmptyGridArea(1, 1);
  auto second = down.NextEmptyGridArea(1, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, Area(1, 2, 0, 1));
  EXPECT_EQ(*second, Area(1, 2, 2, 3));
  // The second find left the position at row 3, the end of the matrix.
  EXPECT_EQ(down.NextEmptyGridArea(1, 1), nullptr);

  // Across row 0 with a block two rows tall: only column 0 and 2 leave both rows free.
  GridIterator across(state.grid(), GridTrackDirection::kRows, 0, 0);
  auto block = across.NextEmptyGridArea(2, 1);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, Area(0, 1, 0, 2));
  // Column 1 is passed over: its block would cover rows 0 and 1, and cell (1, 1) is taken.
  block = across.NextEmptyGridArea(2, 1);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, Area(2, 3, 0, 2));

  // A block reaching past the matrix is judged on the cells it overlaps.
  GridIterator edge(state.grid(), GridTrackDirection::kRows, 2, 2);
  EXPECT_TRUE(edge.CheckEmptyCells(5, 5));
  EXPECT_FALSE(GridIterator(state.grid(), GridTrackDirection::kRows, 0, 0).CheckEmptyCells(2, 2));
}

TEST(GridIteratorTest, FoundAreasAreClampedToTheLineBounds) {
  struct Case {
    uint64_t row, column, fixed, varying;
    GridArea expected;
  };
  GridPlacementState state(nullptr);
  state.EnsureGridSize(1300, 1);
  // In turn: both lines out of range, only the end out of range (998 + 3 = 1001), and a long span
  // from 0 cut to 1000.
  const Case cases[] = {
      {1200, 0, 1, 1, Area(0, 1, 999, 1000)},
      {998, 0, 1, 3, Area(0, 1, 998, 1000)},
      {0, 0, 1, 1201, Area(0, 1, 0, 1000)},
  };
  for (const Case& c : cases) {
    GridIterator it(state.grid(), GridTrackDirection::kColumns, c.row, c.column);
    auto area = it.NextEmptyGridArea(c.fixed, c.varying);
    ASSERT_TRUE(area) << c.row;
    EXPECT_EQ(*area, c.expected) << c.row;
  }
  // The lower bounds need a direct call, since iterator positions are unsigned.
  EXPECT_EQ(ClampedDefiniteGridSpan(-5000, -4000), (GridSpan{-1000, -999, true}));
}

}  // namespace
}  // namespace engine
