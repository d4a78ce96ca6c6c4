// The room inline boxes' margins, borders and padding take on the lines: where the text after
// them goes, how breaking counts them, which piece of a broken box holds which edge, and the
// pieces the lines keep for painting, hit testing and client rectangles. The test font draws
// every character as a square as wide as the font size.

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/layout/box_decoration_break.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/inline_children_layout.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/test/inline_layout_fixture.h"
#include "runtime_base/style/style_edges.h"

namespace runtime_base {
namespace {

using namespace inline_layout_testing;  // NOLINT: the fixture's small node classes

// A box's edges on its left and right sides, in pixels.
struct Edges {
  float margin_left = 0;
  float margin_right = 0;
  float border_left = 0;
  float border_right = 0;
  float padding_left = 0;
  float padding_right = 0;
  float padding_top = 0;
  float padding_bottom = 0;
};

class InlineBoxEdgesTest : public InlineLayoutFixture {
 protected:
  // A 10 px style with `edges` (solid borders) and the given direction.
  ComputedStyle* EdgedStyle(const Edges& edges, bool rtl = false) {
    ComputedStyle* style = Style();
    BoxData* box = style->MutableBox();
    box->margins[kLeftSide] = Length::Fixed(edges.margin_left);
    box->margins[kRightSide] = Length::Fixed(edges.margin_right);
    box->paddings[kLeftSide] = Length::Fixed(edges.padding_left);
    box->paddings[kRightSide] = Length::Fixed(edges.padding_right);
    box->paddings[kTopSide] = Length::Fixed(edges.padding_top);
    box->paddings[kBottomSide] = Length::Fixed(edges.padding_bottom);
    auto set_border = [&](int side, float width) {
      EdgeRecord& edge = box->edges.edges[side];
      edge.SetWidthUnits(static_cast<uint32_t>(width * 64));
      edge.SetLineStyle(kEdgeStyleSolid);
    };
    set_border(kLeftSide, edges.border_left);
    set_border(kRightSide, edges.border_right);
    style->SetRightToLeft(rtl);
    return style;
  }

