// The boxes of the table model: TableBox (display table and inline-table, kind 38), its
// captions (TableCaptionBox, 39), row groups (TableSectionBox, 42), rows (TableRowBox, 41),
// cells (TableCellBox, 40) and columns and column groups (TableColumnBox, kind 9).
//
//   engine::LayoutNode* box = engine::NewTableBoxFor(element, display);   // null: not a table part
//   engine::AddTablePartToParent(parent, box, before);  // wraps it in anonymous parts as needed
//
// Each container keeps its child list sound the way the table model asks: a row group takes
// rows, a row takes cells, a table takes captions, columns and row groups; anything else is
// wrapped in the anonymous parts between (a cell in a table gets an anonymous row group and
// row; text in a row an anonymous cell), reusing the anonymous part right before the insertion
// point. A table part whose parent is not a table gets an anonymous table (inline-table under an
// inline box). The table lays out all its parts at once (table_layout.cc); rows, row groups and
// columns are never laid out on their own, cells are block formatting roots laid out at the
// widths the table gives them. Main thread.

#ifndef ENGINE_LAYOUT_TABLE_BOXES_H_
#define ENGINE_LAYOUT_TABLE_BOXES_H_

#include <stdint.h>

#include <vector>

#include "engine/layout/layout_block_flow.h"

namespace engine {

class Element;
class TableCellBox;

// The kind number of columns and column groups.
inline constexpr int32_t kLayoutKindTableColumn = 9;

// Span bounds layout keeps: a column span of 1 to 1000, a row span of 0 (to the end of its row
// group) to 65534.
inline constexpr uint32_t kMaxLayoutColSpan = 1000;
inline constexpr uint32_t kMaxLayoutRowSpan = 65534;
// The most columns a table lays out; cells past it take no room.
inline constexpr uint32_t kMaxTableColumns = 1u << 17;

// One column of a table's grid as the last layout found it.
struct TableColumn {
  SubpixelLength min;                                  // border-box min-content width of its cells
  SubpixelLength max;                                  // max-content width
  SubpixelLength fixed = SubpixelLength::FromInt(-1);  // the widest fixed width (-1: none)
  float percent = -1;    // the widest percentage asked for it (-1: none)
  SubpixelLength width;  // its used width
  SubpixelLength x;      // its left edge in the table's space
};

// One placed cell of the grid.
struct TableSlot {
  TableCellBox* cell = nullptr;
  uint32_t row = 0;  // the index of its first row among the table's rows
  uint32_t column = 0;
  uint32_t row_span = 1;
  uint32_t col_span = 1;
};

// The borders of a table of the collapsing border model, each resolved from the borders of the
// cells, rows, row groups, columns, column groups and table that meet along it. Lines and
// columns are logical: horizontal line h runs above row h (line R below the last row), vertical
// line v before column v (line C after the last). Widths are whole pixels.
struct CollapsedEdge {
  int32_t width = 0;  // 0: no border
  uint32_t style = 0;
  uint32_t color = 0;
  bool operator==(const CollapsedEdge&) const = default;
};
inline constexpr uint32_t kNoTableSlot = UINT32_MAX;
struct CollapsedBorderGrid {
  // A stretch of horizontal line `line` over columns [from, to), between the slots above and
  // below it (kNoTableSlot: none).
  struct Run {
    uint32_t line = 0;
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t before_slot = kNoTableSlot;
    uint32_t after_slot = kNoTableSlot;
    CollapsedEdge edge;
  };
  // Vertical line `line` beside row `row`, between the slots before and after it.
  struct Unit {
    uint32_t line = 0;
    uint32_t row = 0;
    uint32_t before_slot = kNoTableSlot;
    uint32_t after_slot = kNoTableSlot;
    CollapsedEdge edge;
  };
  std::vector<Run> runs;    // by line, then column
  std::vector<Unit> units;  // by line, then row
};
// How much of a resolved border of `width` lies before its line (above, or towards the start);
// the rest lies after it.
inline int32_t CollapsedHalfBefore(int32_t width) { return width / 2; }
inline int32_t CollapsedHalfAfter(int32_t width) { return width - width / 2; }

class TableBox : public BlockFlowBox {
 public:
  explicit TableBox(Node* node);
  ~TableBox() override;

