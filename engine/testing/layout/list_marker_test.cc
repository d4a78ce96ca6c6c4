// List items and their markers in a rendered page: the numbers, the marker text of each style,
// and where outside, inside and right-to-left markers stand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/list_marker_box.h"
#include "engine/layout/text_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ListMarkerTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage("<!doctype html><style>body{margin:0;font-size:10px}ol,ul{margin:0}</style>" +
             body);
    view_->RunFullLifecycle();
  }
  ListItemBox* Item(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    LayoutNode* box = element != nullptr ? element->GetLayoutBox() : nullptr;
    return box != nullptr && box->IsOfKind(kLayoutKindListItem) ? static_cast<ListItemBox*>(box)
                                                                : nullptr;
  }
  // The marker text of item `id` ("" without a marker).
  std::u16string MarkerText(const char* id) {
    ListItemBox* item = Item(id);
    if (item == nullptr || item->Marker() == nullptr) return u"";
    LayoutNode* text = item->Marker()->FirstChild();
    return text != nullptr && text->IsTextNode() ? static_cast<TextLayoutNode*>(text)->text()
                                                 : u"?";
  }
  // The marker's border box left edge, relative to the item's.
  int MarkerLeft(const char* id) {
    std::vector<runtime_base::SubpixelRect> marker_rects;
    std::vector<runtime_base::SubpixelRect> item_rects;
    Item(id)->Marker()->RectsInDocument(&marker_rects);
    Item(id)->RectsInDocument(&item_rects);
    if (marker_rects.empty() || item_rects.empty()) return -1000;
    return (marker_rects[0].x() - item_rects[0].x()).Round();
  }
};