  // The first text box on `line` that shows `node`.
  static const TextBox* BoxOf(const RootLineBox& line, const LayoutNodeBase* node) {
    for (const TextBox& box : line.text_boxes) {
      if (box.node == node) return &box;
    }
    return nullptr;
  }
  static const InlineBoxFragment* FragmentOf(const RootLineBox& line, const LayoutNodeBase* node) {
    for (const InlineBoxFragment& fragment : line.inline_boxes) {
      if (fragment.node == node) return &fragment;
    }
    return nullptr;
  }
};

// "ab " <a>link</a> " cd" on one wide line, the link's edges varied.
TEST_F(InlineBoxEdgesTest, TheEdgesOfAnInlineBoxMoveWhatFollowsAlong) {
  struct Case {
    const char* name;
    Edges edges;
    int32_t link_x;    // where the link's text starts
    int32_t after_x;   // where " cd" starts
    int32_t border_x;  // the link's border box
    int32_t border_width;
  };
  const Case cases[] = {
      {"no edges", {}, 30, 70, 30, 40},
      {"padding on both sides, a left border",
       {.border_left = 3, .padding_left = 20, .padding_right = 20},
       53,
       113,
       30,
       83},
      {"margins lie outside the border box", {.margin_left = 5, .margin_right = 6}, 35, 81, 35, 40},
      {"a negative margin pulls the text back", {.margin_left = -10}, 20, 60, 20, 40},
      {"a negative end margin pulls what follows back over the padding",
       {.margin_right = -15, .padding_right = 5},
       30,
       60,
       30,
       45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    Add<Text>(block, Style(), u"ab ");
    InlineBox* link = Add<InlineBox>(block, EdgedStyle(c.edges));
    Text* link_text = Add<Text>(link, Style(), u"link");
    Text* after = Add<Text>(block, Style(), u" cd");
    Layout(block, 1000);
    ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_NE(BoxOf(line, link_text), nullptr);
    ASSERT_NE(BoxOf(line, after), nullptr);
    EXPECT_EQ(BoxOf(line, link_text)->rect, SubpixelRect::FromInt(c.link_x, 0, 40, 10));
    EXPECT_EQ(BoxOf(line, after)->rect.x(), SubpixelFromInt(c.after_x));
    // The line reaches to the end of " cd".
    EXPECT_EQ(line.rect.width(), SubpixelFromInt(c.after_x + 30));
    const InlineBoxFragment* fragment = FragmentOf(line, link);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->rect, SubpixelRect::FromInt(c.border_x, 0, c.border_width, 10));
    EXPECT_TRUE(fragment->first);
    EXPECT_TRUE(fragment->last);
    EXPECT_EQ(fragment->depth, 1);
    // The text boxes still name the characters of their own nodes.
    EXPECT_EQ(BoxOf(line, link_text)->start, 0);
    EXPECT_EQ(BoxOf(line, link_text)->length, 4);
    EXPECT_EQ(BoxOf(line, after)->start, 0);
  }
}

TEST_F(InlineBoxEdgesTest, ABoxBrokenAcrossLinesHasItsStartEdgeFirstAndItsEndEdgeLast) {
  Block* block = MakeBlock();
  InlineBox* link = Add<InlineBox>(block, EdgedStyle({.padding_left = 20, .padding_right = 20}));
  Add<Text>(link, Style(), u"aa bb");
  Layout(block, 50);
  // Without its edges "aa bb" fits in 50 px; with them the box breaks after "aa".
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb"}));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text_boxes[0].rect.x(), SubpixelFromInt(20));
  EXPECT_EQ(lines[1].text_boxes[0].rect.x(), SubpixelFromInt(0));
  const InlineBoxFragment* first = FragmentOf(lines[0], link);
  const InlineBoxFragment* last = FragmentOf(lines[1], link);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->rect, SubpixelRect::FromInt(0, 0, 40, 10));
  EXPECT_TRUE(first->first);
  EXPECT_FALSE(first->last);
  EXPECT_EQ(last->rect, SubpixelRect::FromInt(0, 10, 40, 10));
  EXPECT_FALSE(last->first);
  EXPECT_TRUE(last->last);
  // Each line is as wide as its text and the edge it holds.
  EXPECT_EQ(lines[0].rect.width(), SubpixelFromInt(40));
  EXPECT_EQ(lines[1].rect.width(), SubpixelFromInt(40));
}

TEST_F(InlineBoxEdgesTest, EachPieceOfABoxThatClonesItsDecorationsHoldsBothEdges) {
  Block* block = MakeBlock();
  ComputedStyle* style = EdgedStyle({.margin_left = 2, .padding_left = 20, .padding_right = 15});
  SetClonesBoxDecorations(*style, true);
  InlineBox* box = Add<InlineBox>(block, style);
  Add<Text>(box, Style(), u"aa bb");
  Layout(block, 70);
  // Sliced, "aa bb" would break the same way; cloned, both pieces are 2 + 20 + text + 15 wide.
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb"}));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].text_boxes[0].rect.x(), SubpixelFromInt(22));
    const InlineBoxFragment* fragment = FragmentOf(lines[i], box);
    ASSERT_NE(fragment, nullptr);
    // The margin lies outside the border box, on every piece.
    EXPECT_EQ(fragment->rect, SubpixelRect::FromInt(2, 10 * static_cast<int32_t>(i), 55, 10));
    EXPECT_EQ(lines[i].rect.width(), SubpixelFromInt(57));
    // The pieces still say which holds the box's own start and end.
    EXPECT_EQ(fragment->first, i == 0);
    EXPECT_EQ(fragment->last, i == 1);
  }
}

