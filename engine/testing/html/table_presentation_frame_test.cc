// Table presentation in a shown page: cellpadding, border, frame, rules and align reach the
// computed style of the table and its cells; sections, rows and columns take heights,
// alignments and backgrounds; a caption's align its side; col and colgroup spans; a change of the
// table's attributes restyles its cells.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/html/elements/table_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class TablePresentationFrameTest : public RenderedFrameTest {
 protected:
  std::string Style(const char* id, const char* property) {
    return Run(std::string("getComputedStyle(") + id + ")." + property);
  }
};

TEST_F(TablePresentationFrameTest, CellPaddingGivesEveryCellPadding) {
  ShowPage(
      "<!doctype html><table id=t cellpadding=5><tr><td id=a>x</td><th id=b>y</th></tr></table>"
      "<table id=u><tr><td id=c>z</td></tr></table>");
  EXPECT_EQ(Style("a", "paddingLeft"), "5px");
  EXPECT_EQ(Style("b", "paddingBottom"), "5px");
  // A table without the attribute pads its cells by 1px.
  EXPECT_EQ(Style("c", "paddingTop"), "1px");
  // The cell style follows a change of the attribute; the padding is kept in 16 bits and clamps
  // rather than wrapping (70000 would otherwise read 4464).
  struct Case {
    const char* value;
    const char* padding;
  } cases[] = {{"12", "12px"}, {"-5", "0px"}, {"", "1px"}, {"70000", "65535px"}, {"x", "0px"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Run(std::string("t.setAttribute('cellpadding', '") + c.value + "')");
    EXPECT_EQ(Style("a", "paddingRight"), c.padding);
  }
  Run("t.removeAttribute('cellpadding')");
  EXPECT_EQ(Style("a", "paddingLeft"), "1px");
  // A cell's own contents take no padding from the table.
  Run("a.innerHTML = '<div id=inner>i</div>'; t.setAttribute('cellpadding', 7)");
  EXPECT_EQ(Style("inner", "paddingLeft"), "0px");
  EXPECT_EQ(Style("a", "paddingLeft"), "7px");
}

TEST_F(TablePresentationFrameTest, BorderFrameAndRulesBorderTheTableAndItsCells) {
  ShowPage(
      "<!doctype html>"
      "<table id=b border><tr><td id=bc>x</td></tr></table>"
      "<table id=bk border=2 bordercolor=red><tr><td id=bkc>x</td></tr></table>"
      "<table id=v frame=void><tr><td>x</td></tr></table>"
      "<table id=l frame=LHS><tr><td>x</td></tr></table>"
      "<table id=g rules=groups><tbody id=gb><tr><td id=gc>x</td></tr></tbody>"
      "<colgroup id=cg></colgroup></table>"
      "<table id=r rules=ALL><tr><td id=rc>x</td></tr></table>");
  // An empty border is 1px: outset on the table, inset on the cells.
  EXPECT_EQ(Style("b", "borderTopWidth") + Style("b", "borderTopStyle"), "1pxoutset");
  EXPECT_EQ(Style("bc", "borderLeftWidth") + Style("bc", "borderLeftStyle"), "1pxinset");
  // A border colour makes both solid; the cells inherit the colour.
  EXPECT_EQ(Style("bk", "borderTopWidth") + Style("bk", "borderTopStyle"), "2pxsolid");
  EXPECT_EQ(Style("bkc", "borderTopStyle") + " " + Style("bkc", "borderTopColor"),
            "solid rgb(255, 0, 0)");
  // frame=void hides every side, frame=lhs draws only the left one.
  EXPECT_EQ(Style("v", "borderTopStyle") + Style("v", "borderLeftStyle"), "hiddenhidden");
  EXPECT_EQ(
      Style("l", "borderLeftStyle") + Style("l", "borderRightStyle") + Style("l", "borderTopStyle"),
      "solidhiddenhidden");
  // rules=groups collapses the borders and draws thin ones around the groups, not the cells.
  EXPECT_EQ(Style("g", "borderCollapse") + Style("g", "borderTopStyle"), "collapsehidden");
  EXPECT_EQ(Style("gb", "borderTopStyle") + Style("gb", "borderLeftStyle"), "solidnone");
  EXPECT_EQ(Style("cg", "borderLeftStyle") + Style("cg", "borderTopStyle"), "solidnone");
  EXPECT_EQ(Style("gc", "borderTopStyle"), "none");
  // rules=all (any case) gives the cells solid borders.
  EXPECT_EQ(Style("r", "borderCollapse") + Style("rc", "borderTopStyle"), "collapsesolid");
  // Giving a bordered table a colour restyles its cells.
  Run("b.setAttribute('bordercolor', 'blue')");
  EXPECT_EQ(Style("bc", "borderTopStyle") + Style("b", "borderTopStyle"), "solidsolid");
}

TEST_F(TablePresentationFrameTest, TheBorderColourReachesTheCells) {
  ShowPage(
      "<!doctype html><table id=t border=2 bordercolor=red><tbody id=b><tr><td id=c>x</td></tr>"
      "</tbody></table>");
  EXPECT_EQ(Style("b", "borderTopColor") + " " + Style("c", "borderTopColor"),
            "rgb(255, 0, 0) rgb(255, 0, 0)");
  // A new colour follows down to the cells.
  Run("t.setAttribute('bordercolor', 'lime')");
  EXPECT_EQ(Style("b", "borderTopColor") + " " + Style("c", "borderTopColor"),
            "rgb(0, 255, 0) rgb(0, 255, 0)");
}

TEST_F(TablePresentationFrameTest, AlignCentresWithAutoMarginsOrFloats) {
  ShowPage(
      "<!doctype html><div style='width: 300px'>"
      "<table id=c align=CENTER style='width: 100px'><tr><td>x</td></tr></table>"
      "<table id=l align=left><tr><td>x</td></tr></table>"
      "<table id=r align=right><tr><td>x</td></tr></table></div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(
      Style("c", "marginLeft") + " " + Style("c", "marginRight") + " " + Style("c", "cssFloat"),
      "100px 100px none");
  EXPECT_EQ(Run("c.offsetLeft - c.parentNode.offsetLeft"), "100");
  EXPECT_EQ(Style("l", "cssFloat") + " " + Style("r", "cssFloat"), "left right");
}

TEST_F(TablePresentationFrameTest, SpacingSizeAndColours) {
  ShowPage(
      "<!doctype html><table id=t cellspacing=7 width=50% height=30 bgcolor=#00f valign=top>"
      "<tr><td>x</td></tr></table><table id=u cellspacing=5%><tr><td>y</td></tr></table>");
  EXPECT_EQ(Style("t", "webkitBorderVerticalSpacing") + " " + Style("t", "backgroundColor") + " " +
                Style("t", "verticalAlign") + " " + Style("t", "height"),
            "7px rgb(0, 0, 255) top 30px");
  EXPECT_EQ(Run("t.offsetWidth * 2 === document.body.clientWidth"), "true");
  // A background names an image resolved against the document, and is counted.
  Run("t.setAttribute('background', '  pic.png ')");
  EXPECT_EQ(Run("/^url\\(\".*\\/pic\\.png\"\\)$/.test(getComputedStyle(t).backgroundImage)"),
            "true");
  EXPECT_GT(frame_->document()->FeatureUseCount(kTableBackgroundAttributeFeature), 0);
  Run("t.setAttribute('background', '   ')");
  EXPECT_EQ(Style("t", "backgroundImage"), "none");
  // Spacing takes no percentage: the default sheet's 2px stays.
  EXPECT_EQ(Style("u", "webkitBorderHorizontalSpacing"), "2px");
}

TEST_F(TablePresentationFrameTest, SectionsRowsAndColumnsTakeHeightsAndBackgrounds) {
  ShowPage(
      "<!doctype html><table><colgroup id=g height=12 align=absmiddle valign=bottom></colgroup>"
      "<tbody id=b height=40 background=' rows.png ' valign=MIDDLE>"
      "<tr id=r height=25 bgcolor=lime align=RIGHT><td>x</td></tr></tbody></table>");
  EXPECT_EQ(Style("b", "height") + " " + Style("r", "height") + " " + Style("g", "height"),
            "40px 40px 12px");
  EXPECT_EQ(Style("b", "verticalAlign") + " " + Style("g", "verticalAlign"), "middle bottom");
  EXPECT_EQ(Style("r", "textAlign") + " " + Style("g", "textAlign"), "-webkit-right center");
  EXPECT_EQ(Style("r", "backgroundColor"), "rgb(0, 255, 0)");
  // A section's background names an image resolved against the document, and is counted.
  EXPECT_EQ(Run("/^url\\(\".*\\/rows\\.png\"\\)$/.test(getComputedStyle(b).backgroundImage)"),
            "true");
  EXPECT_GT(frame_->document()->FeatureUseCount(kTableBackgroundAttributeFeature), 0);
  // A URL that does not resolve names an image that never loads.
  Run("b.setAttribute('background', 'http://[')");
  view_->RunFullLifecycle();
  EXPECT_EQ(Style("b", "backgroundImage").rfind("url(", 0), 0u);
  // The height sizes the boxes (the group's rows share its height), and follows the attribute.
  EXPECT_EQ(Run("b.offsetHeight + ' ' + r.offsetHeight"), "40 40");
  Run("r.setAttribute('height', '60')");
  EXPECT_EQ(Run("b.offsetHeight + ' ' + r.offsetHeight"), "60 60");
}

TEST_F(TablePresentationFrameTest, CaptionAlignSetsTheCaptionSide) {
  ShowPage(
      "<!doctype html><table id=t><caption id=k align=BOTTOM>c</caption><tr><td>x</td></tr>"
      "</table><table><caption id=m align=middle>c</caption></table>");
  EXPECT_EQ(Style("k", "captionSide") + " " + Style("m", "captionSide"), "bottom top");
  // A caption the table makes takes the attribute the same way.
  EXPECT_EQ(Run("t.deleteCaption(); const c = t.createCaption();"
                "c.setAttribute('align', 'bottom'); "
                "getComputedStyle(c).captionSide"),
            "bottom");
}

TEST_F(TablePresentationFrameTest, ColumnSpansAndWidths) {
  ShowPage(
      "<!doctype html><table><colgroup id=g span=9000><col id=c span=0 width=40>"
      "</colgroup></table>");
  EXPECT_EQ(Run("Object.prototype.toString.call(c) + ' ' + g.span + ' ' + c.span"),
            "[object HTMLTableColElement] 8190 1");
  EXPECT_EQ(Run("c.span = 3; c.span + ' ' + c.getAttribute('span')"), "3 3");
  EXPECT_EQ(Run("c.setAttribute('span', 'x'); c.span"), "1");
  EXPECT_EQ(Style("c", "width"), "40px");
}

}  // namespace
}  // namespace engine
