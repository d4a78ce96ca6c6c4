// Inline boxes' margins, borders and padding in a laid-out page: the text after a padded link
// moves right by the link's edges, and what scripts read of the link (offsetLeft, offsetWidth,
// its client rectangles) and what a point hits cover the padding and borders where they now lie.
// Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class InlineBoxEdgesFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
        " p { margin: 0 }</style>" +
        markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The element's client rectangles, "x y w h" each, joined by " | ".
  std::string ClientRects(const char* id) {
    return Run(std::string("Array.from(document.getElementById('") + id +
               "').getClientRects()).map(r => [r.x, r.y, r.width, r.height].join(' '))"
               ".join(' | ')");
  }
};

TEST_F(InlineBoxEdgesFrameTest, TheTextAfterAPaddedLinkStartsPastItsPaddingAndBorder) {
  Load(
      "<p>ab <a id=a style='padding: 0 20px; border-left: 3px solid'>link</a>"
      "<span id=after> cd</span></p>");
  // "ab " is 30px; the link's 3px border and 20px padding come before its 40px of text, its
  // 20px padding after it.
  EXPECT_EQ(Run("[a.offsetLeft, a.offsetWidth, after.offsetLeft].join()"), "30,83,113");
  EXPECT_EQ(ClientRects("a"), "30 0 83 10");
  EXPECT_EQ(Run("after.getBoundingClientRect().left"), "113");
  // A point over the link's padding hits the link; one over "ab" still hits the paragraph.
  EXPECT_EQ(Run("document.elementFromPoint(35, 5).id"), "a");
  EXPECT_EQ(Run("document.elementFromPoint(105, 5).id"), "a");
  EXPECT_EQ(Run("document.elementFromPoint(15, 5).tagName"), "P");
  EXPECT_EQ(Run("document.elementFromPoint(120, 5).id"), "after");
}

TEST_F(InlineBoxEdgesFrameTest, MarginsMoveTheTextAndNegativeOnesPullItBack) {
  struct Case {
    const char* style;
    const char* values;  // the link's offsetLeft and offsetWidth, then where the text after starts
  } cases[] = {
      {"margin: 0 5px", "35,40,80"},
      {"margin-left: -10px", "20,40,60"},
      {"margin-right: -15px; padding-right: 5px", "30,45,60"},
      {"padding: 0 10%", "30,120,150"},  // 10% of the 400px paragraph on each side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Load(std::string("<p style='width: 400px'>ab <a id=a style='") + c.style +
         "'>link</a><span id=after> cd</span></p>");
    EXPECT_EQ(Run("[a.offsetLeft, a.offsetWidth, after.offsetLeft].join()"), c.values);
  }
}

TEST_F(InlineBoxEdgesFrameTest, ALinkBrokenAcrossLinesHasItsEdgesOnItsFirstAndLastPieces) {
  // Without its padding "aa bb" would fit the 50px paragraph.
  Load("<p style='width: 50px'><a id=a style='padding: 0 20px'>aa bb</a>x</p>");
  EXPECT_EQ(ClientRects("a"), "0 0 40 10 | 0 10 40 10");
  // The text after the link follows its end padding on the second line.
  EXPECT_EQ(Run("document.elementFromPoint(45, 15).tagName"), "P");
  EXPECT_EQ(Run("document.elementFromPoint(25, 15).id"), "a");
}

TEST_F(InlineBoxEdgesFrameTest, ALinkThatClonesItsDecorationsHasBothEdgesOnEveryPiece) {
  struct Case {
    const char* style;
    const char* computed;
    const char* rects;
    const char* after;  // where the text after the link starts on the last line
  } cases[] = {
      {"", "slice", "0 0 40 10 | 0 10 40 10", "40"},
      {"-webkit-box-decoration-break: slice", "slice", "0 0 40 10 | 0 10 40 10", "40"},
      // Each piece is 20px of padding, its text and 20px again: 60px, so "aa" and "bb" part.
      {"box-decoration-break: clone", "clone", "0 0 60 10 | 0 10 60 10", "60"},
      {"-webkit-box-decoration-break: clone", "clone", "0 0 60 10 | 0 10 60 10", "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Load(std::string("<p style='width: 70px'><a id=a style='padding: 0 20px; ") + c.style +
         "'>aa bb</a><span id=after>x</span></p>");
    EXPECT_EQ(Run("getComputedStyle(a).boxDecorationBreak"), c.computed);
    EXPECT_EQ(Run("getComputedStyle(a).webkitBoxDecorationBreak"), c.computed);
    EXPECT_EQ(ClientRects("a"), c.rects);
    EXPECT_EQ(Run("String(after.getBoundingClientRect().left)"), c.after);
  }
}

TEST_F(InlineBoxEdgesFrameTest, RightToLeftLinksHaveTheirStartPaddingOnTheRight) {
  Load(
      "<p dir=rtl style='width: 200px'><span style='unicode-bidi: bidi-override'>ab "
      "<a id=a style='padding-right: 20px; padding-left: 7px'>link</a><span id=after> cd</span>"
      "</span></p>");
  // "dc knil ba" from the left, against the paragraph's right edge: 200 - 127 = 73.
  EXPECT_EQ(Run("[a.offsetLeft, a.offsetWidth, after.offsetLeft].join()"), "103,67,73");
}

