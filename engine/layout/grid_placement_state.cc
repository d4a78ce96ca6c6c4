/*
 * Keeps placed items in two forms, as boxes in the cells of a matrix and as one area per box, and
 * finds room for the next item. Insert grows the matrix before filling cells. GridIterator reads
 * that matrix by reference and only proposes an area: the cells stay empty until the caller
 * inserts a box there. Rows must keep equal widths, because the matrix width is read from row 0
 * alone.
 */
#include "engine/layout/grid_placement_state.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Rows and cell vectors grow by a quarter (and at least to 4) so a matrix filled one track at a
// time does not reallocate on every track.
template <typename Vector>
void ReserveForGrowth(Vector& vector, size_t requested) {
  if (requested <= vector.capacity()) return;
  size_t capacity = vector.capacity();
  // Capacity 0 asked for 1 becomes 4; capacity 8 asked for 9 becomes max(9, 4, 8 + 2 + 1) = 11.
  vector.reserve(std::max({requested, size_t{4}, capacity + capacity / 4 + 1}));
}

int32_t ClampLine(int64_t line, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(line, low, high));
}

}  // namespace

GridSpan ClampedDefiniteGridSpan(int64_t start, int64_t end) {
  // The end's bounds lie one above the start's, so a span wholly out of range keeps one track:
  // 1200 to 1201 becomes 999 to 1000.
  return GridSpan{ClampLine(start, kGridMinStartLine, kGridMaxStartLine),
                  ClampLine(end, kGridMinEndLine, kGridMaxEndLine), true};
}

GridCell::GridCell(GridCell&& other) noexcept
    : heap_(other.heap_),
      capacity_(other.capacity_),
      size_(other.size_),
      inline_box_(other.inline_box_) {
  // The source must give up its heap block, or both destructors would free it; it is left as an
  // empty cell using its inline slot.
  other.heap_ = nullptr;
  other.capacity_ = 1;
  other.size_ = 0;
  other.inline_box_ = nullptr;
}

GridCell& GridCell::operator=(GridCell&& other) noexcept {
  if (this != &other) {
    Reset();
    heap_ = other.heap_;
    capacity_ = other.capacity_;
    size_ = other.size_;
    inline_box_ = other.inline_box_;
    other.heap_ = nullptr;
    other.capacity_ = 1;
    other.size_ = 0;
    other.inline_box_ = nullptr;
  }
  return *this;
}

GridCell::~GridCell() { Reset(); }

void GridCell::Reset() {
  free(heap_);
  heap_ = nullptr;
  capacity_ = 1;
  size_ = 0;
  inline_box_ = nullptr;
}

void GridCell::Append(LayoutNode* box) {
  if (size_ == capacity_) {
    // Capacity goes 1, 4, 8, 16. A failed allocation throws before any field changes, so the cell
    // keeps its boxes.
    uint32_t grown = std::max<uint32_t>({size_ + 1, 4, capacity_ * 2});
    auto* storage = static_cast<LayoutNode**>(malloc(sizeof(LayoutNode*) * grown));
    if (!storage) throw std::bad_alloc();
    memcpy(storage, data(), sizeof(LayoutNode*) * size_);
    free(heap_);
    heap_ = storage;
    capacity_ = grown;
  }
  (heap_ ? heap_ : &inline_box_)[size_++] = box;
}

bool OrderedTrackIndexSet::Add(uint64_t index) {
  if (!members_.insert(index).second) return false;
  order_.push_back(index);
  return true;
}

void GridPlacementState::SetNeedsItemsPlacement(bool needs) {
  needs_items_placement_ = needs;
  if (!needs) {
    // Placement is done: give back the row storage past the rows in use.
    if (grid_.capacity() != grid_.size()) grid_.shrink_to_fit();
    return;
  }
  // Swapping with a temporary releases the row storage, which clear() would keep as capacity.
  GridMatrix().swap(grid_);
  item_areas_.Clear();
  item_indexes_.Clear();
  has_orthogonal_item_ = false;
  smallest_column_start_ = 0;
  smallest_row_start_ = 0;
  auto_repeat_columns_ = 0;
  auto_repeat_rows_ = 0;
  auto_repeat_empty_columns_.reset();
  auto_repeat_empty_rows_.reset();
}

