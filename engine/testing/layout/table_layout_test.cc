// Tables laid out in a rendered page: the grid, column widths, row heights, spacing, alignment,
// anonymous parts, and inputs that must stay bounded.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/table_boxes.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

constexpr char kPage[] = "<!doctype html><style>body{margin:0;font-size:10px}</style>";

class TableLayoutTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage(std::string(kPage) + body);
    view_->RunFullLifecycle();
  }
  // `script` evaluated in the page, as text.
  std::string Eval(const std::string& script) { return Run(script); }
};

TEST_F(TableLayoutTest, CellsOfARowStandSideBySide) {
  Show(
      "<table id=t style='border-spacing:0'><tr>"
      "<td id=a style='width:50px;height:50px;padding:0'></td>"
      "<td id=b style='width:50px;height:50px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("b.offsetLeft - a.offsetLeft"), "50");
  EXPECT_EQ(Eval("a.offsetTop == b.offsetTop"), "true");
  EXPECT_EQ(Eval("t.offsetWidth + ',' + t.offsetHeight"), "100,50");
  EXPECT_EQ(Eval("a.getBoundingClientRect().width + ',' + a.getBoundingClientRect().height"),
            "50,50");
}

TEST_F(TableLayoutTest, SpacingSitsBetweenCellsAndAtTheEdges) {
  // Three columns of 20px with 4px spacing inside a 1px border: 1 + 4 + (20 + 4) * 3 + 1.
  Show(
      "<table id=t style='border:1px solid;border-spacing:4px 6px'>"
      "<tr><td style='width:20px;padding:0'></td><td id=m style='width:20px;padding:0'></td>"
      "<td style='width:20px;padding:0'></td></tr>"
      "<tr id=r2><td style='height:10px;padding:0'></td><td></td><td></td></tr></table>");
  EXPECT_EQ(Eval("t.offsetWidth"), "78");
  // Cells measure from the table's padding edge: 4 + 20 + 4.
  EXPECT_EQ(Eval("m.offsetLeft"), "28");
  // Rows: 6 + first row + 6 + 10 + 6, inside the borders.
  EXPECT_EQ(Eval("r2.offsetHeight"), "10");
}

TEST_F(TableLayoutTest, AutoColumnsShareTheWidthByTheirContent) {
  struct Case {
    const char* table;
    const char* expected;  // widths of the two cells
  } cases[] = {
      // Shrink to fit: each column as wide as its content.
      {"<table style='border-spacing:0'>", "40,20"},
      // A wider table gives the extra in proportion to the max-content widths.
      {"<table style='border-spacing:0;width:120px'>", "80,40"},
      // A fixed cell width is kept while automatic columns take the rest.
      // A column's width is kept while automatic columns take the rest, never below what its
      // content needs.
      {"<table style='border-spacing:0;width:120px'><col style='width:60px'>", "60,60"},
      {"<table style='border-spacing:0;width:120px'><col style='width:30px'>", "40,80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Show(std::string(c.table) +
         "<tr><td id=a style='padding:0'><div style='width:40px'></div></td>"
         "<td id=b style='padding:0'><div style='width:20px'></div></td></tr></table>");
    EXPECT_EQ(Eval("a.offsetWidth + ',' + b.offsetWidth"), c.expected);
  }
}

// A table of automatic width grows until its percentage columns get their share: a column's
// max-content width over its percentage, and the other columns' over what the percentages leave
// them. Percentages of 100% or more leave the other columns only what the table's room allows.
// Cells hold boxes of the widths given (no padding, no spacing).
TEST_F(TableLayoutTest, PercentageColumnsWidenAnAutomaticTable) {
  struct Case {
    const char* first;   // the first cell's width and content width
    const char* second;  // the second cell's
    const char* widths;  // the table's, then the two cells'
  } cases[] = {
      {"width:50%;--w:10px", "--w:90px", "180,90,90"},
      {"width:25%;--w:10px", "width:75%;--w:90px", "120,30,90"},
      {"width:20%;--w:100px", "--w:10px", "500,100,400"},
      {"width:100%;--w:10px", "--w:40px", "800,760,40"},
      {"width:60%;--w:10px", "width:60%;--w:10px", "20,10,10"},
      {"width:0%;--w:10px", "--w:10px", "20,10,10"},
      {"--w:10px", "--w:30px", "40,10,30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    Show(std::string("<table id=t style='border-spacing:0'><tr>") + "<td id=a style='padding:0;" +
         c.first + "'><div style='width:var(--w)'></div></td><td id=b style='padding:0;" +
         c.second + "'><div style='width:var(--w)'></div></td></tr></table>");
    EXPECT_EQ(Eval("[t.offsetWidth, a.offsetWidth, b.offsetWidth].join()"), c.widths);
  }
}

TEST_F(TableLayoutTest, SpansTakeTheirColumnsAndRows) {
  Show(
      "<table style='border-spacing:2px'>"
      "<tr><td id=wide colspan=2 style='padding:0;height:10px'></td>"
      "<td id=tall rowspan=2 style='padding:0'></td></tr>"
      "<tr><td id=a style='padding:0;width:10px;height:15px'></td>"
      "<td id=b style='padding:0;width:10px'></td></tr></table>");
  EXPECT_EQ(Eval("wide.offsetWidth"), "22");
  EXPECT_EQ(Eval("tall.offsetHeight"), "27");
  EXPECT_EQ(Eval("tall.offsetLeft > b.offsetLeft"), "true");
  EXPECT_EQ(Eval("a.offsetTop - wide.offsetTop"), "12");
}

TEST_F(TableLayoutTest, AChangedSpanMovesTheGrid) {
  Show(
      "<table style='border-spacing:0'><tr><td id=a style='padding:0;width:10px'></td>"
      "<td style='padding:0;width:20px'></td></tr>"
      "<tr><td id=b style='padding:0'></td><td id=c style='padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("b.offsetWidth + ',' + c.offsetLeft"), "10,10");
  Run("b.colSpan = 2");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("b.offsetWidth + ',' + c.offsetLeft"), "30,30");
}

TEST_F(TableLayoutTest, CellContentIsAlignedVertically) {
  struct Case {
    const char* align;
    int top;  // of the 10px block in a 40px row
  } cases[] = {{"top", 0}, {"middle", 15}, {"bottom", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    Show(std::string("<table style='border-spacing:0'><tr><td style='height:40px;padding:0'></td>"
                     "<td id=c style='padding:0;vertical-align:") +
         c.align + "'><div id=d style='height:10px;width:5px'></div></td></tr></table>");
    EXPECT_EQ(Eval("d.getBoundingClientRect().top - c.getBoundingClientRect().top"),
              std::to_string(c.top));
    EXPECT_EQ(Eval("c.offsetHeight"), "40");
  }
}

TEST_F(TableLayoutTest, TableCellDisplaysOutsideATableShareOneAnonymousRow) {
  Show(
      "<div><span id=a style='display:table-cell'>aa</span> "
      "<span id=b style='display:table-cell'>bbb</span></div>");
  EXPECT_EQ(Eval("a.offsetTop == b.offsetTop"), "true");
  EXPECT_EQ(Eval("b.offsetLeft >= a.offsetLeft + a.offsetWidth"), "true");
  Element* a = frame_->document()->GetElementById(InternedString("a"));
  ASSERT_NE(a->GetLayoutBox(), nullptr);
  LayoutNode* row = a->GetLayoutBox()->Parent();
  ASSERT_TRUE(row->IsOfKind(kLayoutKindTableRow));
  EXPECT_TRUE(row->IsAnonymous());
  EXPECT_TRUE(row->Parent()->Parent()->IsOfKind(kLayoutKindTable));
  EXPECT_EQ(row->ChildCount(), 2u);
}

TEST_F(TableLayoutTest, CaptionsStandAboveOrBelowTheGrid) {
  Show(
      "<table id=t style='border-spacing:0'><caption id=c style='height:10px'>x</caption>"
      "<tr><td id=a style='padding:0;height:20px;width:30px'></td></tr></table>"
      "<table style='border-spacing:0'><caption id=d style='caption-side:bottom;height:10px'>"
      "</caption><tr><td id=b style='padding:0;height:20px;width:30px'></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetTop - t.offsetTop"), "10");
  EXPECT_EQ(Eval("d.getBoundingClientRect().top - b.getBoundingClientRect().top"), "20");
  EXPECT_EQ(Eval("c.offsetWidth"), "30");
}

TEST_F(TableLayoutTest, ATallerTableSharesItsHeightAmongItsRows) {
  Show(
      "<table id=t style='border-spacing:0;height:60px'>"
      "<tr id=a><td style='height:10px;padding:0'></td></tr>"
      "<tr id=b><td style='height:20px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetHeight + ',' + b.offsetHeight + ',' + t.offsetHeight"), "20,40,60");
}

