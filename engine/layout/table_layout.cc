// The layout of a table: its grid of rows and columns, the automatic and fixed column widths,
// row heights, cell alignment and the placing of captions, row groups, rows, cells and columns.
// All of it is logical: in a vertical writing mode the rows stack along the block axis and the
// columns run along the inline axis, as the boxes' logical positions and sizes say.
//
// In the collapsing border model the cells and the table lay out with their parts of the
// resolved borders (table_collapsed_borders.cc) and no spacing.

#include <algorithm>
#include <numeric>

#include "engine/css/computed/style_flags.h"
#include "engine/layout/table_boxes.h"

namespace engine {
namespace {

constexpr uint32_t kDisplayHeaderGroup = 7;
constexpr uint32_t kDisplayFooterGroup = 8;

// The vertical-align kinds a cell tells apart.
constexpr uint32_t kAlignMiddle = 1;
constexpr uint32_t kAlignTop = 6;
constexpr uint32_t kAlignBottom = 7;

bool IsBaselineAligned(uint32_t kind) {
  return kind != kAlignMiddle && kind != kAlignTop && kind != kAlignBottom;
}

uint32_t AlignOf(const TableCellBox& cell) {
  return cell.style() != nullptr ? VerticalAlignKind(*cell.style()) : 0;
}

// Whether a caption goes below the grid (caption-side: bottom).
bool CaptionBelow(const LayoutNode& caption) {
  return caption.style() != nullptr && caption.style()->Bits(2, 11, 2) == 1;
}

SubpixelLength Sum(const std::vector<TableColumn>& columns, size_t from, size_t count,
                   SubpixelLength TableColumn::*field) {
  SubpixelLength total;
  for (size_t i = from; i < from + count && i < columns.size(); ++i) total += columns[i].*field;
  return total;
}

// Grows `field` of columns [from, from + count) so that together they reach `wanted`, sharing
// the extra in proportion to `weight` (evenly when the weights are all 0).
void GrowSpan(std::vector<TableColumn>& columns, size_t from, size_t count, SubpixelLength wanted,
              SubpixelLength TableColumn::*field, SubpixelLength TableColumn::*weight) {
  const SubpixelLength have = Sum(columns, from, count, field);
  if (wanted <= have || count == 0) return;
  const SubpixelLength extra = wanted - have;
  const SubpixelLength total_weight = Sum(columns, from, count, weight);
  SubpixelLength given;
  for (size_t i = from; i < from + count; ++i) {
    SubpixelLength share;
    if (i + 1 == from + count) {
      share = extra - given;
    } else if (total_weight > SubpixelLength()) {
      share = SubpixelLength::FromRaw(static_cast<int32_t>(
          int64_t{extra.Raw()} * (columns[i].*weight).Raw() / total_weight.Raw()));
    } else {
      share = SubpixelLength::FromRaw(extra.Raw() / static_cast<int32_t>(count));
    }
    columns[i].*field += share;
    given += share;
  }
}

// The border-box width a fixed `width` of `box`'s style asks for, or -1.
SubpixelLength FixedWidthOf(const BoxLayoutNode& box) {
  if (box.style() == nullptr || !box.StyleLogicalWidth().IsFixed())
    return SubpixelLength::FromInt(-1);
  return box.BorderBoxLogicalWidthForBoxSizing(box.StyleLogicalWidth().Value());
}

float PercentWidthOf(const BoxLayoutNode& box) {
  if (box.style() == nullptr || !box.StyleLogicalWidth().IsPercent()) return -1;
  return box.StyleLogicalWidth().Value();
}

}  // namespace

SubpixelLength TableBox::InlineSpacing() const {
  if (style() == nullptr || CollapsesBorders()) return SubpixelLength();
  const auto& font = style()->font();
  return SubpixelLength::FromInt(std::max<int32_t>(
      0, IsHorizontal() ? font.horizontal_border_spacing : font.vertical_border_spacing));
}

SubpixelLength TableBox::BlockSpacing() const {
  if (style() == nullptr || CollapsesBorders()) return SubpixelLength();
  const auto& font = style()->font();
  return SubpixelLength::FromInt(std::max<int32_t>(
      0, IsHorizontal() ? font.vertical_border_spacing : font.horizontal_border_spacing));
}

bool TableBox::CollapsesBorders() const {
  return style() != nullptr && style()->Bits(3, 0, 1) == 1;
}

bool TableBox::HasFixedLayout() const {
  return style() != nullptr && style()->Bits(3, 22, 1) == 1 && !StyleLogicalWidth().IsAuto();
}

void TableBox::BuildGridIfNeeded() {
  if (!grid_dirty_) return;
  grid_dirty_ = false;
  rows_.clear();
  row_first_slot_.clear();
  slots_.clear();
  // The row groups in display order: the first header group, the bodies, the first footer.
  std::vector<LayoutNode*> sections;
  LayoutNode* header = nullptr;
  LayoutNode* footer = nullptr;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindTableSection)) continue;
    const uint32_t display = child->Display();
    if (display == kDisplayHeaderGroup && header == nullptr) {
      header = child;
    } else if (display == kDisplayFooterGroup && footer == nullptr) {
      footer = child;
    } else {
      sections.push_back(child);
    }
  }
  if (header != nullptr) sections.insert(sections.begin(), header);
  if (footer != nullptr) sections.push_back(footer);

  // Each column remembers the first row index free of cells spanning down into it.
  std::vector<uint32_t> busy_until;
  for (LayoutNode* section : sections) {
    uint32_t section_rows = 0;
    for (LayoutNode* row = section->FirstChild(); row != nullptr; row = row->NextSibling()) {
      if (row->IsOfKind(kLayoutKindTableRow)) ++section_rows;
    }
    const uint32_t section_start = static_cast<uint32_t>(rows_.size());
    const uint32_t section_end = section_start + section_rows;
    for (LayoutNode* row = section->FirstChild(); row != nullptr; row = row->NextSibling()) {
      if (!row->IsOfKind(kLayoutKindTableRow)) continue;
      const uint32_t r = static_cast<uint32_t>(rows_.size());
      rows_.push_back(static_cast<BoxLayoutNode*>(row));
      row_first_slot_.push_back(static_cast<uint32_t>(slots_.size()));
      uint32_t column = 0;
      for (LayoutNode* node = row->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (!node->IsOfKind(kLayoutKindTableCell)) continue;
        auto* cell = static_cast<TableCellBox*>(node);
        while (column < busy_until.size() && busy_until[column] > r) ++column;
        if (column >= kMaxTableColumns) {
          // Past the most columns a table lays out: the cell takes no room.
          slots_.push_back({cell, r, kMaxTableColumns, 1, 0});
          continue;
        }
        const uint32_t col_span = std::min(cell->ColSpan(), kMaxTableColumns - column);
        uint32_t row_span = cell->RowSpan();
        if (row_span == 0 || row_span > section_end - r) row_span = section_end - r;
        if (busy_until.size() < column + col_span) busy_until.resize(column + col_span, 0);
        for (uint32_t c = column; c < column + col_span; ++c) busy_until[c] = r + row_span;
        slots_.push_back({cell, r, column, row_span, col_span});
        column += col_span;
      }
    }
  }
  row_first_slot_.push_back(static_cast<uint32_t>(slots_.size()));
  // Columns the column elements declare count too.
  uint32_t declared = 0;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindTableColumn)) continue;
    auto* group = static_cast<TableColumnBox*>(child);
    uint32_t inner = 0;
    for (LayoutNode* col = group->FirstChild(); col != nullptr; col = col->NextSibling()) {
      if (col->IsOfKind(kLayoutKindTableColumn)) inner += static_cast<TableColumnBox*>(col)->Span();
    }
    declared += inner > 0 ? inner : group->Span();
    declared = std::min(declared, kMaxTableColumns);
  }
  columns_.assign(std::max<size_t>(busy_until.size(), declared), TableColumn());
}

