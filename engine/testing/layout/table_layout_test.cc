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

constexpr char kPage[] =
    "<!doctype html><style>body{margin:0;font-size:10px}</style>";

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
  Show("<table id=t style='border-spacing:0'><tr>"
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
  Show("<table id=t style='border:1px solid;border-spacing:4px 6px'>"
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

TEST_F(TableLayoutTest, SpansTakeTheirColumnsAndRows) {
  Show("<table style='border-spacing:2px'>"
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
  Show("<table style='border-spacing:0'><tr><td id=a style='padding:0;width:10px'></td>"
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
  Show("<div><span id=a style='display:table-cell'>aa</span> "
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
  Show("<table id=t style='border-spacing:0'><caption id=c style='height:10px'>x</caption>"
       "<tr><td id=a style='padding:0;height:20px;width:30px'></td></tr></table>"
       "<table style='border-spacing:0'><caption id=d style='caption-side:bottom;height:10px'>"
       "</caption><tr><td id=b style='padding:0;height:20px;width:30px'></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetTop - t.offsetTop"), "10");
  EXPECT_EQ(Eval("d.getBoundingClientRect().top - b.getBoundingClientRect().top"), "20");
  EXPECT_EQ(Eval("c.offsetWidth"), "30");
}

TEST_F(TableLayoutTest, ATallerTableSharesItsHeightAmongItsRows) {
  Show("<table id=t style='border-spacing:0;height:60px'>"
       "<tr id=a><td style='height:10px;padding:0'></td></tr>"
       "<tr id=b><td style='height:20px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetHeight + ',' + b.offsetHeight + ',' + t.offsetHeight"), "20,40,60");
}

TEST_F(TableLayoutTest, ContentOverflowingACellIsHit) {
  Show("<table style='border-spacing:0'><tr><td style='width:20px;height:20px;padding:0'>"
       "<div id=wide style='width:200px;height:10px;margin-left:100px'></div></td></tr></table>");
  EXPECT_EQ(Eval("document.elementFromPoint(150, 5).id"), "wide");
}

TEST_F(TableLayoutTest, FixedLayoutTakesTheFirstRowsWidths) {
  Show("<table id=t style='table-layout:fixed;width:200px;border-spacing:0'>"
       "<tr><td id=a style='width:50px;padding:0'>x</td><td id=b style='padding:0'></td></tr>"
       "<tr><td style='padding:0'><div style='width:150px'></div></td><td></td></tr></table>");
  EXPECT_EQ(Eval("a.offsetWidth + ',' + b.offsetWidth"), "50,150");
}

TEST_F(TableLayoutTest, ComputedStyleReadsTheTableProperties) {
  Show("<table id=t style='border-spacing:3px 5px;border-collapse:collapse;table-layout:fixed;"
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
  Show("<table style='border-spacing:0'><tr><td style='width:30px;height:30px;padding:0'></td>"
       "<td id=b style='width:30px;height:30px;padding:0'></td></tr></table>");
  EXPECT_EQ(Eval("document.elementFromPoint(45, 15).id"), "b");
}

TEST_F(TableLayoutTest, RightToLeftTablesPutTheFirstColumnOnTheRight) {
  Show("<table dir=rtl style='border-spacing:0'><tr><td id=a style='width:20px;padding:0'></td>"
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

// Bad input stays bounded: huge spans are clamped, a long row and deep nesting lay out.
TEST_F(TableLayoutTest, HugeSpansLongRowsAndDeepNestingStayBounded) {
  Show("<table id=t style='border-spacing:0'><tr><td id=a colspan=65535 style='padding:0'>x</td>"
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

  Run("let html = 'x';"
      "for (let i = 0; i < 1000; ++i) html = '<table><tr><td>' + html + '</td></tr></table>';"
      "document.body.innerHTML = '<div id=deep>' + html + '</div>';");
  view_->RunFullLifecycle();
  EXPECT_EQ(Eval("deep.offsetWidth > 0"), "true");
}

}  // namespace
}  // namespace engine