TEST_F(TableLayoutTest, ContentOverflowingACellIsHit) {
  Show(
      "<table style='border-spacing:0'><tr><td style='width:20px;height:20px;padding:0'>"
      "<div id=wide style='width:200px;height:10px;margin-left:100px'></div></td></tr></table>");
  EXPECT_EQ(Eval("document.elementFromPoint(150, 5).id"), "wide");
}

TEST_F(TableLayoutTest, FixedLayoutTakesTheFirstRowsWidths) {
  Show(
      "<table id=t style='table-layout:fixed;width:200px;border-spacing:0'>"
      "<tr><td id=a style='width:50px;padding:0'>x</td><td id=b style='padding:0'></td></tr>"
      "<tr><td style='padding:0'><div style='width:150px'></div></td><td></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetWidth + ',' + b.offsetWidth"), "50,150");
}

TEST_F(TableLayoutTest, ComputedStyleReadsTheTableProperties) {
  Show(
      "<table id=t style='border-spacing:3px 5px;border-collapse:collapse;table-layout:fixed;"
      "caption-side:bottom;empty-cells:hide'><tr><td>x</td></tr></table>"
      "<table id=u><tr><td>y</td></tr></table>");
  EXPECT_EQ(Eval("const s = getComputedStyle(t); [s.borderSpacing, s.borderCollapse, "
                 "s.tableLayout, s.captionSide, s.emptyCells].join()"),
            "3px 5px,collapse,fixed,bottom,hide");
  EXPECT_EQ(Eval("const d = getComputedStyle(u); [d.borderSpacing, d.borderCollapse, "
                 "d.tableLayout, d.captionSide, d.emptyCells].join()"),
            "2px,separate,auto,top,show");
}