TEST_F(InlineBoxEdgesTest, BreakingCountsTheEdgesAClonedPieceAddsAtTheBreaks) {
  struct Case {
    const char* name;
    bool clone;
    int32_t width;
    std::vector<std::u16string> lines;
  };
  // A box of 10 px padding on each side around "aa bb cc".
  const Case cases[] = {
      {"sliced: the first line holds the start edge only", false, 60, {u"aa bb", u"cc"}},
      {"cloned: each line holds both edges", true, 60, {u"aa", u"bb", u"cc"}},
      {"cloned, with room for both edges", true, 70, {u"aa bb", u"cc"}},
      {"cloned, on one line the edges count once", true, 100, {u"aa bb cc"}},
      {"cloned, one line short of room", true, 99, {u"aa bb", u"cc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    ComputedStyle* style = EdgedStyle({.padding_left = 10, .padding_right = 10});
    SetClonesBoxDecorations(*style, c.clone);
    InlineBox* box = Add<InlineBox>(block, style);
    Add<Text>(box, Style(), u"aa bb cc");
    Layout(block, c.width);
    EXPECT_EQ(LineTexts(block), c.lines);
    for (const RootLineBox& line : block->line_boxes()->lines()) {
      EXPECT_LE(line.rect.width(), SubpixelFromInt(c.width));
    }
  }
}

TEST_F(InlineBoxEdgesTest, IntrinsicWidthsCountTheEdgesAClonedBoxRepeats) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"x ");
  ComputedStyle* style = EdgedStyle({.padding_left = 20, .padding_right = 15});
  SetClonesBoxDecorations(*style, true);
  InlineBox* box = Add<InlineBox>(block, style);
  Add<Text>(box, Style(), u"aa bbb");
  const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*block, nullptr);
  // "bbb" alone on a line still holds both edges; the whole line counts each edge once.
  EXPECT_EQ(widths.min, SubpixelFromInt(65));
  EXPECT_EQ(widths.max, SubpixelFromInt(115));
}

TEST_F(InlineBoxEdgesTest, BreakingCountsTheEdgesAndABoxOpeningAtABreakStartsTheNextLine) {
  struct Case {
    const char* name;
    int32_t width;
    std::vector<std::u16string> lines;
  };
  // "x " then a box of 20 px padding on each side around "yy": 80 px in all.
  const Case cases[] = {
      {"room for the edges too", 80, {u"x yy"}},
      {"the end edge does not fit", 79, {u"x", u"yy"}},
      {"room for the text alone is not enough", 40, {u"x", u"yy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    Add<Text>(block, Style(), u"x ");
    InlineBox* box = Add<InlineBox>(block, EdgedStyle({.padding_left = 20, .padding_right = 20}));
    Text* text = Add<Text>(box, Style(), u"yy");
    Layout(block, c.width);
    EXPECT_EQ(LineTexts(block), c.lines);
    const RootLineBox& last = block->line_boxes()->lines().back();
    // The box starts on the line its text is on, its start edge before the text.
    ASSERT_NE(BoxOf(last, text), nullptr);
    EXPECT_EQ(BoxOf(last, text)->rect.x(), SubpixelFromInt(c.lines.size() == 1 ? 40 : 20));
    ASSERT_NE(FragmentOf(last, box), nullptr);
    EXPECT_TRUE(FragmentOf(last, box)->first);
    if (c.lines.size() > 1) {
      EXPECT_EQ(FragmentOf(block->line_boxes()->lines()[0], box), nullptr);
    }
  }
}

TEST_F(InlineBoxEdgesTest, NestedAndEmptyBoxesTakeTheirRoomInTreeOrder) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"a");
  InlineBox* outer = Add<InlineBox>(block, EdgedStyle({.padding_left = 5, .padding_right = 2}));
  InlineBox* empty =
      Add<InlineBox>(outer, EdgedStyle({.padding_left = 4, .padding_right = 4, .padding_top = 1}));
  Text* x = Add<Text>(outer, Style(), u"x");
  Text* y = Add<Text>(block, Style(), u"y");
  Layout(block, 1000);
  const RootLineBox& line = block->line_boxes()->lines()[0];
  // a 0-10, the outer start 10-15, the empty box 15-23, x 23-33, the outer end 33-35, y 35-45.
  EXPECT_EQ(BoxOf(line, x)->rect.x(), SubpixelFromInt(23));
  EXPECT_EQ(BoxOf(line, y)->rect.x(), SubpixelFromInt(35));
  ASSERT_EQ(line.inline_boxes.size(), 2u);
  EXPECT_EQ(line.inline_boxes[0].node, outer);
  EXPECT_EQ(line.inline_boxes[0].rect, SubpixelRect::FromInt(10, 0, 25, 10));
  EXPECT_EQ(line.inline_boxes[1].node, empty);
  EXPECT_EQ(line.inline_boxes[1].depth, 2);
  // The empty box is as tall as its font (ascent 8, descent 2), grown by its top padding.
  EXPECT_EQ(line.inline_boxes[1].rect, SubpixelRect::FromInt(15, -1, 8, 11));
  // The painter and the hit test read the same areas, outer boxes first.
  const std::vector<InlineBoxArea> areas = InlineBoxAreasOf(*block);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].box, outer);
  EXPECT_EQ(areas[0].rect, line.inline_boxes[0].rect);
  EXPECT_EQ(areas[1].box, empty);
  EXPECT_TRUE(areas[1].first);
  EXPECT_TRUE(areas[1].last);
}