void GridPlacementState::EnsureGridSize(size_t rows, size_t columns) {
  // Read before rows are added: new rows take the old width, then the second loop widens them all.
  // From 2 x 4 to 3 x 6, a row of 4 is added, then three rows grow to 6.
  size_t current_columns = column_count();
  if (rows > grid_.size()) {
    ReserveForGrowth(grid_, rows);
    while (grid_.size() < rows) {
      GridRow row;
      ReserveForGrowth(row, current_columns);
      row.resize(current_columns);
      grid_.push_back(std::move(row));
    }
  }
  if (columns > current_columns) {
    for (GridRow& row : grid_) {
      ReserveForGrowth(row, columns);
      row.resize(columns);
    }
  }
}

void GridPlacementState::Insert(LayoutNode* box, const GridArea& area) {
  // A negative or reversed span covers no cells; the matrix only holds lines from 0.
  size_t row_start = static_cast<size_t>(std::max(area.rows.start, 0));
  size_t row_end = static_cast<size_t>(std::max(area.rows.end, 0));
  size_t column_start = static_cast<size_t>(std::max(area.columns.start, 0));
  size_t column_end = static_cast<size_t>(std::max(area.columns.end, 0));
  EnsureGridSize(row_end, column_end);
  for (size_t row = row_start; row < row_end; ++row) {
    for (size_t column = column_start; column < column_end; ++column) {
      grid_[row][column].Append(box);
    }
  }
  auto [bucket, added] = item_areas_.Add(box, area);
  // A box placed again also stays in its earlier cells; just the area is replaced, stored as given
  // without the clamp to 0.
  if (!added) bucket->value = area;
}

int32_t GridPlacementState::SmallestTrackStart(GridTrackDirection direction) const {
  return direction == GridTrackDirection::kRows ? smallest_row_start_ : smallest_column_start_;
}

const GridArea* GridPlacementState::AreaOf(LayoutNode* box) const {
  if (!box) return nullptr;
  auto* bucket = item_areas_.Find(box);
  return bucket ? &bucket->value : nullptr;
}

bool GridIterator::CheckEmptyCells(uint64_t row_span, uint64_t column_span) const {
  uint64_t rows = grid_.size();
  uint64_t columns = grid_.empty() ? 0 : grid_[0].size();
  // Cutting the block at the matrix edge keeps the indexes valid: 5 x 5 from (2, 2) in a 3 x 3
  // matrix tests one cell.
  uint64_t row_end = std::min(row_ + row_span, rows);
  uint64_t column_end = std::min(column_ + column_span, columns);
  for (uint64_t row = row_; row < row_end; ++row) {
    for (uint64_t column = column_; column < column_end; ++column) {
      if (!grid_[row][column].empty()) return false;
    }
  }
  return true;
}

std::unique_ptr<GridArea> GridIterator::NextEmptyGridArea(uint64_t fixed_span,
                                                          uint64_t varying_span) {
  bool along_columns = direction_ == GridTrackDirection::kColumns;
  uint64_t row_span = along_columns ? varying_span : fixed_span;
  uint64_t column_span = along_columns ? fixed_span : varying_span;
  // A reference to the member, so the next call resumes where this one stops; kColumns holds the
  // column and moves down the rows.
  uint64_t& varying = along_columns ? row_ : column_;
  uint64_t end = along_columns ? grid_.size() : (grid_.empty() ? 0 : grid_[0].size());
  for (; varying < end; ++varying) {
    if (!CheckEmptyCells(row_span, column_span)) continue;
    auto area = std::make_unique<GridArea>();
    area->columns = ClampedDefiniteGridSpan(static_cast<int64_t>(column_),
                                            static_cast<int64_t>(column_ + column_span));
    area->rows =
        ClampedDefiniteGridSpan(static_cast<int64_t>(row_), static_cast<int64_t>(row_ + row_span));
    // Moves one track, not the whole span, so the next block may overlap this one if nothing was
    // inserted: a span of 2 gives 0 to 2, then 1 to 3.
    ++varying;
    return area;
  }
  return nullptr;
}

}  // namespace engine