void TableBox::ComputeColumnWidths() {
  BuildGridIfNeeded();
  UpdateCollapsedBorders();
  for (TableColumn& column : columns_) column = TableColumn();
  // Column elements: their fixed and percentage widths.
  uint32_t index = 0;
  auto apply_column = [&](const TableColumnBox& col, uint32_t span) {
    const SubpixelLength fixed = FixedWidthOf(col);
    const float percent = PercentWidthOf(col);
    for (uint32_t i = 0; i < span && index < columns_.size(); ++i, ++index) {
      if (fixed >= SubpixelLength()) columns_[index].fixed = fixed;
      if (percent >= 0) columns_[index].percent = percent;
    }
  };
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindTableColumn)) continue;
    auto* group = static_cast<TableColumnBox*>(child);
    if (group->FirstChild() == nullptr) {
      apply_column(*group, group->Span());
      continue;
    }
    for (LayoutNode* col = group->FirstChild(); col != nullptr; col = col->NextSibling()) {
      if (col->IsOfKind(kLayoutKindTableColumn)) {
        apply_column(*static_cast<TableColumnBox*>(col), static_cast<TableColumnBox*>(col)->Span());
      }
    }
  }
  const SubpixelLength spacing = InlineSpacing();
  if (HasFixedLayout()) {
    // The fixed layout reads the column elements and the cells of the first row only; the
    // content counts nothing.
    const uint32_t first_end = rows_.empty() ? 0 : row_first_slot_[1];
    for (uint32_t s = 0; s < first_end; ++s) {
      const TableSlot& slot = slots_[s];
      if (slot.col_span == 0) continue;
      const SubpixelLength fixed = FixedWidthOf(*slot.cell);
      if (fixed < SubpixelLength() || columns_[slot.column].fixed >= SubpixelLength()) continue;
      const SubpixelLength each = SubpixelLength::FromRaw(
          std::max(0, (fixed - spacing * SubpixelLength::FromInt(slot.col_span - 1)).Raw()) /
          static_cast<int32_t>(slot.col_span));
      for (uint32_t c = slot.column; c < slot.column + slot.col_span; ++c) columns_[c].fixed = each;
    }
    for (TableColumn& column : columns_) {
      column.min = column.max = std::max(SubpixelLength(), column.fixed);
    }
    return;
  }
  // The automatic layout: cells spanning one column first.
  for (const TableSlot& slot : slots_) {
    if (slot.col_span != 1) continue;
    TableColumn& column = columns_[slot.column];
    // Optimization: the min read computes both widths; the max is read as it left it, as a
    // second accessor call would compute the whole cell again while it needs layout.
    const SubpixelLength min = slot.cell->MinPreferredLogicalWidth();
    const SubpixelLength max = slot.cell->geometry().max_preferred_logical_width;
    const SubpixelLength fixed = FixedWidthOf(*slot.cell);
    if (fixed >= SubpixelLength()) column.fixed = std::max(column.fixed, fixed);
    const float percent = PercentWidthOf(*slot.cell);
    if (percent >= 0) column.percent = std::max(column.percent, percent);
    column.min = std::max(column.min, min);
    column.max = std::max(column.max, max);
  }
  for (TableColumn& column : columns_) {
    // A fixed width is the most the column wants, never below what its content needs.
    if (column.fixed >= SubpixelLength()) column.max = std::max(column.min, column.fixed);
    column.max = std::max(column.max, column.min);
  }
  // Then the spanning cells share out what their columns lack.
  for (const TableSlot& slot : slots_) {
    if (slot.col_span <= 1) continue;
    const SubpixelLength inner = spacing * SubpixelLength::FromInt(slot.col_span - 1);
    const SubpixelLength min = slot.cell->MinPreferredLogicalWidth();
    const SubpixelLength max = slot.cell->geometry().max_preferred_logical_width;
    GrowSpan(columns_, slot.column, slot.col_span, min - inner, &TableColumn::min,
             &TableColumn::max);
    GrowSpan(columns_, slot.column, slot.col_span, max - inner, &TableColumn::max,
             &TableColumn::max);
  }
  for (TableColumn& column : columns_) column.max = std::max(column.max, column.min);
}