TEST_F(InlineBoxEdgesTest, RightToLeftBoxesHaveTheirStartEdgeOnTheRight) {
  // A right-to-left block whose text is all shown right to left: "ab " <a>link</a> " cd" reads
  // "dc knil ba" from the left, against the block's right edge at 1000.
  Block* block = MakeBlock();
  ComputedStyle* block_style = Style();
  block_style->SetRightToLeft(true);
  block_style->SetBits(1, 17, 4, 7);  // text-align: start
  block->SetStyleReference(block_style);
  ComputedStyle::Release(block_style);
  ComputedStyle* override_style = Style();
  override_style->SetBits(2, 3, 3, 2);  // unicode-bidi: bidi-override
  override_style->SetRightToLeft(true);
  InlineBox* all = Add<InlineBox>(block, override_style);
  Text* before = Add<Text>(all, Style(), u"ab ");
  // Its start edge (20 px) is its right one, its end edge (7 px) its left one.
  InlineBox* link =
      Add<InlineBox>(all, EdgedStyle({.padding_left = 7, .padding_right = 20}, /*rtl=*/true));
  Text* link_text = Add<Text>(link, Style(), u"link");
  Text* after = Add<Text>(all, Style(), u" cd");
  Layout(block, 1000);
  const RootLineBox& line = block->line_boxes()->lines()[0];
  // 30 + 7 + 40 + 20 + 30 = 127 px, from 873.
  EXPECT_EQ(line.rect, SubpixelRect::FromInt(873, 0, 127, 10));
  EXPECT_EQ(BoxOf(line, after)->rect.x(), SubpixelFromInt(873));
  EXPECT_EQ(BoxOf(line, link_text)->rect.x(), SubpixelFromInt(910));
  EXPECT_EQ(BoxOf(line, before)->rect.x(), SubpixelFromInt(970));
  const InlineBoxFragment* fragment = FragmentOf(line, link);
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(fragment->rect, SubpixelRect::FromInt(903, 0, 67, 10));
  EXPECT_TRUE(fragment->first);
  EXPECT_TRUE(fragment->last);
  // The characters of the link's text still map to their own offsets, right to left.
  const TextBox& box = *BoxOf(line, link_text);
  EXPECT_EQ(TextBoxOffsetForX(box, SubpixelFromInt(949)), 0);
  EXPECT_EQ(TextBoxOffsetForX(box, SubpixelFromInt(931)), 2);
}

TEST_F(InlineBoxEdgesTest, RightToLeftBoxesBrokenAcrossLinesStartOnTheRightOfTheirFirstPiece) {
  Block* block = MakeBlock();
  ComputedStyle* block_style = Style();
  block_style->SetRightToLeft(true);
  block_style->SetBits(1, 17, 4, 7);  // text-align: start
  block->SetStyleReference(block_style);
  ComputedStyle::Release(block_style);
  ComputedStyle* style = EdgedStyle({.padding_left = 7, .padding_right = 20}, /*rtl=*/true);
  style->SetBits(2, 3, 3, 2);  // unicode-bidi: bidi-override
  InlineBox* link = Add<InlineBox>(block, style);
  Add<Text>(link, Style(), u"aa bb");
  Layout(block, 50);
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  // The first piece: "aa" with the 20 px start edge on its right, against the right edge.
  EXPECT_EQ(lines[0].text_boxes[0].rect, SubpixelRect::FromInt(10, 0, 20, 10));
  ASSERT_NE(FragmentOf(lines[0], link), nullptr);
  EXPECT_EQ(FragmentOf(lines[0], link)->rect, SubpixelRect::FromInt(10, 0, 40, 10));
  // The last: "bb" with the 7 px end edge on its left.
  EXPECT_EQ(lines[1].text_boxes[0].rect, SubpixelRect::FromInt(30, 10, 20, 10));
  ASSERT_NE(FragmentOf(lines[1], link), nullptr);
  EXPECT_EQ(FragmentOf(lines[1], link)->rect, SubpixelRect::FromInt(23, 10, 27, 10));
  EXPECT_TRUE(FragmentOf(lines[1], link)->last);
}