TEST_F(TableLayoutTest, HitTestsReachTheCells) {
  Show(
      "<table style='border-spacing:0'><tr><td style='width:30px;height:30px;padding:0'></td>"
      "<td id=b style='width:30px;height:30px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("document.elementFromPoint(45, 15).id"), "b");
}

TEST_F(TableLayoutTest, RightToLeftTablesPutTheFirstColumnOnTheRight) {
  Show(
      "<table dir=rtl style='border-spacing:0'><tr><td id=a style='width:20px;padding:0'></td>"
      "<td id=b style='width:30px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetLeft - b.offsetLeft"), "30");
}

TEST_F(TableLayoutTest, OneCellsTextChangeLaysOutOnlyItsCell) {
  std::string html = "<table id=t>";
  for (int r = 0; r < 20; ++r) {
    html += "<tr>";
    for (int c = 0; c < 5; ++c) html += "<td>cell text</td>";
    html += "</tr>";
  }
  Show(html + "</table>");
  Element* table = frame_->document()->GetElementById(InternedString("t"));
  auto* box = static_cast<TableBox*>(table->GetLayoutBox());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->slots().size(), 100u);
  const int before = std::stoi(Eval("t.offsetHeight"));
  Run("t.rows[3].cells[2].firstChild.data = 'other text'");
  // Only the changed cell is marked before the layout.
  int marked = 0;
  for (const TableSlot& slot : box->slots()) marked += slot.cell->SelfNeedsLayout();
  EXPECT_EQ(marked, 0);
  int children_marked = 0;
  for (const TableSlot& slot : box->slots()) children_marked += slot.cell->NeedsLayout();
  EXPECT_EQ(children_marked, 1);
  EXPECT_EQ(std::stoi(Eval("t.offsetHeight")), before);
}

