// The collapsing border model of tables: each border between two cells (or between a cell and
// the table's edge) is resolved from the borders of every part that meets along it, the cells
// lay out with the inner halves of the resolved borders, the table with the outer halves, and
// the table paints each resolved border once, over its cells' backgrounds.
//
// A border resolves as follows: a hidden border among its candidates wins and leaves no border;
// otherwise the widest wins, then the line style in the order double, solid, dashed, dotted,
// ridge, outset, groove, inset; then the part in the order cell, row, row group, column, column
// group, table; then the one further towards the start and the top. A style of none (or a width
// of 0) is no candidate.
//
// The grid is walked row by row over the cells covering each row, so the work grows with the
// cells (times their row spans), not with rows times columns. Lines and sides are logical; in a
// vertical writing mode the rows' lines run down the page and the columns' across it.

#include <algorithm>

#include "engine/layout/table_boxes.h"

namespace engine {
namespace {

using runtime_base::BorderStretch;
using runtime_base::kEdgeStyleHidden;
using runtime_base::kEdgeStyleNone;

// The most cell-row pairs the resolution walks; past it each cell counts in its first row alone.
constexpr uint64_t kMaxCoveredRows = uint64_t{1} << 22;

int32_t PixelWidth(float used) {
  if (!(used > 0)) return 0;
  return std::max<int32_t>(1, static_cast<int32_t>(std::min(used, 1e6f) + 0.5f));
}

// The candidates of one border, offered in the order of their precedence among equals.
class EdgeResolver {
 public:
  void Offer(const ComputedStyle* style, int side) {
    if (style == nullptr || hidden_) return;
    const runtime_base::EdgeRecord& record = style->box().edges.edges[side];
    const uint32_t line_style = record.LineStyle();
    if (line_style == kEdgeStyleHidden) {
      hidden_ = true;
      return;
    }
    if (line_style == kEdgeStyleNone) return;
    const int32_t width = PixelWidth(record.UsedWidth());
    if (width == 0) return;
    if (best_.width > width || (best_.width == width && best_.style >= line_style)) return;
    best_ = {width, line_style, record.IsCurrentColor() ? style->font().color : record.color};
  }
  void Offer(const LayoutNode* node, int side) {
    if (node != nullptr) Offer(node->style(), side);
  }
  CollapsedEdge Result() const { return hidden_ ? CollapsedEdge() : best_; }