  // A new anonymous table (inline-table when `inline_level`) styled from `parent`.
  static TableBox* CreateAnonymous(const LayoutNode& parent, bool inline_level);

  const char* Name() const override { return "TableBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTable; }
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  LayoutNode* RemoveChild(LayoutNode* child) override;

  // The separated model's spacings between columns (along the inline axis) and between rows,
  // 0 in the collapsing model. The style's horizontal and vertical spacings are physical: a
  // vertical writing mode takes its vertical spacing between columns.
  SubpixelLength InlineSpacing() const;
  SubpixelLength BlockSpacing() const;
  bool CollapsesBorders() const;
  bool HasFixedLayout() const;

  // The grid as the last layout left it.
  const std::vector<TableColumn>& columns() const { return columns_; }
  const std::vector<TableSlot>& slots() const { return slots_; }

  // The table's rows change (a row or cell came or went, a span changed): the grid is built
  // again at the next layout, and the table lays out again.
  void MarkSectionsForRecalc();

  // --- Layout (table_layout.cc) ---
  // Lays the table out, its preferred widths (and with them its columns' widths) computed once
  // for the layout unless something inside marks them dirty again.
  void Layout() override;
  void RefreshPreferredWidths() override;
  void UpdateLogicalWidth() override;
  int32_t FirstLineBaselineOffset() const override;
  int32_t InlineLevelBaseline(LineDirection direction) const override;

  // --- The collapsing border model (table_collapsed_borders.cc) ---
  // The borders resolved from the parts' styles as they are now, for the grid as the last
  // layout built it.
  CollapsedBorderGrid ResolveCollapsedBorders() const;
  // In the collapsing model the table paints the resolved borders, once each, over its cells'
  // backgrounds.
  bool ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>* stretches) const override;

 protected:
  void LayOutContent(bool relayout_children) override;

 private:
  // Builds the grid from the row groups (header first, footer last) when it is out of date.
  void BuildGridIfNeeded();
  // Column min, max, fixed and percentage widths from the cells (auto layout) or the first row
  // and the columns (fixed layout).
  void ComputeColumnWidths();
  // The used widths of the columns for a table content width of `available`.
  void DistributeWidth(SubpixelLength available);
  SubpixelLength ColumnsMinWidth() const;
  SubpixelLength ColumnsMaxWidth() const;
  // Gives each cell and the table its parts of the resolved borders to lay out with (the cells
  // the inner halves, the table the outer halves of its first row's and its top and bottom
  // lines), or takes them back in the separated model. A cell whose widths change lays out again.
  void UpdateCollapsedBorders();