// A box whose start or end margin, border or padding is not zero makes its line even where the
// line holds nothing else: alone in its block, or after the last forced break.
TEST_F(InlineBoxEdgesTest, BoxesWithEdgesMakeTheirLineWithoutText) {
  struct Case {
    const char* name;
    Edges edges;
    // Text before the box, in a style that keeps newlines (empty: none).
    const char16_t* before;
    size_t lines;
    // The box's piece on the last line, and that line's width.
    SubpixelRect piece;
    int32_t line_width;
  };
  const Edges padded = {
      .border_left = 1, .border_right = 1, .padding_left = 10, .padding_right = 10};
  const Case cases[] = {
      {"padding and borders", padded, u"", 1, SubpixelRect::FromInt(0, 0, 22, 10), 22},
      {"a margin alone", {.margin_left = 5}, u"", 1, SubpixelRect::FromInt(5, 0, 0, 10), 5},
      {"a negative margin", {.margin_right = -5}, u"", 1, SubpixelRect::FromInt(0, 0, 0, 10), 0},
      {"padding above and below only", {.padding_top = 3, .padding_bottom = 3}, u"", 0, {}, 0},
      {"no edges", {}, u"", 0, {}, 0},
      {"after a forced break", padded, u"a\n", 2, SubpixelRect::FromInt(0, 10, 22, 10), 22},
      {"no edges after a forced break", {}, u"a\n", 1, SubpixelRect::FromInt(10, 0, 0, 10), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    if (*c.before != 0) Add<Text>(block, Style(10, WhiteSpace::kPre), c.before);
    InlineBox* box = Add<InlineBox>(block, EdgedStyle(c.edges));
    const InlineLayoutResult result = Layout(block, 100);
    EXPECT_EQ(result.line_count, static_cast<int32_t>(c.lines));
    EXPECT_EQ(result.height, SubpixelFromInt(10 * static_cast<int32_t>(c.lines)));
    const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(lines.back().rect.width(), SubpixelFromInt(c.line_width));
    const InlineBoxFragment* fragment = FragmentOf(lines.back(), box);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->rect, c.piece);
    EXPECT_TRUE(fragment->first);
    EXPECT_TRUE(fragment->last);
  }
}

TEST_F(InlineBoxEdgesTest, IntrinsicWidthsOfBoxesWithoutTextAreTheirEdges) {
  Block* block = MakeBlock();
  Add<InlineBox>(block, EdgedStyle({.margin_left = 2, .padding_left = 10, .padding_right = 8}));
  const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*block, nullptr);
  EXPECT_EQ(widths.min, SubpixelFromInt(20));
  EXPECT_EQ(widths.max, SubpixelFromInt(20));
}

// An inline box's piece is as tall as its own font's ascent and descent, grown by its top and
// bottom padding, whatever size the text inside it is; the line grows to hold the box.
TEST_F(InlineBoxEdgesTest, ABoxIsAsTallAsItsOwnFontWhateverTheTextInsideIt) {
  Block* block = MakeBlock();
  ComputedStyle* big = Style(40);
  big->MutableBox()->paddings[kTopSide] = Length::Fixed(2);
  big->MutableBox()->paddings[kBottomSide] = Length::Fixed(3);
  InlineBox* outer = Add<InlineBox>(block, big);
  InlineBox* inner = Add<InlineBox>(outer, Style(10));
  Text* text = Add<Text>(inner, Style(10), u"x");
  const InlineLayoutResult result = Layout(block, 100);
  // The 40 px font reaches 32 px above the baseline and 8 px below it.
  EXPECT_EQ(result.height, SubpixelFromInt(40));
  const RootLineBox& line = block->line_boxes()->lines()[0];
  EXPECT_EQ(line.baseline, SubpixelFromInt(32));
  EXPECT_EQ(BoxOf(line, text)->rect, SubpixelRect::FromInt(0, 24, 10, 10));
  ASSERT_NE(FragmentOf(line, outer), nullptr);
  EXPECT_EQ(FragmentOf(line, outer)->rect, SubpixelRect::FromInt(0, -2, 10, 45));
  ASSERT_NE(FragmentOf(line, inner), nullptr);
  EXPECT_EQ(FragmentOf(line, inner)->rect, SubpixelRect::FromInt(0, 24, 10, 10));
}