 private:
  CollapsedEdge best_;
  bool hidden_ = false;
};

// One cell covering a row: its slot and the columns it spans there.
struct Cover {
  uint32_t column;
  uint32_t end;
  uint32_t slot;
};

// The slot of the cover holding `column` in a row's covers sorted by column, walking `at`
// forwards (the columns asked for only grow).
uint32_t SlotAt(const Cover* covers, size_t count, size_t* at, uint32_t column) {
  while (*at < count && covers[*at].end <= column) ++*at;
  if (*at < count && covers[*at].column <= column) return covers[*at].slot;
  return kNoTableSlot;
}

}  // namespace

CollapsedBorderGrid TableBox::ResolveCollapsedBorders() const {
  CollapsedBorderGrid grid;
  const uint32_t row_count = static_cast<uint32_t>(rows_.size());
  const uint32_t column_count = static_cast<uint32_t>(columns_.size());
  if (row_count == 0 || column_count == 0 || grid_dirty_) return grid;
  const int before_side = runtime_base::QuadIndexOf(runtime_base::BeforeSide(WritingModeOf()));
  const int after_side = runtime_base::QuadIndexOf(runtime_base::AfterSide(WritingModeOf()));
  const int start_side =
      runtime_base::QuadIndexOf(runtime_base::StartSide(WritingModeOf(), IsLeftToRight()));
  const int end_side =
      runtime_base::QuadIndexOf(runtime_base::EndSide(WritingModeOf(), IsLeftToRight()));

  // The cells covering each row, by column.
  uint64_t covered = 0;
  for (const TableSlot& slot : slots_) {
    if (slot.col_span > 0) covered += slot.row_span;
  }
  const bool spans_down = covered <= kMaxCoveredRows;
  std::vector<uint32_t> first_cover(row_count + 1, 0);
  for (const TableSlot& slot : slots_) {
    if (slot.col_span == 0) continue;
    const uint32_t rows = spans_down ? slot.row_span : 1;
    for (uint32_t r = slot.row; r < slot.row + rows && r < row_count; ++r) ++first_cover[r + 1];
  }
  for (uint32_t r = 0; r < row_count; ++r) first_cover[r + 1] += first_cover[r];
  std::vector<Cover> covers(first_cover[row_count]);
  {
    std::vector<uint32_t> next(first_cover.begin(), first_cover.end() - 1);
    for (uint32_t s = 0; s < slots_.size(); ++s) {
      const TableSlot& slot = slots_[s];
      if (slot.col_span == 0) continue;
      const uint32_t rows = spans_down ? slot.row_span : 1;
      for (uint32_t r = slot.row; r < slot.row + rows && r < row_count; ++r) {
        covers[next[r]++] = {slot.column, std::min(slot.column + slot.col_span, column_count), s};
      }
    }
    for (uint32_t r = 0; r < row_count; ++r) {
      std::sort(covers.begin() + first_cover[r], covers.begin() + first_cover[r + 1],
                [](const Cover& a, const Cover& b) { return a.column < b.column; });
    }
  }

  // The column and column group of each column.
  std::vector<const LayoutNode*> column_box(column_count, nullptr);
  std::vector<const LayoutNode*> group_box(column_count, nullptr);
  {
    uint32_t index = 0;
    for (LayoutNode* child = FirstChild(); child != nullptr && index < column_count;
         child = child->NextSibling()) {
      if (!child->IsOfKind(kLayoutKindTableColumn)) continue;
      auto* group = static_cast<TableColumnBox*>(child);
      bool has_columns = false;
      for (LayoutNode* col = group->FirstChild(); col != nullptr; col = col->NextSibling()) {
        if (!col->IsOfKind(kLayoutKindTableColumn)) continue;
        has_columns = true;
        const uint32_t span = static_cast<TableColumnBox*>(col)->Span();
        for (uint32_t i = 0; i < span && index < column_count; ++i, ++index) {
          column_box[index] = col;
          group_box[index] = group->IsGroup() ? group : nullptr;
        }
      }
      if (has_columns) continue;
      const uint32_t span = group->Span();
      for (uint32_t i = 0; i < span && index < column_count; ++i, ++index) {
        if (group->IsGroup()) {
          group_box[index] = group;
        } else {
          column_box[index] = group;
        }
      }
    }
  }
  auto section_of = [&](uint32_t r) { return rows_[r]->Parent(); };
  auto cell_of = [&](uint32_t slot) -> const LayoutNode* {
    return slot == kNoTableSlot ? nullptr : slots_[slot].cell;
  };

  // Horizontal lines: runs split where a cell above or below starts or ends (and at every
  // column on the table's top and bottom lines, whose columns take part).
  std::vector<uint32_t> cuts;
  for (uint32_t h = 0; h <= row_count; ++h) {
    const bool edge = h == 0 || h == row_count;
    const Cover* above = h > 0 ? covers.data() + first_cover[h - 1] : nullptr;
    const size_t above_count = h > 0 ? first_cover[h] - first_cover[h - 1] : 0;
    const Cover* below = h < row_count ? covers.data() + first_cover[h] : nullptr;
    const size_t below_count = h < row_count ? first_cover[h + 1] - first_cover[h] : 0;
    cuts.clear();
    cuts.push_back(0);
    cuts.push_back(column_count);
    for (size_t i = 0; i < above_count; ++i) {
      cuts.push_back(above[i].column);
      cuts.push_back(above[i].end);
    }
    for (size_t i = 0; i < below_count; ++i) {
      cuts.push_back(below[i].column);
      cuts.push_back(below[i].end);
    }
    if (edge) {
      for (uint32_t c = 1; c < column_count; ++c) cuts.push_back(c);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const LayoutNode* row_above = h > 0 ? rows_[h - 1] : nullptr;
    const LayoutNode* row_below = h < row_count ? rows_[h] : nullptr;
    const LayoutNode* group_above = h > 0 && (h == row_count || section_of(h) != section_of(h - 1))
                                        ? section_of(h - 1)
                                        : nullptr;
    const LayoutNode* group_below =
        h < row_count && (h == 0 || section_of(h) != section_of(h - 1)) ? section_of(h) : nullptr;
    size_t at_above = 0;
    size_t at_below = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const uint32_t from = cuts[i];
      const uint32_t to = cuts[i + 1];
      if (from >= column_count) break;
      const uint32_t before = SlotAt(above, above_count, &at_above, from);
      const uint32_t after = SlotAt(below, below_count, &at_below, from);
      // Inside a cell spanning rows, or between no cells inside the grid: no border.
      if (before == after && (before != kNoTableSlot || !edge)) continue;
      EdgeResolver resolver;
      resolver.Offer(cell_of(before), after_side);
      resolver.Offer(cell_of(after), before_side);
      resolver.Offer(row_above, after_side);
      resolver.Offer(row_below, before_side);
      resolver.Offer(group_above, after_side);
      resolver.Offer(group_below, before_side);
      if (edge) {
        const int side = h == 0 ? before_side : after_side;
        resolver.Offer(column_box[from], side);
        resolver.Offer(group_box[from], side);
        resolver.Offer(style(), side);
      }
      grid.runs.push_back({h, from, to, before, after, resolver.Result()});
    }
  }

  // Vertical lines, row by row: where a cell starts or ends (and at the table's start and end).
  std::vector<CollapsedBorderGrid::Unit>& units = grid.units;
  for (uint32_t r = 0; r < row_count; ++r) {
    const Cover* row = covers.data() + first_cover[r];
    const size_t count = first_cover[r + 1] - first_cover[r];
    cuts.clear();
    cuts.push_back(0);
    cuts.push_back(column_count);
    for (size_t i = 0; i < count; ++i) {
      cuts.push_back(row[i].column);
      cuts.push_back(row[i].end);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    size_t at_before = 0;
    size_t at_after = 0;
    for (const uint32_t v : cuts) {
      const bool edge = v == 0 || v == column_count;
      const uint32_t before = v > 0 ? SlotAt(row, count, &at_before, v - 1) : kNoTableSlot;
      const uint32_t after = v < column_count ? SlotAt(row, count, &at_after, v) : kNoTableSlot;
      if (before == kNoTableSlot && after == kNoTableSlot && !edge) continue;
      EdgeResolver resolver;
      resolver.Offer(cell_of(before), end_side);
      resolver.Offer(cell_of(after), start_side);
      if (edge) {
        const int side = v == 0 ? start_side : end_side;
        resolver.Offer(rows_[r], side);
        resolver.Offer(section_of(r), side);
      }
      if (v > 0) resolver.Offer(column_box[v - 1], end_side);
      if (v < column_count) resolver.Offer(column_box[v], start_side);
      if (v > 0 && group_box[v - 1] != nullptr &&
          (v == column_count || group_box[v] != group_box[v - 1])) {
        resolver.Offer(group_box[v - 1], end_side);
      }
      if (v < column_count && group_box[v] != nullptr &&
          (v == 0 || group_box[v] != group_box[v - 1])) {
        resolver.Offer(group_box[v], start_side);
      }
      if (edge) resolver.Offer(style(), v == 0 ? start_side : end_side);
      units.push_back({v, r, before, after, resolver.Result()});
    }
  }
  std::sort(units.begin(), units.end(),
            [](const CollapsedBorderGrid::Unit& a, const CollapsedBorderGrid::Unit& b) {
              return a.line != b.line ? a.line < b.line : a.row < b.row;
            });
  return grid;
}

void TableBox::UpdateCollapsedBorders() {
  auto give = [](BoxLayoutNode& box, bool collapsed, const runtime_base::BoxOutsets& widths) {
    BoxExtraData* rare = box.rare_data();
    if (!collapsed) {
      if (rare == nullptr || !rare->has_collapsed_borders) return false;
      rare->has_collapsed_borders = false;
      rare->collapsed_borders = {};
      return true;
    }
    if (rare != nullptr && rare->has_collapsed_borders && rare->collapsed_borders == widths) {
      return false;
    }
    BoxExtraData& data = box.EnsureRareData();
    data.has_collapsed_borders = true;
    data.collapsed_borders = widths;
    return true;
  };
  auto changed = [](BoxLayoutNode& box) {
    box.SetFlagA(kNeedsSelfLayout);
    box.SetFlagA(kPreferredWidthsDirty);
  };
  BuildGridIfNeeded();
  const bool collapsed = CollapsesBorders() && !rows_.empty() && !columns_.empty();
  if (!collapsed) {
    give(*this, false, {});
    for (const TableSlot& slot : slots_) {
      if (give(*slot.cell, false, {})) changed(*slot.cell);
    }
    return;
  }
  const CollapsedBorderGrid grid = ResolveCollapsedBorders();
  // Logical halves of each slot: before, after, start, end.
  struct Halves {
    int32_t before = 0;
    int32_t after = 0;
    int32_t start = 0;
    int32_t end = 0;
  };
  std::vector<Halves> halves(slots_.size());
  int32_t table_before = 0;
  int32_t table_after = 0;
  int32_t table_start = 0;
  int32_t table_end = 0;
  const uint32_t row_count = static_cast<uint32_t>(rows_.size());
  const uint32_t column_count = static_cast<uint32_t>(columns_.size());
  for (const CollapsedBorderGrid::Run& run : grid.runs) {
    const int32_t w = run.edge.width;
    if (run.before_slot != kNoTableSlot) {
      halves[run.before_slot].after =
          std::max(halves[run.before_slot].after, CollapsedHalfBefore(w));
    }
    if (run.after_slot != kNoTableSlot) {
      halves[run.after_slot].before =
          std::max(halves[run.after_slot].before, CollapsedHalfAfter(w));
    }
    if (run.line == 0) table_before = std::max(table_before, CollapsedHalfBefore(w));
    if (run.line == row_count) table_after = std::max(table_after, CollapsedHalfAfter(w));
  }
  for (const CollapsedBorderGrid::Unit& unit : grid.units) {
    const int32_t w = unit.edge.width;
    if (unit.before_slot != kNoTableSlot) {
      halves[unit.before_slot].end = std::max(halves[unit.before_slot].end, CollapsedHalfBefore(w));
    }
    if (unit.after_slot != kNoTableSlot) {
      halves[unit.after_slot].start =
          std::max(halves[unit.after_slot].start, CollapsedHalfAfter(w));
    }
    // The table's start and end borders come from its first row; wider borders of later rows
    // spill into its margin.
    if (unit.row == 0 && unit.line == 0) table_start = CollapsedHalfBefore(w);
    if (unit.row == 0 && unit.line == column_count) table_end = CollapsedHalfAfter(w);
  }
  const int sides[4] = {
      runtime_base::QuadIndexOf(runtime_base::BeforeSide(WritingModeOf())),
      runtime_base::QuadIndexOf(runtime_base::AfterSide(WritingModeOf())),
      runtime_base::QuadIndexOf(runtime_base::StartSide(WritingModeOf(), IsLeftToRight())),
      runtime_base::QuadIndexOf(runtime_base::EndSide(WritingModeOf(), IsLeftToRight()))};
  auto physical = [&sides](int32_t before, int32_t after, int32_t start, int32_t end) {
    runtime_base::BoxOutsets widths;
    const int32_t values[4] = {before, after, start, end};
    for (int i = 0; i < 4; ++i) {
      const SubpixelLength value = SubpixelLength::FromInt(values[i]);
      if (sides[i] == runtime_base::kTopSide) {
        widths.top = value;
      } else if (sides[i] == runtime_base::kBottomSide) {
        widths.bottom = value;
      } else if (sides[i] == runtime_base::kLeftSide) {
        widths.left = value;
      } else {
        widths.right = value;
      }
    }
    return widths;
  };
  if (give(*this, true, physical(table_before, table_after, table_start, table_end))) {
    SetFlagA(kPreferredWidthsDirty);
  }
  for (size_t s = 0; s < slots_.size(); ++s) {
    const Halves& h = halves[s];
    if (give(*slots_[s].cell, true, physical(h.before, h.after, h.start, h.end))) {
      changed(*slots_[s].cell);
    }
  }
}

bool TableBox::ReplacesOwnBorders(std::vector<BorderStretch>* stretches) const {
  if (!CollapsesBorders()) return false;
  if (stretches == nullptr) return true;
  const uint32_t row_count = static_cast<uint32_t>(rows_.size());
  const uint32_t column_count = static_cast<uint32_t>(columns_.size());
  if (row_count == 0 || column_count == 0 || grid_dirty_ || line_tops_.size() != row_count + 1) {
    return true;
  }
  const CollapsedBorderGrid grid = ResolveCollapsedBorders();
  const bool rtl = !IsLeftToRight();
  const bool vertical = !IsHorizontal();
  // The logical x of vertical line v, and a logical span of x made physical.
  auto line_x = [&](uint32_t v) {
    return v < column_count ? columns_[v].x
                            : columns_[column_count - 1].x + columns_[column_count - 1].width;
  };
  auto physical_x = [&](SubpixelLength from, SubpixelLength to) {
    if (!rtl) return std::make_pair(from, to);
    const SubpixelLength mirror = grid_left_ + grid_left_ + grid_width_;
    return std::make_pair(mirror - to, mirror - from);
  };
  auto find_run = [&](uint32_t line, uint32_t from) -> const CollapsedBorderGrid::Run* {
    auto it = std::lower_bound(
        grid.runs.begin(), grid.runs.end(), std::make_pair(line, from),
        [](const CollapsedBorderGrid::Run& run, std::pair<uint32_t, uint32_t> key) {
          return run.line != key.first ? run.line < key.first : run.from < key.second;
        });
    return it != grid.runs.end() && it->line == line && it->from == from ? &*it : nullptr;
  };
  auto find_run_ending = [&](uint32_t line, uint32_t to) -> const CollapsedBorderGrid::Run* {
    auto it = std::lower_bound(
        grid.runs.begin(), grid.runs.end(), std::make_pair(line, to),
        [](const CollapsedBorderGrid::Run& run, std::pair<uint32_t, uint32_t> key) {
          return run.line != key.first ? run.line < key.first : run.from < key.second;
        });
    if (it == grid.runs.begin()) return nullptr;
    --it;
    return it->line == line && it->to == to ? &*it : nullptr;
  };
  auto find_unit = [&](uint32_t line, uint32_t row) -> const CollapsedBorderGrid::Unit* {
    auto it = std::lower_bound(
        grid.units.begin(), grid.units.end(), std::make_pair(line, row),
        [](const CollapsedBorderGrid::Unit& unit, std::pair<uint32_t, uint32_t> key) {
          return unit.line != key.first ? unit.line < key.first : unit.row < key.second;
        });
    return it != grid.units.end() && it->line == line && it->row == row ? &*it : nullptr;
  };
  // Where horizontal line h and vertical line v cross: the square the wider borders meeting
  // there cover, and which of the four (0 the horizontal one before, 1 after, 2 the vertical one
  // above, 3 below) paints it.
  struct Joint {
    SubpixelLength x0, x1, y0, y1;  // logical x
    int winner = -1;
  };
  auto joint_at = [&](uint32_t h, uint32_t v) {
    const CollapsedEdge* edges[4] = {nullptr, nullptr, nullptr, nullptr};
    if (v > 0) {
      if (const auto* run = find_run_ending(h, v)) edges[0] = &run->edge;
    }
    if (v < column_count) {
      if (const auto* run = find_run(h, v)) edges[1] = &run->edge;
    }
    if (h > 0) {
      if (const auto* unit = find_unit(v, h - 1)) edges[2] = &unit->edge;
    }
    if (h < row_count) {
      if (const auto* unit = find_unit(v, h)) edges[3] = &unit->edge;
    }
    auto width = [&](int i) { return edges[i] != nullptr ? edges[i]->width : 0; };
    const int32_t horizontal = std::max(width(0), width(1));
    const int32_t vertical = std::max(width(2), width(3));
    Joint joint;
    const SubpixelLength x = line_x(v);
    const SubpixelLength y = line_tops_[h];
    joint.x0 = x - SubpixelLength::FromInt(CollapsedHalfBefore(vertical));
    joint.x1 = x + SubpixelLength::FromInt(CollapsedHalfAfter(vertical));
    joint.y0 = y - SubpixelLength::FromInt(CollapsedHalfBefore(horizontal));
    joint.y1 = y + SubpixelLength::FromInt(CollapsedHalfAfter(horizontal));
    for (int i = 0; i < 4; ++i) {
      if (edges[i] == nullptr || edges[i]->width == 0) continue;
      if (joint.winner < 0 || edges[i]->width > edges[joint.winner]->width ||
          (edges[i]->width == edges[joint.winner]->width &&
           edges[i]->style > edges[joint.winner]->style)) {
        joint.winner = i;
      }
    }
    return joint;
  };
  // A stretch of logical extent [x0, x1) x [y0, y1), along the inline axis when `along_inline`.
  auto add = [&](SubpixelLength x0, SubpixelLength x1, SubpixelLength y0, SubpixelLength y1,
                 const CollapsedEdge& edge, bool along_inline) {
    if (x1 <= x0 || y1 <= y0) return;
    const auto [left, right] = physical_x(x0, x1);
    BorderStretch stretch;
    // A vertical writing mode turns the inline axis down the page.
    stretch.rect = vertical ? SubpixelRect{{y0, left}, {y1 - y0, right - left}}
                            : SubpixelRect{{left, y0}, {right - left, y1 - y0}};
    stretch.color = edge.color;
    stretch.style = edge.style;
    stretch.horizontal = along_inline != vertical;
    // A stretch continuing the last one along the same line joins it.
    if (!stretches->empty()) {
      BorderStretch& last = stretches->back();
      if (last.horizontal == stretch.horizontal && last.color == stretch.color &&
          last.style == stretch.style) {
        SubpixelRect& a = last.rect;
        const SubpixelRect& b = stretch.rect;
        // Along x or along y: the same band across, touching end to end either way.
        const bool along_x = stretch.horizontal;
        const SubpixelLength a_from = along_x ? a.x() : a.y();
        const SubpixelLength a_to = along_x ? a.MaxX() : a.MaxY();
        const SubpixelLength b_from = along_x ? b.x() : b.y();
        const SubpixelLength b_to = along_x ? b.MaxX() : b.MaxY();
        const bool same_band = along_x ? a.y() == b.y() && a.height() == b.height()
                                       : a.x() == b.x() && a.width() == b.width();
        if (same_band && (a_to == b_from || b_to == a_from)) {
          const SubpixelLength from = std::min(a_from, b_from);
          const SubpixelLength to = std::max(a_to, b_to);
          if (along_x) {
            a.location.first = from;
            a.size.first = to - from;
          } else {
            a.location.second = from;
            a.size.second = to - from;
          }
          return;
        }
      }
    }
    stretches->push_back(stretch);
  };
  for (const CollapsedBorderGrid::Run& run : grid.runs) {
    if (run.edge.width == 0) continue;
    const Joint start = joint_at(run.line, run.from);
    const Joint end = joint_at(run.line, run.to);
    const SubpixelLength y = line_tops_[run.line];
    add(start.winner == 1 ? start.x0 : start.x1, end.winner == 0 ? end.x1 : end.x0,
        y - SubpixelLength::FromInt(CollapsedHalfBefore(run.edge.width)),
        y + SubpixelLength::FromInt(CollapsedHalfAfter(run.edge.width)), run.edge, true);
  }
  for (const CollapsedBorderGrid::Unit& unit : grid.units) {
    if (unit.edge.width == 0) continue;
    const Joint top = joint_at(unit.row, unit.line);
    const Joint bottom = joint_at(unit.row + 1, unit.line);
    const SubpixelLength x = line_x(unit.line);
    add(x - SubpixelLength::FromInt(CollapsedHalfBefore(unit.edge.width)),
        x + SubpixelLength::FromInt(CollapsedHalfAfter(unit.edge.width)),
        top.winner == 3 ? top.y0 : top.y1, bottom.winner == 2 ? bottom.y1 : bottom.y0, unit.edge,
        false);
  }
  return true;
}

}  // namespace engine