  std::vector<TableColumn> columns_;
  std::vector<TableSlot> slots_;
  // The rows in display order, and for each the index of its first slot.
  std::vector<BoxLayoutNode*> rows_;
  std::vector<uint32_t> row_first_slot_;
  // Where the horizontal lines of the grid lie in the table's space (one more than the rows),
  // and the grid's left edge and width, as the last layout placed them.
  std::vector<SubpixelLength> line_tops_;
  SubpixelLength grid_left_;
  SubpixelLength grid_width_;
  bool grid_dirty_ = true;
  bool in_layout_ = false;
  bool widths_kept_ = false;
  int32_t baseline_ = -1;
};

// A caption: a block above or below the table's grid.
class TableCaptionBox final : public BlockFlowBox {
 public:
  explicit TableCaptionBox(Node* node) : BlockFlowBox(node) {}
  const char* Name() const override { return "TableCaptionBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTableCaption; }
};

// A row group: its rows. It is sized and placed by its table.
class TableSectionBox final : public BlockFlowBox {
 public:
  explicit TableSectionBox(Node* node);
  static TableSectionBox* CreateAnonymous(const LayoutNode& parent);
  const char* Name() const override { return "TableSectionBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTableSection; }
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  LayoutNode* RemoveChild(LayoutNode* child) override;
  // Lays out what needs it in place; the table does the rest.
  void Layout() override;
  TableBox* Table() const;
  // Row groups draw no borders of their own; in the collapsing model their table draws them.
  bool ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>*) const override { return true; }
};

// A row: its cells. It is sized and placed by its table.
class TableRowBox final : public BlockFlowBox {
 public:
  explicit TableRowBox(Node* node);
  static TableRowBox* CreateAnonymous(const LayoutNode& parent);
  const char* Name() const override { return "TableRowBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTableRow; }
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  LayoutNode* RemoveChild(LayoutNode* child) override;
  void Layout() override;
  TableBox* Table() const;
  // Rows draw no borders of their own; in the collapsing model their table draws them.
  bool ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>*) const override { return true; }
};

// A cell: a block formatting root as wide as the columns it spans, as tall as its rows.
class TableCellBox final : public BlockFlowBox {
 public:
  explicit TableCellBox(Node* node);
  static TableCellBox* CreateAnonymous(const LayoutNode& parent);
  const char* Name() const override { return "TableCellBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTableCell; }

  // Its spans, from the element's attributes clamped to the layout bounds (1 for other
  // elements): a row span of 0 reaches the end of the row group.
  uint32_t ColSpan() const;
  uint32_t RowSpan() const;
  TableBox* Table() const;

  // The room the table adds above and below the content to align it in its rows.
  SubpixelLength intrinsic_padding_before() const { return intrinsic_before_; }
  void SetIntrinsicPadding(SubpixelLength before, SubpixelLength after) {
    intrinsic_before_ = before;
    intrinsic_after_ = after;
  }
  SubpixelLength PaddingTop() const override;
  SubpixelLength PaddingBottom() const override;
  SubpixelLength PaddingBefore() const override;
  SubpixelLength PaddingAfter() const override;
  // A cell is as tall as its content; the table makes it as tall as its rows.
  void ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                            LogicalExtentValues* values) const override;
  // The border-box height its fixed height property asks its row for (0 without one).
  SubpixelLength StyleHeight() const;
  // Its first line's baseline below its top, or the bottom of its content box without one.
  SubpixelLength BaselineBelowTop() const;
  // Whether the cell holds nothing that shows (empty-cells: hide leaves such a cell undrawn).
  bool IsEmpty() const;
  // Under empty-cells: hide, an empty cell of a table in the separated model draws no
  // background or borders.
  bool HidesOwnDecorations() const override;
  // In the collapsing model the table draws the cell's borders.
  bool ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>* stretches) const override;

 private:
  SubpixelLength intrinsic_before_;
  SubpixelLength intrinsic_after_;
};

// A column or column group (kind 9): a group holds columns; it takes no room of its own, the
// table sizes it over the columns it spans so that its background paints under their cells.
class TableColumnBox final : public BlockFlowBox {
 public:
  explicit TableColumnBox(Node* node);
  const char* Name() const override { return "TableColumnBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindTableColumn; }
  bool CanHaveChildren() const override;
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  void Layout() override;
  // The span attribute of a col or colgroup (1 to 1000), 1 for other elements.
  uint32_t Span() const;
  bool IsGroup() const;
  // Columns draw no borders of their own; in the collapsing model their table draws them.
  bool ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>*) const override { return true; }
};

// The box for an element of a table-part display (table, inline-table, row groups, rows,
// columns, cells, captions); null for other displays.
LayoutNode* NewTableBoxFor(Element& element, uint32_t display);

// Whether `node` is a table, a row group, a row, a cell, a caption or a column.
bool IsTablePart(const LayoutNode& node);

// Adds `box` (a table part) to `parent` before `before` (null: at the end), in an anonymous
// table when `parent` is not one that takes it, reusing the anonymous table right before the
// insertion point. True when it placed the box; false leaves it to the parent's AddChild.
bool AddTablePartToParent(LayoutNode* parent, LayoutNode* box, LayoutNode* before);

}  // namespace engine

#endif  // ENGINE_LAYOUT_TABLE_BOXES_H_