// Spaces at the end of a line take no room there, but the end edge of a box that ends after them
// does: breaking counts it, so the line does not overflow, and so do the intrinsic widths.
TEST_F(InlineBoxEdgesTest, AnEndEdgeAfterSpacesThatHangCountsWhereTheLineBreaks) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"x ");
  InlineBox* box = Add<InlineBox>(block, EdgedStyle({.padding_right = 20}));
  Add<Text>(box, Style(), u"aa ");
  Add<Text>(block, Style(), u"bb");
  Layout(block, 45);
  // "x aa" with the box's end padding would be 60 px wide.
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"x", u"aa", u"bb"}));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  for (const RootLineBox& line : lines) EXPECT_LE(line.rect.width(), SubpixelFromInt(45));
  ASSERT_EQ(lines.size(), 3u);
  const InlineBoxFragment* fragment = FragmentOf(lines[1], box);
  ASSERT_NE(fragment, nullptr);
  // Its end padding follows "aa" directly.
  EXPECT_EQ(fragment->rect, SubpixelRect::FromInt(0, 10, 40, 10));
  EXPECT_TRUE(fragment->last);
  EXPECT_EQ(FragmentOf(lines[2], box), nullptr);

  Block* measured = MakeBlock();
  InlineBox* padded = Add<InlineBox>(measured, EdgedStyle({.padding_right = 20}));
  Add<Text>(padded, Style(), u"aa ");
  Add<Text>(measured, Style(), u"bb");
  const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*measured, nullptr);
  EXPECT_EQ(widths.min, SubpixelFromInt(40));
  EXPECT_EQ(widths.max, SubpixelFromInt(70));
}

// "ab " <a>{cd}</a> " " {ef}, where {} is shown right to left: the space between the two
// right-to-left stretches goes with them, and the line reads "ab fe dc". The box's text is in
// two places with "fe " between; it gets a part for each, its left edge on the left-most and its
// right edge on the right-most.
TEST_F(InlineBoxEdgesTest, ABoxThatBidiReorderingSplitsHasAPartForEachStretch) {
  struct Case {
    const char* name;
    bool rtl;  // the box's direction: its start edge is on the right
  };
  for (const Case& c : {Case{"left to right", false}, Case{"right to left", true}}) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    auto reversed = [&] {
      ComputedStyle* style = Style();
      style->SetBits(2, 3, 3, 2);  // unicode-bidi: bidi-override
      style->SetRightToLeft(true);
      return style;
    };
    InlineBox* box =
        Add<InlineBox>(block, EdgedStyle({.padding_left = 3, .padding_right = 5}, c.rtl));
    Text* ab = Add<Text>(box, Style(), u"ab ");
    InlineBox* inner = Add<InlineBox>(box, reversed());
    Text* cd = Add<Text>(inner, Style(), u"cd");
    Add<Text>(block, Style(), u" ");
    InlineBox* other = Add<InlineBox>(block, reversed());
    Text* ef = Add<Text>(other, Style(), u"ef");
    Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    // 3 + "ab " 30 + "fe" 20 + " " 10 + "dc" 20 + 5.
    EXPECT_EQ(line.rect.width(), SubpixelFromInt(88));
    EXPECT_EQ(BoxOf(line, ab)->rect.x(), SubpixelFromInt(3));
    EXPECT_EQ(BoxOf(line, ef)->rect.x(), SubpixelFromInt(33));
    EXPECT_EQ(BoxOf(line, cd)->rect.x(), SubpixelFromInt(63));
    std::vector<const InlineBoxFragment*> parts;
    for (const InlineBoxFragment& fragment : line.inline_boxes) {
      if (fragment.node == box) parts.push_back(&fragment);
    }
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->rect, SubpixelRect::FromInt(0, 0, 33, 10));
    EXPECT_EQ(parts[1]->rect, SubpixelRect::FromInt(63, 0, 25, 10));
    // The start edge is the left one from left to right, the right one from right to left.
    EXPECT_EQ(parts[0]->first, !c.rtl);
    EXPECT_EQ(parts[0]->last, c.rtl);
    EXPECT_EQ(parts[1]->first, c.rtl);
    EXPECT_EQ(parts[1]->last, !c.rtl);
    EXPECT_EQ(parts[0]->depth, 1);
    EXPECT_EQ(parts[1]->depth, 1);
    // The boxes inside and beside it have their own parts.
    ASSERT_NE(FragmentOf(line, inner), nullptr);
    EXPECT_EQ(FragmentOf(line, inner)->rect, SubpixelRect::FromInt(63, 0, 20, 10));
    EXPECT_EQ(FragmentOf(line, inner)->depth, 2);
    ASSERT_NE(FragmentOf(line, other), nullptr);
    EXPECT_EQ(FragmentOf(line, other)->rect, SubpixelRect::FromInt(33, 0, 20, 10));
    // The painter and the hit test read both parts.
    int32_t areas = 0;
    for (const InlineBoxArea& area : InlineBoxAreasOf(*block)) areas += area.box == box;
    EXPECT_EQ(areas, 2);
  }
}