SubpixelLength TableBox::ColumnsMinWidth() const {
  SubpixelLength total;
  for (const TableColumn& column : columns_) total += column.min;
  return total +
         InlineSpacing() * SubpixelLength::FromInt(static_cast<int32_t>(columns_.size()) + 1);
}

// The widest the columns' max-content width is taken to be, so that the spacing and edges added
// to it stay well inside what a length holds.
constexpr float kUnboundedColumnsWidth = 1000000;

SubpixelLength TableBox::ColumnsMaxWidth() const {
  // Side by side at their max-content widths, the columns may still be too narrow for the
  // percentages they ask for: a column of 50% with 90px of content needs 180px of columns, and
  // the columns without one need the share the percentages leave them.
  SubpixelLength total;
  SubpixelLength others;
  float percents = 0;
  float needed = 0;
  for (const TableColumn& column : columns_) {
    total += column.max;
    if (column.percent > 0) {
      percents += column.percent;
      needed = std::max(needed, column.max.ToFloat() * 100 / column.percent);
    } else {
      others += column.max;
    }
  }
  if (percents > 0 && percents < 100) {
    needed = std::max(needed, others.ToFloat() * 100 / (100 - percents));
  } else if (percents >= 100 && others > SubpixelLength()) {
    // The percentages leave nothing to the other columns' content: the table takes all the
    // room it is given.
    needed = kUnboundedColumnsWidth;
  }
  total = std::max(total, SubpixelLength::FromFloat(std::min(needed, kUnboundedColumnsWidth)));
  return total +
         InlineSpacing() * SubpixelLength::FromInt(static_cast<int32_t>(columns_.size()) + 1);
}