TEST_F(TableLayoutTest, AGroupsFixedHeightIsSharedAmongItsRows) {
  Show(
      "<table style='border-spacing:0'><tbody id=g style='height:60px'>"
      "<tr id=a><td style='height:10px;padding:0'></td></tr>"
      "<tr id=b><td style='height:20px;padding:0'></td></tr></tbody>"
      "<tbody><tr id=c><td style='height:5px;padding:0'></td></tr></tbody></table>");
  EXPECT_EQ(Eval("[a.offsetHeight, b.offsetHeight, g.offsetHeight].join()"), "20,40,60");
  // The next group's row starts right below the group.
  EXPECT_EQ(Eval("c.getBoundingClientRect().top - a.getBoundingClientRect().top"), "60");
}

// In the collapsing model each resolved border lies half in the cells on either side of it;
// the table holds the outer halves of its first row's start and end borders and of its top and
// bottom lines' widest borders.
TEST_F(TableLayoutTest, CollapsedBordersAreSharedBetweenNeighbours) {
  Show(
      "<table id=t style='border-collapse:collapse'><tr>"
      "<td id=a style='border:2px solid;padding:0;width:50px;height:20px'></td>"
      "<td id=b style='border:4px solid;padding:0;width:50px'></td></tr></table>");
  // a: 1 + 50 + 2 (half of the 4px border it shares with b); b: 2 + 50 + 2.
  EXPECT_EQ(Eval("[a.offsetWidth, b.offsetWidth, b.offsetLeft - a.offsetLeft].join()"), "53,54,53");
  EXPECT_EQ(Eval("[a.clientLeft, a.clientTop, b.clientLeft, b.clientTop].join()"), "1,1,2,2");
  // The table: 1 (a's outer half) + 53 + 54 + 2; 2 + 22 + 2 (the widest outer halves).
  EXPECT_EQ(Eval("[t.offsetWidth, t.offsetHeight, t.clientLeft, t.clientTop].join()"),
            "110,26,1,2");
  const std::string rect = Eval(
      "const r = a.getBoundingClientRect(), q = t.getBoundingClientRect();"
      "[r.left - q.left, r.top - q.top, r.width, r.height].join()");
  EXPECT_EQ(rect, "1,2,53,22");
  // Back in the separated model the cells take their own borders again.
  Run("t.style.borderCollapse = 'separate'; t.style.borderSpacing = '0'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("[a.offsetWidth, b.offsetWidth, t.offsetWidth].join()"), "54,58,112");
}

TEST_F(TableLayoutTest, CollapsedBordersResolveTheirConflicts) {
  // The top line of a one-cell table, where the cell, its row, row group, column, column group
  // and the table all meet.
  struct Case {
    const char* what;
    const char* cell;
    const char* row;
    const char* group;
    const char* column;
    const char* column_group;
    const char* table;
    int width;
    uint32_t style;
    uint32_t color;
  } cases[] = {
      {"the widest wins", "1px solid red", "", "", "", "", "3px dotted blue", 3,
       runtime_base::kEdgeStyleDotted, 0xFF0000FF},
      {"then the style", "2px dashed red", "2px double lime", "", "", "", "", 2,
       runtime_base::kEdgeStyleDouble, 0xFF00FF00},
      {"inset is last", "2px inset red", "", "", "", "", "2px groove blue", 2,
       runtime_base::kEdgeStyleGroove, 0xFF0000FF},
      {"then the cell", "2px solid red", "2px solid lime", "", "", "", "", 2,
       runtime_base::kEdgeStyleSolid, 0xFFFF0000},
      {"the row over its group", "", "2px solid lime", "2px solid red", "", "", "", 2,
       runtime_base::kEdgeStyleSolid, 0xFF00FF00},
      {"the group over the column", "", "", "2px solid red", "2px solid lime", "", "", 2,
       runtime_base::kEdgeStyleSolid, 0xFFFF0000},
      {"the column over its group", "", "", "", "2px solid lime", "2px solid red", "", 2,
       runtime_base::kEdgeStyleSolid, 0xFF00FF00},
      {"the column group over the table", "", "", "", "", "2px solid red", "2px solid lime", 2,
       runtime_base::kEdgeStyleSolid, 0xFFFF0000},
      {"hidden wins and leaves none", "8px solid red", "", "", "", "", "1px hidden", 0, 0, 0},
      {"none loses to anything", "none", "", "", "", "", "1px solid lime", 1,
       runtime_base::kEdgeStyleSolid, 0xFF00FF00},
      {"none everywhere leaves none", "none", "", "", "", "", "", 0, 0, 0},
  };
  auto top = [](const char* border) {
    return *border != 0 ? std::string("border-top:") + border : std::string();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show("<table id=t style='border-collapse:collapse;" + top(c.table) + "'>" +
         "<colgroup style='" + top(c.column_group) + "'><col style='" + top(c.column) +
         "'></colgroup><tbody style='" + top(c.group) + "'><tr style='" + top(c.row) +
         "'><td style='padding:0;" + top(c.cell) + "'>x</td></tr></tbody></table>");
    auto* box = static_cast<TableBox*>(
        frame_->document()->GetElementById(InternedString("t"))->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    const CollapsedBorderGrid grid = box->ResolveCollapsedBorders();
    ASSERT_FALSE(grid.runs.empty());
    const CollapsedEdge& edge = grid.runs.front().edge;
    ASSERT_EQ(grid.runs.front().line, 0u);
    EXPECT_EQ(edge.width, c.width);
    if (c.width > 0) {
      EXPECT_EQ(edge.style, c.style);
      EXPECT_EQ(edge.color, c.color);
    }
  }
}

TEST_F(TableLayoutTest, CollapsedBordersBetweenEqualCellsTakeTheStartOne) {
  for (const char* dir : {"ltr", "rtl"}) {
    SCOPED_TRACE(dir);
    Show(std::string("<table id=t dir=") + dir +
         " style='border-collapse:collapse'><tr><td style='border:3px solid red'>x</td>"
         "<td style='border:3px solid lime'>y</td></tr></table>");
    auto* box = static_cast<TableBox*>(
        frame_->document()->GetElementById(InternedString("t"))->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    const CollapsedBorderGrid grid = box->ResolveCollapsedBorders();
    const CollapsedBorderGrid::Unit* middle = nullptr;
    for (const CollapsedBorderGrid::Unit& unit : grid.units) {
      if (unit.line == 1) middle = &unit;
    }
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->edge.color, 0xFFFF0000u);
  }
}

// In a vertical writing mode the rows stack along the block axis (left to right here) and the
// columns run down the inline axis; the table's border and padding on each side count where
// that side is.
TEST_F(TableLayoutTest, VerticalTablesStackTheirRowsAcrossAndTheirColumnsDown) {
  Show(
      "<div style='writing-mode:vertical-lr'><table id=t style='border-spacing:2px;"
      "border:3px solid;padding:1px 4px 5px 6px'><caption id=k>x</caption>"
      "<tr><td id=a style='width:10px;height:20px;padding:0'></td>"
      "<td id=b style='width:10px;height:30px;padding:0'></td></tr>"
      "<tr><td id=c style='width:15px;height:20px;padding:0'></td><td id=d style='padding:0'></td>"
      "</tr></table></div>");
  const char* kRects =
      "[t,k,a,b,c,d].map(e => { const r = e.getBoundingClientRect();"
      "return e.id + ':' + [r.left, r.top, r.width, r.height].join(); }).join(' ')";
  // Left: 3 + 6, the caption's 10, then 2 of spacing before each row; top: 3 + 1 and 2.
  EXPECT_EQ(Eval(kRects),
            "t:0,0,57,68 k:9,4,10,56 a:21,6,10,20 b:21,28,10,30 c:33,6,15,20 d:33,28,15,30");
  // The horizontal spacing stays between the rows, side by side, and the vertical one between
  // the columns.
  Run("t.style.borderSpacing = '4px 1px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("[a.getBoundingClientRect().top, b.getBoundingClientRect().top,"
                 "c.getBoundingClientRect().left - a.getBoundingClientRect().left].join()"),
            "5,26,14");
  // The collapsing model shares the borders the same way along the turned axes.
  Show(
      "<table id=t style='writing-mode:vertical-lr;border-collapse:collapse'><tr>"
      "<td id=a style='border:2px solid;padding:0;width:20px;height:50px'></td>"
      "<td id=b style='border:4px solid;padding:0;height:50px'></td></tr></table>");
  EXPECT_EQ(Eval("[a.offsetWidth, a.offsetHeight, b.offsetWidth, b.offsetHeight,"
                 "b.offsetTop - a.offsetTop, t.offsetWidth, t.offsetHeight].join()"),
            "22,53,22,54,53,26,110");
}

// Bad input stays bounded: huge spans are clamped, a long row and deep nesting lay out.
TEST_F(TableLayoutTest, HugeSpansLongRowsAndDeepNestingStayBounded) {
  Show(
      "<table id=t style='border-spacing:0'><tr><td id=a colspan=65535 style='padding:0'>x</td>"
      "</tr><tr><td rowspan=0 id=z style='padding:0'></td></tr></table>");
  Element* table = frame_->document()->GetElementById(InternedString("t"));
  auto* box = static_cast<TableBox*>(table->GetLayoutBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->columns().size(), kMaxLayoutColSpan);
  EXPECT_EQ(Eval("a.colSpan"), "8190");

  Run("const row = document.createElement('tr');"
      "for (let i = 0; i < 100000; ++i) row.appendChild(document.createElement('td'));"
      "t.appendChild(row);");
  view_->RunFullLifecycle();
  EXPECT_EQ(box->columns().size(), 100000u);
  // The collapsing model resolves the borders of all of it: each empty cell is its 1px padding
  // on either side and its half of the one border between it and the next.
  Run("t.style.borderCollapse = 'collapse';"
      "for (const c of row.cells) c.style.border = '1px solid'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("row.cells[5].offsetWidth"), "3");
  EXPECT_EQ(Eval("row.cells[5].offsetLeft - row.cells[4].offsetLeft"), "3");

  Run("let html = 'x';"
      "for (let i = 0; i < 1000; ++i) html = '<table><tr><td>' + html + '</td></tr></table>';"
      "document.body.innerHTML = '<div id=deep>' + html + '</div>';");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("deep.offsetWidth > 0"), "true");
}

TEST_F(TableLayoutTest, DefaultStyleGivesTablesWhatAuthorsExpect) {
  // A table's width names its border box; header cells centre their text unless something above
  // them aligns it; tables and cells draw grey borders by default; cells keep 1px of padding.
  Show(
      "<table id=t style='width:100px;height:40px;border:5px solid;border-spacing:0'><tr>"
      "<th id=h style='width:60px'><span id=hs>x</span></th><td id=d>y</td></tr></table>"
      "<table style='text-align:right'><tr><th id=r style='width:60px'><span id=rs>x</span>"
      "</th></tr></table>"
      "<table id=b border=1><tr><td id=bc>z</td></tr></table>");
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"t.offsetWidth + ',' + t.offsetHeight", "100,40"},
      {"getComputedStyle(t).boxSizing", "border-box"},
      {"getComputedStyle(h).textAlign", "center"},
      {"hs.offsetLeft - h.offsetLeft > 20", "true"},
      {"getComputedStyle(r).textAlign", "right"},
      {"rs.offsetLeft - r.offsetLeft > 40", "true"},
      {"getComputedStyle(d).textAlign", "start"},
      {"getComputedStyle(d).paddingLeft", "1px"},
      {"getComputedStyle(b).borderTopColor", "rgb(128, 128, 128)"},
      {"getComputedStyle(b).borderTopStyle", "outset"},
      {"getComputedStyle(bc).borderTopColor", "rgb(128, 128, 128)"},
      {"getComputedStyle(bc).borderTopStyle", "inset"},
      // A border the page sets without a colour draws in the text colour, as before.
      {"getComputedStyle(t).borderTopColor", "rgb(0, 0, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Eval(c.script), c.expected);
  }
}

}  // namespace
}  // namespace engine