TEST_F(InlineBoxEdgesFrameTest, AnEmptyPaddedSpanMakesItsLine) {
  Load(
      "<p id=p><span id=s style='padding: 0 10px; border: 1px solid'></span></p>"
      "<p id=q><span id=t style='padding: 4px 0'></span></p><p id=r>x</p>");
  // The first paragraph has a line for the span's 22px of edges; the second, whose span has
  // padding only above and below, has none.
  EXPECT_EQ(Run("[p.offsetHeight, q.offsetHeight, r.offsetTop].join()"), "10,0,10");
  EXPECT_EQ(ClientRects("s"), "0 -1 22 12");
  EXPECT_EQ(Run("document.elementFromPoint(5, 5).id"), "s");
  EXPECT_EQ(Run("document.elementFromPoint(30, 5).id"), "p");
  // After a line break it makes a line of its own.
  Load("<p id=p>ab<br><span id=s style='padding-left: 15px'></span></p>");
  EXPECT_EQ(Run("p.offsetHeight"), "20");
  EXPECT_EQ(ClientRects("s"), "0 10 15 10");
}

TEST_F(InlineBoxEdgesFrameTest, ASpanIsAsTallAsItsOwnFontAndPadding) {
  Load(
      "<p id=p style='line-height: normal'><span id=o style='font-size: 40px; padding: 2px 0'>"
      "<span id=i style='font-size: 10px'>x</span></span></p>");
  // The 40px font reaches 32px above its baseline and 8px below; the line holds it.
  EXPECT_EQ(Run("p.offsetHeight"), "40");
  EXPECT_EQ(ClientRects("o"), "0 -2 10 44");
  EXPECT_EQ(ClientRects("i"), "0 24 10 10");
}

TEST_F(InlineBoxEdgesFrameTest, EndPaddingAfterSpacesAtABreakCounts) {
  // "x aa" and the span's end padding would need 60px: "aa" and its padding go to a line of
  // their own, and the padding follows "aa" there.
  Load("<p id=p style='width: 45px'>x <span id=s style='padding-right: 20px'>aa </span>bb</p>");
  EXPECT_EQ(Run("p.offsetHeight"), "30");
  EXPECT_EQ(ClientRects("s"), "0 10 40 10");
}

TEST_F(InlineBoxEdgesFrameTest, ASpanSplitByBidiReorderingHasARectangleForEachPart) {
  // The space between the two right-to-left stretches goes with them: the line reads
  // "ab fe dc", and the span holds "ab " and "dc" with "fe " between.
  Load(
      "<p><span id=a style='padding: 0 5px 0 3px'>ab <span style='unicode-bidi: bidi-override;"
      " direction: rtl'>cd</span></span> <span id=b style='unicode-bidi: bidi-override;"
      " direction: rtl'>ef</span></p>");
  EXPECT_EQ(ClientRects("a"), "0 0 33 10 | 63 0 25 10");
  EXPECT_EQ(ClientRects("b"), "33 0 20 10");
  EXPECT_EQ(Run("[a.offsetLeft, a.offsetWidth].join()"), "0,88");
  // The end padding is right of "dc"; between the parts lies the other span and a space.
  EXPECT_EQ(Run("document.elementFromPoint(85, 5).id"), "a");
  EXPECT_EQ(Run("document.elementFromPoint(1, 5).id"), "a");
  EXPECT_EQ(Run("document.elementFromPoint(40, 5).id"), "b");
  EXPECT_EQ(Run("document.elementFromPoint(58, 5).tagName"), "P");
}

TEST_F(InlineBoxEdgesFrameTest, AutoWidthsMadeToFitTheirContentCountTheEdges) {
  Load(
      "<div id=f style='float: left'>ab <a style='padding: 0 20px'>link</a></div>"
      "<div id=i style='display: inline-block'><span style='margin-left: 15px'>x</span></div>");
  EXPECT_EQ(Run("[f.offsetWidth, i.offsetWidth].join()"), "110,25");
}

// The borders on the logical left and right of each part of a link broken across two lines: the
// start edge's border on the first part, the end edge's on the last, on the left and right sides
// from left to right and the other way round from right to left.
TEST_F(InlineBoxEdgesFrameTest, EachPartOfABrokenLinkHasTheBorderOfTheEdgeItHolds) {
  struct Case {
    const char* direction;
    int first_left, first_right, last_left, last_right;
  } cases[] = {
      {"ltr", 3, 0, 0, 5},
      {"rtl", 0, 5, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Load(std::string("<p id=p dir=") + c.direction +
         " style='width:60px'><a style='border-left:3px solid; border-right:5px solid'>"
         "aaa bbb</a></p>");
    Element* p = frame_->document()->GetElementById(InternedString("p"));
    ASSERT_NE(p, nullptr);
    const runtime_base::LineBoxSequence* lines = p->GetLayoutBox()->line_boxes();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->lines().size(), 2u);
    const auto& first = lines->lines()[0].inline_boxes;
    const auto& last = lines->lines()[1].inline_boxes;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(BorderLogicalLeft(first[0], false).ToInt(), c.first_left);
    EXPECT_EQ(BorderLogicalRight(first[0], false).ToInt(), c.first_right);
    EXPECT_EQ(BorderLogicalLeft(last[0], false).ToInt(), c.last_left);
    EXPECT_EQ(BorderLogicalRight(last[0], false).ToInt(), c.last_right);
  }
}

}  // namespace
}  // namespace engine