TEST_F(ListMarkerTest, ItemsAreNumberedFromTheListsStart) {
  struct Case {
    const char* list;
    std::vector<std::u16string> markers;
  } cases[] = {
      {"<ul><li id=a>x<li id=b>y<li id=c>z</ul>", {u"\u2022", u"\u2022", u"\u2022"}},
      {"<ol start=3><li id=a>x<li id=b>y<li id=c>z</ol>", {u"3.", u"4.", u"5."}},
      {"<ol reversed><li id=a>x<li id=b>y<li id=c>z</ol>", {u"3.", u"2.", u"1."}},
      {"<ol><li id=a>x<li id=b value=10>y<li id=c>z</ol>", {u"1.", u"10.", u"11."}},
      {"<ol style='list-style-type:upper-roman' start=4><li id=a>x<li id=b>y<li id=c>z</ol>",
       {u"IV.", u"V.", u"VI."}},
      {"<ol style='list-style-type:lower-alpha'><li id=a>x<li id=b>y<li id=c>z</ol>",
       {u"a.", u"b.", u"c."}},
      {"<ul style='list-style-type:none'><li id=a>x<li id=b>y<li id=c>z</ul>", {u"", u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Show(c.list);
    EXPECT_EQ(MarkerText("a"), c.markers[0]);
    EXPECT_EQ(MarkerText("b"), c.markers[1]);
    EXPECT_EQ(MarkerText("c"), c.markers[2]);
  }
}

TEST_F(ListMarkerTest, TheListsAttributesRenumberItsItems) {
  Show("<ol id=l type=i><li id=a>x<li id=b>y<li id=c>z</ol>");
  EXPECT_EQ(MarkerText("a"), u"i.");
  struct Step {
    const char* script;
    std::vector<std::u16string> markers;
  } steps[] = {
      {"l.setAttribute('type', 'A')", {u"A.", u"B.", u"C."}},
      {"l.removeAttribute('type'); l.setAttribute('start', '7')", {u"7.", u"8.", u"9."}},
      {"l.setAttribute('reversed', '')", {u"7.", u"6.", u"5."}},
      {"b.setAttribute('value', '20')", {u"7.", u"20.", u"19."}},
      // The type compares exactly: an unknown one leaves the list's own style.
      {"l.setAttribute('type', 'x'); l.removeAttribute('start')", {u"3.", u"20.", u"19."}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    Run(step.script);
    view_->RunFullLifecycle();
    EXPECT_EQ(MarkerText("a"), step.markers[0]);
    EXPECT_EQ(MarkerText("b"), step.markers[1]);
    EXPECT_EQ(MarkerText("c"), step.markers[2]);
  }
}

TEST_F(ListMarkerTest, TheWidestMarkerOfAList) {
  Show("<ol id=l start=9><li>a<li>b<li style='list-style-type:none'>c</ol><div id=d></div>");
  auto box = [&](const char* id) {
    return static_cast<BoxLayoutNode*>(
        frame_->document()->GetElementById(InternedString(id))->GetLayoutBox());
  };
  // "10." in the test font: three glyphs of 10px.
  EXPECT_EQ(box("l")->MaxListMarkerWidth(), 30.0f);
  EXPECT_EQ(box("d")->MaxListMarkerWidth(), 0.0f);
}

TEST_F(ListMarkerTest, ANewItemRenumbersThoseAfterIt) {
  Show("<ol id=l><li id=a>x<li id=b>y<li id=c>z</ol>");
  Run("const li = document.createElement('li'); li.textContent = 'w'; l.insertBefore(li, l.firstChild)");
  view_->RunFullLifecycle();
  EXPECT_EQ(MarkerText("a"), u"2.");
  EXPECT_EQ(MarkerText("c"), u"4.");
  Run("l.removeChild(l.firstChild); l.removeChild(b)");
  view_->RunFullLifecycle();
  EXPECT_EQ(MarkerText("c"), u"2.");
}

TEST_F(ListMarkerTest, MarkersStandOutsideOrInsideTheLine) {
  // Outside: the marker hangs left of the item's box and the text starts at its edge.
  Show("<ul style='padding-left:40px'><li id=a><span id=t>text</span></ul>");
  EXPECT_LT(MarkerLeft("a"), 0);
  EXPECT_EQ(Run("t.getBoundingClientRect().left"), "40");
  // Inside: the marker starts the line and the text follows it.
  Show("<ul style='padding-left:40px;list-style-position:inside'><li id=a><span id=t>text</span>"
       "</ul>");
  EXPECT_EQ(MarkerLeft("a"), 0);
  EXPECT_GT(std::stoi(Run("t.getBoundingClientRect().left")), 40);
  // Right to left: an outside marker hangs right of the item's box.
  Show("<ul dir=rtl style='padding:0 40px 0 0;width:200px'><li id=a><span id=t>text</span>"
       "</ul>");
  EXPECT_GE(MarkerLeft("a"), 200);
  EXPECT_EQ(Run("t.getBoundingClientRect().right"), "200");
}

// An item whose content starts with a block: the outside marker stands on that block's first
// line, taking no line of its own, and follows the first block as the content changes.
TEST_F(ListMarkerTest, AMarkerStandsOnTheFirstLineOfALeadingBlock) {
  Show(
      "<ul style='padding-left:40px'><li id=a><div id=p><div id=q>one<br>two</div></div></li>"
      "</ul>");
  auto marker_top = [&]() {
    std::vector<runtime_base::SubpixelRect> rects;
    Item("a")->Marker()->RectsInDocument(&rects);
    return rects.empty() ? -1000 : rects[0].y().Round();
  };
  ASSERT_NE(Item("a")->Marker(), nullptr);
  EXPECT_LT(MarkerLeft("a"), 0);
  EXPECT_EQ(marker_top(), 0);
  // Two lines: the item is no taller than its block.
  EXPECT_EQ(Run("a.offsetHeight == q.offsetHeight && q.offsetHeight < 30"), "true");
  // A new first block takes the marker; the old one's lines keep their places.
  Run("const d = document.createElement('div'); d.id = 'n'; d.textContent = 'new';"
      "a.insertBefore(d, a.firstChild)");
  view_->RunFullLifecycle();
  ASSERT_NE(Item("a")->Marker(), nullptr);
  EXPECT_EQ(marker_top(), 0);
  EXPECT_EQ(Run("a.offsetHeight - q.offsetHeight == p.offsetTop && q.offsetHeight == 20"), "true");
  // The block holding the marker goes: the item makes a new one on its next first line.
  Run("a.removeChild(n)");
  view_->RunFullLifecycle();
  ASSERT_NE(Item("a")->Marker(), nullptr);
  EXPECT_EQ(marker_top(), 0);
  EXPECT_EQ(Run("a.offsetHeight == q.offsetHeight"), "true");
  // Content that holds no lines at its start: the marker takes a line of its own.
  Run("a.innerHTML = '<div style=\"display:flex\">x</div>'");
  view_->RunFullLifecycle();
  ASSERT_NE(Item("a")->Marker(), nullptr);
  EXPECT_EQ(Run("a.offsetHeight >= 20"), "true");
}

// The block holding the marker changes every way a page can change it: the marker stays one,
// on the item's first line, and nothing is left of it in the blocks it left.
TEST_F(ListMarkerTest, AMarkerInsideALeadingBlockSurvivesItsChanges) {
  Show("<ol id=l><li id=a><p id=p style='margin:0'>one</p><p id=q style='margin:0'>two</p></ol>");
  const char* kSteps[] = {
      "l.appendChild(p)",                      // the marker's block moves to the end
      "q.style.display = 'inline'",            // the first block becomes inline content
      "q.style.display = 'block'; q.textContent = ''",
      "a.style.listStyleType = 'none'",        // the marker goes while inside a block
      "a.style.listStyleType = 'decimal'",
      "a.style.display = 'block'",             // the item stops being one
      "a.style.display = 'list-item'",
      "a.innerHTML = '<div><div>deep</div></div>text'",
      "a.firstChild.remove()",
      "a.textContent = ''",
  };
  for (const char* step : kSteps) {
    SCOPED_TRACE(step);
    Run(step);
    view_->RunFullLifecycle();
    ListItemBox* item = Item("a");
    if (item == nullptr || item->Marker() == nullptr) continue;
    int markers = 0;
    for (LayoutNode* node = item; node != nullptr; node = node->NextInPreOrder(item)) {
      markers += node->IsOfKind(kLayoutKindListMarker);
    }
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(MarkerText("a"), u"1.");
  }
}

}  // namespace
}  // namespace engine