TEST_F(InlineBoxEdgesTest, IntrinsicWidthsCountTheEdges) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"x ");
  InlineBox* box = Add<InlineBox>(block, EdgedStyle({.padding_left = 20, .padding_right = 15}));
  Add<Text>(box, Style(), u"aa bbb");
  const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*block, nullptr);
  // The widest piece is "bbb" with the end edge; the whole line "x " + 20 + "aa bbb" + 15.
  EXPECT_EQ(widths.min, SubpixelFromInt(45));
  EXPECT_EQ(widths.max, SubpixelFromInt(115));
}

TEST_F(InlineBoxEdgesTest, CharacterRectanglesFollowTheTextPastTheEdges) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"ab ");
  InlineBox* link = Add<InlineBox>(block, EdgedStyle({.padding_left = 20}));
  Text* link_text = Add<Text>(link, Style(), u"link");
  Layout(block, 1000);
  std::vector<SubpixelRect> rects;
  TextLayoutNodeRectsForRange(*link_text, 1, 3, &rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], SubpixelRect::FromInt(60, 0, 20, 10));
}

// A point over any part of a character made of several code units maps to a boundary around the
// whole character, never between its units, whichever side of the box the point lies.
TEST_F(InlineBoxEdgesTest, OffsetsForPointsKeepCharactersWhole) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int32_t> boundaries;  // every character boundary of `text`
  };
  const Case cases[] = {
      {"surrogate pair", u"a\U0001F600b", {0, 1, 3, 4}},
      {"flag", u"a\U0001F1EF\U0001F1F5b", {0, 1, 5, 6}},
      {"combining mark", u"ae\u0301b", {0, 1, 3, 4}},
      {"plain", u"abc", {0, 1, 2, 3}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Block* block = MakeBlock();
    Text* text = Add<Text>(block, Style(), test.text);
    Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_NE(BoxOf(line, text), nullptr);
    std::vector<int32_t> reached;
    const int32_t left = line.rect.x().Raw() / 64 - 5;
    const int32_t right = line.rect.MaxX().Raw() / 64 + 5;
    for (int32_t x = left; x <= right; ++x) {
      // The text may be shown by several boxes (one per font run): the one nearest x answers.
      const TextBox* box = NearestLeafAtLineLeft(line, SubpixelFromInt(x));
      ASSERT_NE(box, nullptr);
      const int32_t offset = TextBoxOffsetForX(*box, SubpixelFromInt(x));
      EXPECT_NE(std::find(test.boundaries.begin(), test.boundaries.end(), offset),
                test.boundaries.end())
          << "x " << x << " gives " << offset;
      if (reached.empty() || reached.back() != offset) reached.push_back(offset);
    }
    EXPECT_EQ(reached, test.boundaries);
  }
}

}  // namespace
}  // namespace runtime_base