void TableBox::Layout() {
  if (!NeedsLayout()) return;
  in_layout_ = true;
  // The table's own border widths come from its cells' in the collapsing model: they are known
  // before its width is.
  UpdateCollapsedBorders();
  BlockFlowBox::Layout();
  in_layout_ = widths_kept_ = false;
}

void TableBox::RefreshPreferredWidths() {
  // Optimization: while the table is laid out it needs layout, which makes every read of its
  // widths compute them again; the first computation of the layout holds until something marks
  // them dirty.
  if (widths_kept_ && !HasFlagA(kPreferredWidthsDirty)) return;
  widths_kept_ = in_layout_;
  ComputeColumnWidths();
  SubpixelLength min = ColumnsMinWidth();
  SubpixelLength max = ColumnsMaxWidth();
  if (columns_.empty()) min = max = SubpixelLength();
  // Captions are at least as wide as their min-content width.
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindTableCaption)) continue;
    auto* caption = static_cast<BoxLayoutNode*>(child);
    const SubpixelLength caption_min = caption->MinPreferredLogicalWidth();
    min = std::max(min, caption_min);
    max = std::max(max, caption_min);
  }
  const SubpixelLength edges = BorderAndPaddingLogicalWidth();
  min += edges;
  max += edges;
  const SubpixelLength fixed = FixedWidthOf(*this);
  if (fixed >= SubpixelLength()) {
    min = HasFixedLayout() ? fixed : std::max(min, fixed);
    max = std::max(min, fixed);
  }
  geometry().min_preferred_logical_width = min;
  geometry().max_preferred_logical_width = std::max(min, max);
  ClearPreferredWidthsDirty();
}

void TableBox::UpdateLogicalWidth() {
  BlockFlowBox::UpdateLogicalWidth();
  // A table is never narrower than its columns need.
  const SubpixelLength min = MinPreferredLogicalWidth();
  if (LogicalWidth() < min) SetLogicalWidth(min);
}

void TableBox::DistributeWidth(SubpixelLength available) {
  const size_t count = columns_.size();
  if (count == 0) return;
  available = std::max(SubpixelLength(), available);
  if (HasFixedLayout()) {
    // Columns without a width share what the others leave, evenly.
    SubpixelLength used;
    size_t open = 0;
    for (TableColumn& column : columns_) {
      column.width = std::max(SubpixelLength(), column.fixed);
      used += column.width;
      if (column.fixed < SubpixelLength()) ++open;
    }
    if (available > used) {
      const SubpixelLength extra = available - used;
      size_t given = 0;
      for (TableColumn& column : columns_) {
        if (open > 0 && column.fixed >= SubpixelLength()) continue;
        const size_t share_count = open > 0 ? open : count;
        column.width += SubpixelLength::FromRaw(
            static_cast<int32_t>(extra.Raw() / static_cast<int64_t>(share_count)));
        ++given;
      }
      (void)given;
    }
    return;
  }
  SubpixelLength total_min;
  for (TableColumn& column : columns_) {
    column.width = column.min;
    total_min += column.min;
  }
  if (available <= total_min) return;
  SubpixelLength extra = available - total_min;
  // Percentage columns grow to their share of the table first.
  for (TableColumn& column : columns_) {
    if (column.percent < 0 || extra <= SubpixelLength()) continue;
    const SubpixelLength wanted =
        SubpixelLength::FromFloat(available.ToFloat() * column.percent / 100);
    const SubpixelLength grow = std::min(extra, std::max(SubpixelLength(), wanted - column.width));
    column.width += grow;
    extra -= grow;
  }
  // Then fixed columns up to their widths, then automatic ones up to their max-content widths,
  // each in proportion to what it still lacks.
  auto grow_towards_max = [&](bool fixed_ones) {
    SubpixelLength lacking;
    for (const TableColumn& column : columns_) {
      if (column.percent >= 0 || (column.fixed >= SubpixelLength()) != fixed_ones) continue;
      lacking += std::max(SubpixelLength(), column.max - column.width);
    }
    if (lacking <= SubpixelLength() || extra <= SubpixelLength()) return;
    const SubpixelLength give = std::min(extra, lacking);
    SubpixelLength given;
    for (TableColumn& column : columns_) {
      if (column.percent >= 0 || (column.fixed >= SubpixelLength()) != fixed_ones) continue;
      const SubpixelLength lack = std::max(SubpixelLength(), column.max - column.width);
      const SubpixelLength share = SubpixelLength::FromRaw(
          static_cast<int32_t>(int64_t{give.Raw()} * lack.Raw() / lacking.Raw()));
      column.width += share;
      given += share;
    }
    extra -= given;
  };
  grow_towards_max(true);
  grow_towards_max(false);
  if (extra <= SubpixelLength()) return;
  // What is still left widens the automatic columns by their max-content widths (all columns
  // when every one has a width).
  SubpixelLength weight;
  size_t autos = 0;
  for (const TableColumn& column : columns_) {
    if (column.percent >= 0 || column.fixed >= SubpixelLength()) continue;
    weight += column.max;
    ++autos;
  }
  const bool all = autos == 0;
  if (all) {
    for (const TableColumn& column : columns_) weight += column.max;
  }
  SubpixelLength given;
  size_t last = count;
  for (size_t i = 0; i < count; ++i) {
    TableColumn& column = columns_[i];
    if (!all && (column.percent >= 0 || column.fixed >= SubpixelLength())) continue;
    const SubpixelLength share =
        weight > SubpixelLength()
            ? SubpixelLength::FromRaw(
                  static_cast<int32_t>(int64_t{extra.Raw()} * column.max.Raw() / weight.Raw()))
            : SubpixelLength::FromRaw(extra.Raw() / static_cast<int32_t>(all ? count : autos));
    column.width += share;
    given += share;
    last = i;
  }
  if (last < count) columns_[last].width += extra - given;
}

