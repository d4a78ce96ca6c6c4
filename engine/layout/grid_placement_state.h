// GridPlacementState: the cell matrix a grid box places its items into before it sizes tracks,
// the area of every placed item, and the counters auto-placement keeps. GridIterator walks the
// matrix for the next block of empty cells an auto-placed item can take.
//
//   GridPlacementState state(grid_box);
//   state.Insert(item, GridArea{{2, 4, true}, {1, 2, true}});   // grows to 2 rows x 4 columns
//   GridIterator it(state.grid(), GridTrackDirection::kRows, 0, 0);
//   std::unique_ptr<GridArea> area = it.NextEmptyGridArea(1, 1);
//   state.SetNeedsItemsPlacement(true);   // children changed: everything placed is dropped
//
// The matrix is indexed [row][column]; every row has the same number of cells.

#ifndef ENGINE_LAYOUT_GRID_PLACEMENT_STATE_H_
#define ENGINE_LAYOUT_GRID_PLACEMENT_STATE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/css/values/grid_area_names.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

class LayoutNode;

// The columns, then the rows an item covers.
using GridArea = GridCellRect;

enum class GridTrackDirection : uint8_t { kColumns = 0, kRows = 1 };

// Line numbers of a placed area stay within these bounds.
inline constexpr int32_t kGridMinStartLine = -1000;
inline constexpr int32_t kGridMaxStartLine = 999;
inline constexpr int32_t kGridMinEndLine = -999;
inline constexpr int32_t kGridMaxEndLine = 1000;

// A definite span [start, end) with the start and end clamped to the line bounds.
GridSpan ClampedDefiniteGridSpan(int64_t start, int64_t end);

// The boxes placed in one cell; the first lives inline.
class GridCell {
 public:
  GridCell() = default;
  GridCell(GridCell&& other) noexcept;
  GridCell& operator=(GridCell&& other) noexcept;
  GridCell(const GridCell&) = delete;
  GridCell& operator=(const GridCell&) = delete;
  ~GridCell();

  void Append(LayoutNode* box);
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  LayoutNode* at(uint32_t index) const { return data()[index]; }

 private:
  LayoutNode* const* data() const { return heap_ ? heap_ : &inline_box_; }
  void Reset();

  LayoutNode** heap_ = nullptr;
  uint32_t capacity_ = 1;
  uint32_t size_ = 0;
  LayoutNode* inline_box_ = nullptr;
};

using GridRow = std::vector<GridCell>;
using GridMatrix = std::vector<GridRow>;

// An insertion-ordered set of track indexes.
class OrderedTrackIndexSet {
 public:
  // False when the index is already present.
  bool Add(uint64_t index);
  bool Contains(uint64_t index) const { return members_.count(index) != 0; }
  const std::vector<uint64_t>& indexes() const { return order_; }

 private:
  std::vector<uint64_t> order_;
  std::unordered_set<uint64_t> members_;
};

class GridPlacementState {
 public:
  using AreaMap = OpenHashTable<PointerKeyTraits<LayoutNode>, GridArea>;
  using IndexMap = OpenHashTable<PointerKeyTraits<LayoutNode>, uint64_t>;

  explicit GridPlacementState(LayoutNode* owner) : owner_(owner) {}
  GridPlacementState(const GridPlacementState&) = delete;
  GridPlacementState& operator=(const GridPlacementState&) = delete;

  // True drops every placement and counter so items are placed again; false keeps the
  // placements and trims the matrix's spare row storage.
  void SetNeedsItemsPlacement(bool needs);
  // Grows the matrix to at least `rows` x `columns` empty cells.
  void EnsureGridSize(size_t rows, size_t columns);
  // Puts `box` into every cell `area` covers and records its area (a box placed again gets
  // the new area). The area's spans must be definite and non-negative.
  void Insert(LayoutNode* box, const GridArea& area);
  int32_t SmallestTrackStart(GridTrackDirection direction) const;
  // The recorded area of `box`, or null.
  const GridArea* AreaOf(LayoutNode* box) const;

  LayoutNode* owner() const { return owner_; }
  const GridMatrix& grid() const { return grid_; }
  size_t row_count() const { return grid_.size(); }
  size_t column_count() const { return grid_.empty() ? 0 : grid_[0].size(); }
  bool needs_items_placement() const { return needs_items_placement_; }
  bool has_orthogonal_item() const { return has_orthogonal_item_; }
  void set_has_orthogonal_item(bool has) { has_orthogonal_item_ = has; }
  void set_smallest_starts(int32_t column, int32_t row) {
    smallest_column_start_ = column;
    smallest_row_start_ = row;
  }
  uint64_t auto_repeat_columns() const { return auto_repeat_columns_; }
  uint64_t auto_repeat_rows() const { return auto_repeat_rows_; }
  void set_auto_repeat_counts(uint64_t columns, uint64_t rows) {
    auto_repeat_columns_ = columns;
    auto_repeat_rows_ = rows;
  }
  const AreaMap& item_areas() const { return item_areas_; }
  IndexMap& item_indexes() { return item_indexes_; }
  std::unique_ptr<OrderedTrackIndexSet>& auto_repeat_empty_columns() {
    return auto_repeat_empty_columns_;
  }
  std::unique_ptr<OrderedTrackIndexSet>& auto_repeat_empty_rows() {
    return auto_repeat_empty_rows_;
  }

 private:
  LayoutNode* owner_;
  int32_t smallest_column_start_ = 0;
  int32_t smallest_row_start_ = 0;
  uint64_t auto_repeat_columns_ = 0;
  uint64_t auto_repeat_rows_ = 0;
  bool has_orthogonal_item_ = false;
  bool needs_items_placement_ = true;
  GridMatrix grid_;
  AreaMap item_areas_;
  IndexMap item_indexes_;
  std::unique_ptr<OrderedTrackIndexSet> auto_repeat_empty_columns_;
  std::unique_ptr<OrderedTrackIndexSet> auto_repeat_empty_rows_;
};

// Walks a matrix along one direction from a cell, looking for blocks of empty cells.
class GridIterator {
 public:
  GridIterator(const GridMatrix& grid, GridTrackDirection direction, uint64_t row, uint64_t column)
      : grid_(grid), direction_(direction), row_(row), column_(column) {}

  // True when no cell of the block at the current position is taken; cells outside the
  // matrix count as empty.
  bool CheckEmptyCells(uint64_t row_span, uint64_t column_span) const;
  // The next empty block of `fixed_span` tracks across the walk and `varying_span` along it,
  // or null. The position moves past a found block so it is not found twice.
  std::unique_ptr<GridArea> NextEmptyGridArea(uint64_t fixed_span, uint64_t varying_span);

  uint64_t row() const { return row_; }
  uint64_t column() const { return column_; }

 private:
  const GridMatrix& grid_;
  GridTrackDirection direction_;
  uint64_t row_;
  uint64_t column_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_GRID_PLACEMENT_STATE_H_