void TableBox::LayOutContent(bool relayout_children) {
  // The column widths came with the preferred widths UpdateLogicalWidth read; a grid built
  // again since needs them again.
  if (grid_dirty_) ComputeColumnWidths();
  const SubpixelLength hs = InlineSpacing();
  const SubpixelLength vs = BlockSpacing();
  const SubpixelLength content_left = BorderAndPaddingLogicalLeft();
  const SubpixelLength content_width = std::max(SubpixelLength(), ContentLogicalWidth());
  const size_t column_count = columns_.size();
  DistributeWidth(content_width -
                  hs * SubpixelLength::FromInt(static_cast<int32_t>(column_count) + 1));
  SubpixelLength x = content_left + hs;
  for (TableColumn& column : columns_) {
    column.x = x;
    x += column.width + hs;
  }
  const SubpixelLength grid_left = content_left + hs;
  const SubpixelLength grid_width = column_count == 0 ? SubpixelLength() : x - hs - grid_left;
  const bool rtl = !IsLeftToRight();

  SubpixelLength y = BorderAndPaddingBefore();
  auto place_caption = [&](BoxLayoutNode* caption) {
    auto& rare = caption->EnsureRareData();
    const SubpixelLength width =
        std::max(SubpixelLength(), content_width - caption->BorderAndPaddingLogicalWidth());
    if (rare.override_content_logical_width != width) {
      rare.override_content_logical_width = width;
      caption->SetFlagA(kNeedsSelfLayout);
    }
    if (relayout_children) caption->SetFlagA(kNeedsSelfLayout);
    ComputeChildBlockMargins(caption);
    caption->Layout();
    y += caption->MarginBefore();
    caption->SetLogicalLeft(content_left);
    caption->SetLogicalTop(y);
    y += caption->LogicalHeight() + caption->MarginAfter();
  };
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsOfKind(kLayoutKindTableCaption) && !CaptionBelow(*child)) {
      place_caption(static_cast<BoxLayoutNode*>(child));
    }
  }

  // Each cell laid out at the width of its columns, keeping the room it had above and below
  // its content, so that a cell whose row keeps its height needs no second layout.
  for (const TableSlot& slot : slots_) {
    TableCellBox* cell = slot.cell;
    SubpixelLength width;
    if (slot.col_span > 0) {
      width = Sum(columns_, slot.column, slot.col_span, &TableColumn::width) +
              hs * SubpixelLength::FromInt(static_cast<int32_t>(slot.col_span) - 1);
    }
    auto& rare = cell->EnsureRareData();
    const SubpixelLength content =
        std::max(SubpixelLength(), width - cell->BorderAndPaddingLogicalWidth());
    if (rare.override_content_logical_width != content) {
      rare.override_content_logical_width = content;
      cell->SetFlagA(kNeedsSelfLayout);
    }
    if (relayout_children) cell->SetFlagA(kNeedsSelfLayout);
    cell->Layout();
  }
  // Row heights: the row's own height at least, each cell of one row (baseline-aligned ones
  // below the row's baseline), then row-spanning cells adding to their last row.
  const size_t row_count = rows_.size();
  std::vector<SubpixelLength> heights(row_count);
  std::vector<SubpixelLength> baselines(row_count, SubpixelLength::FromInt(-1));
  auto natural = [](const TableCellBox& cell) {
    return cell.LogicalHeight() - cell.intrinsic_padding_before() -
           (cell.PaddingAfter() - cell.BlockFlowBox::PaddingAfter());
  };
  for (size_t r = 0; r < row_count; ++r) {
    const Length& height = rows_[r]->StyleLogicalHeight();
    if (height.IsFixed()) heights[r] = SubpixelLength::FromFloat(std::max(0.0f, height.Value()));
    for (uint32_t s = row_first_slot_[r]; s < row_first_slot_[r + 1]; ++s) {
      const TableSlot& slot = slots_[s];
      if (slot.row_span != 1 || slot.col_span == 0 || !IsBaselineAligned(AlignOf(*slot.cell))) {
        continue;
      }
      const SubpixelLength baseline =
          slot.cell->BaselineBelowTop() - slot.cell->intrinsic_padding_before();
      baselines[r] = std::max(baselines[r], baseline);
    }
    for (uint32_t s = row_first_slot_[r]; s < row_first_slot_[r + 1]; ++s) {
      const TableSlot& slot = slots_[s];
      if (slot.row_span != 1 || slot.col_span == 0) continue;
      SubpixelLength needed = natural(*slot.cell);
      if (IsBaselineAligned(AlignOf(*slot.cell))) {
        needed +=
            baselines[r] - (slot.cell->BaselineBelowTop() - slot.cell->intrinsic_padding_before());
      }
      heights[r] = std::max({heights[r], needed, slot.cell->StyleHeight()});
    }
  }
  for (const TableSlot& slot : slots_) {
    if (slot.row_span <= 1 || slot.col_span == 0) continue;
    SubpixelLength have = vs * SubpixelLength::FromInt(static_cast<int32_t>(slot.row_span) - 1);
    for (uint32_t r = slot.row; r < slot.row + slot.row_span; ++r) have += heights[r];
    const SubpixelLength needed = std::max(natural(*slot.cell), slot.cell->StyleHeight());
    if (needed > have) heights[slot.row + slot.row_span - 1] += needed - have;
  }

  // A table taller than its rows (its fixed height) shares the extra among its rows, in
  // proportion to their heights (evenly when they have none).
  if (row_count > 0 && StyleLogicalHeight().IsFixed()) {
    SubpixelLength captions;
    for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
      if (child->IsOfKind(kLayoutKindTableCaption)) {
        auto* caption = static_cast<BoxLayoutNode*>(child);
        captions += caption->LogicalHeight() + caption->MarginBefore() + caption->MarginAfter();
      }
    }
    SubpixelLength rows_total = vs * SubpixelLength::FromInt(static_cast<int32_t>(row_count) + 1);
    SubpixelLength weight;
    for (SubpixelLength height : heights) {
      rows_total += height;
      weight += height;
    }
    // A table's height is its border box's, whatever its box sizing.
    const SubpixelLength wanted =
        SubpixelLength::FromFloat(std::max(0.0f, StyleLogicalHeight().Value())) -
        BorderAndPaddingLogicalHeight() - captions;
    if (wanted > rows_total) {
      const SubpixelLength extra = wanted - rows_total;
      SubpixelLength given;
      for (size_t r = 0; r < row_count; ++r) {
        const SubpixelLength share =
            r + 1 == row_count ? extra - given
            : weight > SubpixelLength()
                ? SubpixelLength::FromRaw(
                      static_cast<int32_t>(int64_t{extra.Raw()} * heights[r].Raw() / weight.Raw()))
                : SubpixelLength::FromRaw(extra.Raw() / static_cast<int32_t>(row_count));
        heights[r] += share;
        given += share;
      }
    }
  }

  // Rows and row groups top to bottom, with the spacing between rows and at the grid's edges.
  std::vector<SubpixelLength> row_tops(row_count);
  if (row_count > 0) y += vs;
  const SubpixelLength grid_top = y;
  size_t next_row = 0;
  auto place_section = [&](BoxLayoutNode* section) {
    const SubpixelLength section_top = y;
    // A fixed height taller than the group's rows is shared among them, in proportion to their
    // heights (evenly when they have none).
    if (const Length& height = section->StyleLogicalHeight(); height.IsFixed()) {
      size_t first = next_row;
      size_t end = first;
      for (LayoutNode* node = section->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->IsOfKind(kLayoutKindTableRow)) ++end;
      }
      end = std::min(end, row_count);
      SubpixelLength rows_total;
      for (size_t r = first; r < end; ++r) rows_total += heights[r];
      if (end > first) {
        rows_total += vs * SubpixelLength::FromInt(static_cast<int32_t>(end - first) - 1);
      }
      const SubpixelLength wanted = SubpixelLength::FromFloat(std::max(0.0f, height.Value()));
      if (end > first && wanted > rows_total) {
        const SubpixelLength extra = wanted - rows_total;
        SubpixelLength weight;
        for (size_t r = first; r < end; ++r) weight += heights[r];
        SubpixelLength given;
        for (size_t r = first; r < end; ++r) {
          const SubpixelLength share =
              r + 1 == end ? extra - given
              : weight > SubpixelLength()
                  ? SubpixelLength::FromRaw(static_cast<int32_t>(int64_t{extra.Raw()} *
                                                                 heights[r].Raw() / weight.Raw()))
                  : SubpixelLength::FromRaw(extra.Raw() / static_cast<int32_t>(end - first));
          heights[r] += share;
          given += share;
        }
      }
    }
    for (LayoutNode* node = section->FirstChild(); node != nullptr; node = node->NextSibling()) {
      if (!node->IsOfKind(kLayoutKindTableRow)) continue;
      auto* row = static_cast<BoxLayoutNode*>(node);
      const size_t r = next_row++;
      row_tops[r] = y;
      row->SetLogicalLeft(SubpixelLength());
      row->SetLogicalTop(y - section_top);
      row->SetLogicalWidth(grid_width);
      row->SetLogicalHeight(heights[r]);
      row->MarkLaidOut();
      y += heights[r] + vs;
    }
    // A group without rows still takes its fixed height; the rows after it move down.
    SubpixelLength section_height = std::max(SubpixelLength(), y - vs - section_top);
    if (const Length& height = section->StyleLogicalHeight(); height.IsFixed()) {
      const SubpixelLength wanted = SubpixelLength::FromFloat(std::max(0.0f, height.Value()));
      if (wanted > section_height) {
        y += wanted - section_height;
        section_height = wanted;
      }
    }
    section->SetLogicalLeft(grid_left);
    section->SetLogicalTop(section_top);
    section->SetLogicalWidth(grid_width);
    section->SetLogicalHeight(section_height);
    section->MarkLaidOut();
  };
  // The same display order as the grid: the first header group, the bodies, the first footer.
  {
    std::vector<BoxLayoutNode*> order;
    BoxLayoutNode* header = nullptr;
    BoxLayoutNode* footer = nullptr;
    for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
      if (!child->IsOfKind(kLayoutKindTableSection)) continue;
      auto* section = static_cast<BoxLayoutNode*>(child);
      if (child->Display() == kDisplayHeaderGroup && header == nullptr) {
        header = section;
      } else if (child->Display() == kDisplayFooterGroup && footer == nullptr) {
        footer = section;
      } else {
        order.push_back(section);
      }
    }
    if (header != nullptr) order.insert(order.begin(), header);
    if (footer != nullptr) order.push_back(footer);
    for (BoxLayoutNode* section : order) place_section(section);
  }
  const SubpixelLength grid_bottom = row_count > 0 ? y - vs : y;
  line_tops_.assign(row_tops.begin(), row_tops.end());
  line_tops_.push_back(grid_bottom);
  grid_left_ = grid_left;
  grid_width_ = grid_width;

  // Cells as tall as their rows, their content aligned in them, placed in their first row.
  for (const TableSlot& slot : slots_) {
    TableCellBox* cell = slot.cell;
    if (slot.col_span == 0) {
      cell->SetLogicalLeft(SubpixelLength());
      cell->SetLogicalTop(SubpixelLength());
      continue;
    }
    SubpixelLength height = vs * SubpixelLength::FromInt(static_cast<int32_t>(slot.row_span) - 1);
    for (uint32_t r = slot.row; r < slot.row + slot.row_span; ++r) height += heights[r];
    const SubpixelLength own = natural(*cell);
    const SubpixelLength slack = std::max(SubpixelLength(), height - own);
    SubpixelLength before;
    switch (AlignOf(*cell)) {
      case kAlignTop:
        break;
      case kAlignMiddle:
        before = SubpixelLength::FromRaw(slack.Raw() / 2);
        break;
      case kAlignBottom:
        before = slack;
        break;
      default:
        if (slot.row_span == 1 && baselines[slot.row] >= SubpixelLength()) {
          before = std::min(slack, baselines[slot.row] - (cell->BaselineBelowTop() -
                                                          cell->intrinsic_padding_before()));
        }
        break;
    }
    before = std::max(SubpixelLength(), before);
    const SubpixelLength after = std::max(SubpixelLength(), slack - before);
    if (before != cell->intrinsic_padding_before()) {
      // The content moves: the cell is laid out again with its new room above.
      cell->SetIntrinsicPadding(before, after);
      cell->SetFlagA(kNeedsSelfLayout);
      cell->BlockLayoutPass(/*relayout_children=*/true);
    } else {
      cell->SetIntrinsicPadding(before, after);
    }
    cell->SetLogicalHeight(height);
    const SubpixelLength cell_width = cell->LogicalWidth();
    SubpixelLength left = columns_[slot.column].x - grid_left;
    if (rtl) left = grid_width - left - cell_width;
    cell->SetLogicalLeft(left);
    cell->SetLogicalTop(SubpixelLength());
    (void)row_tops;
  }
  // Rows and row groups reach as far as their cells paint, so that the paint and hit-test walks
  // find what overflows a cell.
  for (BoxLayoutNode* row : rows_)
    static_cast<BlockContainerBox*>(row)->ComputeBoxOverflow(SubpixelLength(), false);
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsOfKind(kLayoutKindTableSection)) {
      static_cast<BlockContainerBox*>(child)->ComputeBoxOverflow(SubpixelLength(), false);
    }
  }
  // The first row's baseline is the table's.
  baseline_ = -1;
  if (row_count > 0) {
    SubpixelLength baseline = baselines[0];
    if (baseline < SubpixelLength()) {
      for (uint32_t s = row_first_slot_[0]; s < row_first_slot_[1]; ++s) {
        baseline = std::max(baseline, slots_[s].cell->BaselineBelowTop());
      }
    }
    if (baseline >= SubpixelLength()) baseline_ = (grid_top + baseline).Round();
  }

  // Columns and their groups cover their part of the grid, so their backgrounds show under the
  // cells.
  uint32_t column_index = 0;
  auto place_column = [&](BoxLayoutNode* col, uint32_t span, SubpixelLength left_offset) {
    const uint32_t first = std::min<uint32_t>(column_index, static_cast<uint32_t>(column_count));
    const uint32_t end =
        std::min<uint32_t>(column_index + span, static_cast<uint32_t>(column_count));
    SubpixelLength left = first < column_count ? columns_[first].x : grid_left + grid_width;
    SubpixelLength width =
        end > first ? columns_[end - 1].x + columns_[end - 1].width - left : SubpixelLength();
    if (rtl) left = content_left + content_width - (left - content_left) - width;
    col->SetLogicalLeft(left - left_offset);
    col->SetLogicalTop(SubpixelLength());
    col->SetLogicalWidth(width);
    col->SetLogicalHeight(grid_bottom - grid_top);
    col->MarkLaidOut();
  };
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindTableColumn)) continue;
    auto* group = static_cast<TableColumnBox*>(child);
    const uint32_t group_start = column_index;
    uint32_t inner = 0;
    for (LayoutNode* col = group->FirstChild(); col != nullptr; col = col->NextSibling()) {
      if (col->IsOfKind(kLayoutKindTableColumn)) inner += static_cast<TableColumnBox*>(col)->Span();
    }
    const uint32_t span = inner > 0 ? inner : group->Span();
    place_column(group, span, SubpixelLength());
    group->SetLogicalTop(grid_top);
    const SubpixelLength group_left = group->LogicalLeft();
    column_index = group_start;
    for (LayoutNode* col = group->FirstChild(); col != nullptr; col = col->NextSibling()) {
      if (!col->IsOfKind(kLayoutKindTableColumn)) continue;
      const uint32_t col_span = static_cast<TableColumnBox*>(col)->Span();
      place_column(static_cast<BoxLayoutNode*>(col), col_span, group_left);
      column_index += col_span;
    }
    column_index = group_start + span;
  }

  y = grid_bottom;
  if (row_count > 0) y += vs;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsOfKind(kLayoutKindTableCaption) && CaptionBelow(*child)) {
      place_caption(static_cast<BoxLayoutNode*>(child));
    }
  }
  // Anything else among the table's children (a box that left the flow) is laid out where it
  // stands.
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsBox() && child->NeedsLayout()) static_cast<BoxLayoutNode*>(child)->Layout();
  }
  SetLogicalHeight(y + BorderAndPaddingAfter());
}

int32_t TableBox::FirstLineBaselineOffset() const { return baseline_; }

int32_t TableBox::InlineLevelBaseline(LineDirection direction) const {
  if (baseline_ >= 0) return baseline_ + MarginBefore().Round();
  return BlockFlowBox::InlineLevelBaseline(direction);
}

}  // namespace engine
