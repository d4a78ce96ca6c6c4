#include "runtime_base/layout/inline_children_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/layout/test/inline_layout_fixture.h"
#include "runtime_base/layout/text_style.h"

namespace runtime_base {
namespace {

using namespace inline_layout_testing;  // NOLINT: the fixture's small node classes
using InlineChildrenLayoutTest = InlineLayoutFixture;

TEST_F(InlineChildrenLayoutTest, WordsWrapIntoLinesThatStackAndSetTheHeight) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"aa bb");
  const InlineLayoutResult result = Layout(block, 40);
  EXPECT_EQ(result.line_count, 2);
  EXPECT_EQ(result.height, SubpixelFromInt(20));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb"}));
  // The space at the wrap hangs: the first line is as wide as "aa".
  EXPECT_EQ(lines[0].rect, SubpixelRect::FromInt(0, 0, 20, 10));
  EXPECT_EQ(lines[1].rect, SubpixelRect::FromInt(0, 10, 20, 10));
  // Test font at 10 px: ascent 8, descent 2, no leading.
  EXPECT_EQ(lines[1].baseline, SubpixelFromInt(18));
  EXPECT_EQ(lines[1].text_boxes[0].rect, SubpixelRect::FromInt(0, 10, 20, 10));
  EXPECT_EQ(lines[1].text_boxes[0].glyphs.size(), 2u);
  EXPECT_EQ(lines[0].selection_bottom(), lines[1].selection_top());
}

TEST_F(InlineChildrenLayoutTest, BreaksFollowWhiteSpaceAndWidth) {
  struct Case {
    const char* name;
    std::u16string text;
    WhiteSpace white_space;
    int32_t width;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"collapsed white space reads as one space", u"a  \n b", WhiteSpace::kNormal, 100, {u"a b"}},
      {"a line that fits exactly keeps its words", u"aa bb", WhiteSpace::kNormal, 50, {u"aa bb"}},
      {"trailing spaces never push a word off", u"aa bb   ", WhiteSpace::kNormal, 50, {u"aa bb"}},
      {"leading spaces of the block vanish", u"   aa", WhiteSpace::kNormal, 20, {u"aa"}},
      {"an over-long word sits alone",
       u"a bbbbbb c",
       WhiteSpace::kNormal,
       30,
       {u"a", u"bbbbbb", u"c"}},
      {"pre breaks only at newlines", u"aa bb cc\ndd", WhiteSpace::kPre, 20, {u"aa bb cc", u"dd"}},
      {"pre keeps empty lines", u"a\n\nb", WhiteSpace::kPre, 100, {u"a", u"", u"b"}},
      {"nowrap never wraps", u"aa bb cc", WhiteSpace::kNoWrap, 20, {u"aa bb cc"}},
      {"pre-wrap wraps and keeps newlines",
       u"aa bb\ncc",
       WhiteSpace::kPreWrap,
       30,
       {u"aa", u"bb", u"cc"}},
      {"pre-line keeps newlines, collapses spaces",
       u"a   b \n  c",
       WhiteSpace::kPreLine,
       100,
       {u"a b", u"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    Add<Text>(block, Style(10, c.white_space), c.text);
    const InlineLayoutResult result = Layout(block, c.width);
    EXPECT_EQ(LineTexts(block), c.lines);
    EXPECT_EQ(result.height, SubpixelFromInt(10 * static_cast<int32_t>(c.lines.size())));
  }
}

TEST_F(InlineChildrenLayoutTest, IntrinsicWidthsAreTheWidestWordAndTheWidestForcedLine) {
  struct Case {
    const char* name;
    std::u16string text;
    WhiteSpace white_space;
    int32_t min, max;
  };
  const Case cases[] = {
      {"words", u"aa bbb c", WhiteSpace::kNormal, 30, 80},
      {"spaces at the ends count nowhere", u"  aa  ", WhiteSpace::kNormal, 20, 20},
      {"nowrap is one piece", u"aa bbb", WhiteSpace::kNoWrap, 60, 60},
      {"forced breaks end the widest line", u"aaaa\nb c", WhiteSpace::kPreLine, 40, 40},
      {"nothing", u"", WhiteSpace::kNormal, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    Add<Text>(block, Style(10, c.white_space), c.text);
    const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*block, nullptr);
    EXPECT_EQ(widths.min, SubpixelFromInt(c.min));
    EXPECT_EQ(widths.max, SubpixelFromInt(c.max));
    // Measuring leaves no lines behind.
    EXPECT_TRUE(block->line_boxes()->lines().empty());
  }
}

// Floats beside the first two lines: 10 px taken at the start of the first, 30 px at the end of
// the second.
class SteppedOffsets final : public LineOffsets {
 public:
  Room RoomAt(SubpixelLength top, SubpixelLength) const override {
    if (top < SubpixelFromInt(10)) return {SubpixelFromInt(10), SubpixelFromInt(40)};
    if (top < SubpixelFromInt(20)) return {SubpixelLength(), SubpixelFromInt(20)};
    return {SubpixelLength(), SubpixelFromInt(50)};
  }
};

TEST_F(InlineChildrenLayoutTest, LinesBesideFloatsStartAndEndWhereTheFloatsLeaveRoom) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"aa bb cc dd ee");
  SteppedOffsets offsets;
  InlineLayoutInput input;
  input.line_width_available = SubpixelFromInt(50);
  input.line_offsets = &offsets;
  InlineChildrenLayout(*block, input);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb", u"cc dd", u"ee"}));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rect.x(), SubpixelFromInt(10));
  EXPECT_EQ(lines[1].rect.x(), SubpixelLength());
}

// A float (width in `width`) or an out-of-flow box among the text.
class OutOfFlowBox : public LayoutNodeBase {
 public:
  OutOfFlowBox(bool floating, int32_t width) : LayoutNodeBase(nullptr), width(width) {
    SetFlagA(kIsBox);
    if (floating) {
      SetFlagA(kFloating);
    } else {
      SetPositioning(kOutOfFlowPositioning);
    }
  }
  const int32_t width;
};

// Left floats 10px tall, each placed at the left edge of the room at its top; what is placed
// is written down as "F<x>,<y>" and "A<x>,<y>".
class RecordedFloats final : public LineOffsets, public InlineOutOfFlowLayout {
 public:
  Room RoomAt(SubpixelLength top, SubpixelLength height) const override {
    SubpixelLength start;
    for (const auto& [x, y, width] : floats_) {
      if (y < top + height && top < y + SubpixelFromInt(10)) start = std::max(start, x + width);
    }
    return {start, std::max(SubpixelLength(), SubpixelFromInt(50) - start)};
  }
  SubpixelLength NextWiderRoomBelow(SubpixelLength top) const override {
    for (const auto& [x, y, width] : floats_) {
      if (y + SubpixelFromInt(10) > top) return y + SubpixelFromInt(10);
    }
    return top;
  }
  SubpixelLength LayOutFloat(LayoutNodeBase& box) override {
    return SubpixelFromInt(static_cast<OutOfFlowBox&>(box).width);
  }
  void PlaceFloat(LayoutNodeBase& box, SubpixelLength top) override {
    const SubpixelLength x = RoomAt(top, SubpixelFromInt(10)).start;
    floats_.push_back({x, top, LayOutFloat(box)});
    Write('F', {x, top});
  }
  void SetStaticPosition(LayoutNodeBase&, SubpixelPair position) override { Write('A', position); }
  std::string placed;

 private:
  void Write(char kind, SubpixelPair at) {
    if (!placed.empty()) placed += ' ';
    placed += kind + std::to_string(at.first.Round()) + "," + std::to_string(at.second.Round());
  }
  std::vector<std::tuple<SubpixelLength, SubpixelLength, SubpixelLength>> floats_;
};

TEST_F(InlineChildrenLayoutTest, FloatsAndOutOfFlowBoxesArePlacedWhereTheLinesMeetThem) {
  // Lines 50px wide. In the pieces, "F<n>" is a float n px wide and "A" an out-of-flow box.
  struct Case {
    std::vector<const char16_t*> pieces;
    const char* placed;
    std::vector<std::u16string> lines;
  } cases[] = {
      // Beside "aa" at the top of its line, which then starts after the float; "bb" no
      // longer fits there.
      {{u"aa ", u"F20", u"bb cc"}, "F0,0", {u"aa", u"bb cc"}},
      // Too wide beside "aa bb": below the line, where the next line starts after it.
      {{u"aa bb ", u"F30", u"cc dd"}, "F0,10", {u"aa bb", u"cc", u"dd"}},
      // Inside a word it needs room beside the whole word.
      {{u"a bb", u"F20", u"b"}, "F0,10", {u"a bbb"}},
      // An empty line takes any float; one after the last word still needs room beside it.
      {{u"F20", u"aa", u"F10"}, "F0,0 F20,0", {u"aa"}},
      {{u"F20", u"aa", u"F20"}, "F0,0 F0,10", {u"aa"}},
      // Out-of-flow boxes: where they are met, the one at a wrapping break opportunity with
      // the word after it; none of the line's room is taken.
      {{u"aa", u"A", u"a ", u"A", u"bbbbbb"}, "A20,0 A0,10", {u"aaa", u"bbbbbb"}},
      // With no text, at the content's start.
      {{u"A", u"F10"}, "A0,0 F0,0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed);
    Block* block = MakeBlock();
    for (const char16_t* piece : c.pieces) {
      const std::u16string text(piece);
      if (text == u"A" || text[0] == u'F') {
        const bool floating = text[0] == u'F';
        Add<OutOfFlowBox>(block, Style(), floating,
                          floating ? std::stoi(std::string(text.begin() + 1, text.end())) : 0);
      } else {
        Add<Text>(block, Style(), text);
      }
    }
    RecordedFloats floats;
    InlineLayoutInput input;
    input.line_width_available = SubpixelFromInt(50);
    input.line_offsets = &floats;
    input.out_of_flow = &floats;
    InlineChildrenLayout(*block, input);
    EXPECT_EQ(floats.placed, c.placed);
    EXPECT_EQ(LineTexts(block), c.lines);
  }
  // Without anyone to place them they are passed over.
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"aa");
  Add<OutOfFlowBox>(block, Style(), true, 20);
  Add<Text>(block, Style(), u"bb");
  Layout(block, 50);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aabb"}));
}

// Nodes whose first-line style differs from their own: the style given, kept with one reference.
template <typename Base>
class WithFirstLineStyle : public Base {
 public:
  template <typename... Args>
  explicit WithFirstLineStyle(ComputedStyle* first_line, Args&&... args)
      : Base(std::forward<Args>(args)...), first_line_(first_line) {}
  ~WithFirstLineStyle() override { ComputedStyle::Release(first_line_); }
  ComputedStyle* FirstLineStyle() const override { return first_line_; }

 private:
  ComputedStyle* first_line_;
};

// Counts how often each float is laid out.
class CountedFloats final : public InlineOutOfFlowLayout {
 public:
  SubpixelLength LayOutFloat(LayoutNodeBase&) override {
    ++layouts;
    return SubpixelFromInt(10);
  }
  void PlaceFloat(LayoutNodeBase&, SubpixelLength top) override { tops.push_back(top.Round()); }
  void SetStaticPosition(LayoutNodeBase&, SubpixelPair) override {}
  int32_t layouts = 0;
  std::vector<int32_t> tops;
};

TEST_F(InlineChildrenLayoutTest, TheFirstLineTakesFirstLineStylesAndTheRestTheirOwn) {
  // The first line at 20 px: "aa" fills 40 of 50 px; "bb cc" follows at 10 px.
  Block* block = Add<WithFirstLineStyle<Block>>(nullptr, Style(), Style(20));
  Add<WithFirstLineStyle<Text>>(block, Style(), Style(20), u"aa bb");
  Add<OutOfFlowBox>(block, Style(), true, 10);
  Add<WithFirstLineStyle<Text>>(block, Style(), Style(20), u" cc");
  CountedFloats floats;
  InlineLayoutInput input;
  input.line_width_available = SubpixelFromInt(50);
  input.out_of_flow = &floats;
  input.first_line_style = true;
  const InlineLayoutResult result = InlineChildrenLayout(*block, input);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb cc"}));
  EXPECT_EQ(result.line_count, 2);
  EXPECT_EQ(result.height, SubpixelFromInt(30));
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].first_line_style);
  EXPECT_FALSE(lines[1].first_line_style);
  EXPECT_EQ(lines[0].rect, SubpixelRect::FromInt(0, 0, 40, 20));
  EXPECT_EQ(lines[1].rect, SubpixelRect::FromInt(0, 20, 50, 10));
  // The float, met on the second line, is laid out once for both passes and placed there.
  EXPECT_EQ(floats.layouts, 1);
  EXPECT_EQ(floats.tops, (std::vector<int32_t>{20}));
  // Without the request every line takes the nodes' own styles.
  input.first_line_style = false;
  CountedFloats own;
  input.out_of_flow = &own;
  InlineChildrenLayout(*block, input);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa bb", u"cc"}));

  // Measuring: the text up to the first forced break counts at the first line's size.
  Block* measured = Add<WithFirstLineStyle<Block>>(nullptr, Style(), Style(20));
  Add<WithFirstLineStyle<Text>>(measured, Style(10, WhiteSpace::kPreLine),
                                Style(20, WhiteSpace::kPreLine), u"aa b\nccccc d");
  const InlineIntrinsicWidths widths = InlineContentIntrinsicWidths(*measured, nullptr, true);
  EXPECT_EQ(widths.min, SubpixelFromInt(50));
  EXPECT_EQ(widths.max, SubpixelFromInt(80));
  const InlineIntrinsicWidths plain = InlineContentIntrinsicWidths(*measured, nullptr);
  EXPECT_EQ(plain.min, SubpixelFromInt(50));
  EXPECT_EQ(plain.max, SubpixelFromInt(70));
}

TEST_F(InlineChildrenLayoutTest, TextInsideInlineBoxesFlowsWithItsNeighbours) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"aa ");
  InlineBox* span = Add<InlineBox>(block, Style());
  Add<Text>(span, Style(20), u" bb");  // its leading space collapses into the one before
  Add<Text>(block, Style(), u" c");
  Layout(block, 1000);
  ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
  const RootLineBox& line = block->line_boxes()->lines()[0];
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa bb c"}));
  ASSERT_EQ(line.text_boxes.size(), 3u);
  // 30 + 40 + 20 px; the 20 px text (ascent 16) sets the baseline and the line's height.
  EXPECT_EQ(line.rect, SubpixelRect::FromInt(0, 0, 90, 20));
  EXPECT_EQ(line.baseline, SubpixelFromInt(16));
  EXPECT_EQ(line.text_boxes[1].rect, SubpixelRect::FromInt(30, 0, 40, 20));
  EXPECT_EQ(line.text_boxes[2].rect, SubpixelRect::FromInt(70, 8, 20, 10));
}

TEST_F(InlineChildrenLayoutTest, LineHeightAddsHalfTheLeadingAboveTheAscent) {
  Block* block = MakeBlock();
  ComputedStyle* style = Style();
  style->MutableFont()->line_height = Length::Fixed(15);
  block->SetStyleReference(style);
  Add<Text>(block, style, u"a");
  InlineLayoutInput input;
  input.line_width_available = SubpixelFromInt(100);
  input.content_top = SubpixelFromInt(5);
  input.content_start = SubpixelFromInt(3);
  const InlineLayoutResult result = InlineChildrenLayout(*block, input);
  EXPECT_EQ(result.height, SubpixelFromInt(15));
  const RootLineBox& line = block->line_boxes()->lines()[0];
  // top 5 + half-leading 2.5 + ascent 8.
  EXPECT_EQ(line.baseline, SubpixelLength::FromFloat(15.5f));
  EXPECT_EQ(line.rect, SubpixelRect::FromInt(3, 5, 10, 15));
}

TEST_F(InlineChildrenLayoutTest, TextAlignMovesEachLineWithinTheBlock) {
  struct Case {
    uint32_t align;  // as styles store text-align
    bool rtl;
    int32_t width;
    int32_t x;
  };
  const Case cases[] = {
      {7, false, 100, 0},   // start
      {7, true, 100, 70},   // start, right to left
      {0, true, 100, 0},    // left
      {1, false, 100, 70},  // right
      {2, false, 100, 35},  // center
      {6, false, 101, 35},  // the older center: half of 71 px, in 1/64 px
      {8, false, 100, 70},  // end
      {8, true, 100, 0},    // end, right to left
      {3, false, 100, 0},   // justify: not stretched, at the start
      {1, false, 20, 0},    // too wide: left-to-right overflows to the right
      {7, true, 20, -10},   // too wide, right to left: overflows to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.align << " rtl " << c.rtl);
    Block* block = MakeBlock();
    ComputedStyle* style = Style();
    style->SetBits(1, 17, 4, c.align);
    style->SetRightToLeft(c.rtl);
    block->SetStyleReference(style);
    ComputedStyle::Release(style);
    Add<Text>(block, Style(), u"abc");
    Layout(block, c.width);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    const SubpixelLength x = c.align == 6 ? SubpixelLength::FromRaw(71 * 32) : SubpixelFromInt(c.x);
    EXPECT_EQ(line.rect.x(), x);
    EXPECT_EQ(line.text_boxes[0].rect.x(), x);
  }
}

TEST_F(InlineChildrenLayoutTest, TheFirstLineIsIndented) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Block* block = MakeBlock();
    ComputedStyle* style = Style();
    style->SetBits(1, 17, 4, 7);  // text-align: start
    style->SetRightToLeft(rtl);
    block->SetStyleReference(style);
    ComputedStyle::Release(style);
    Add<Text>(block, Style(), u"aa bb cc");
    InlineLayoutInput input;
    input.line_width_available = SubpixelFromInt(50);
    input.content_start = SubpixelFromInt(4);
    input.first_line_indent = SubpixelFromInt(20);
    InlineChildrenLayout(*block, input);
    // "aa bb" (50 px) no longer fits in the first line's 30 px.
    EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"aa", u"bb cc"}));
    const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect.x(), SubpixelFromInt(rtl ? 4 + 10 : 4 + 20));
    EXPECT_EQ(lines[1].rect.x(), SubpixelFromInt(4));
  }
}

TEST_F(InlineChildrenLayoutTest, TextNoWiderThanItsLineBreaksOnlyWhereTheFittingWould) {
  // Texts whose whole width fits the line: a forced break still ends a line, a prefix wider
  // than the line (a negative word-spacing takes room back after it) still wraps, and the
  // line's width and text count trailing spaces only where they do not hang.
  struct Case {
    const char* name;
    std::u16string text;
    WhiteSpace white_space;
    float word_spacing;
    int32_t width;
    std::vector<std::u16string> lines;
    int32_t first_line_width;
  };
  const Case cases[] = {
      {"one line", u"aa bb", WhiteSpace::kNormal, 0, 60, {u"aa bb"}, 50},
      {"a line separator", u"aa\u2028bb", WhiteSpace::kNormal, 0, 100, {u"aa\u2028", u"bb"}, 20},
      // Each space is 10 - 25 px: "a bbb" is 25 px wide, the whole text 20.
      {"a wider prefix", u"a bbb c", WhiteSpace::kNormal, -25, 20, {u"a", u"bbb", u"c"}, 10},
      {"kept spaces that do not hang", u"aa  ", WhiteSpace::kPre, 0, 40, {u"aa  "}, 40},
      {"kept spaces that hang", u"aa  ", WhiteSpace::kPreWrap, 0, 40, {u"aa"}, 20},
      {"a tab that hangs", u"aa\t", WhiteSpace::kPreWrap, 0, 100, {u"aa"}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    ComputedStyle* style = Style(10, c.white_space);
    style->MutableFont()->font.word_spacing = c.word_spacing;
    Add<Text>(block, style, c.text);
    Layout(block, c.width);
    EXPECT_EQ(LineTexts(block), c.lines);
    ASSERT_FALSE(block->line_boxes()->lines().empty());
    EXPECT_EQ(block->line_boxes()->lines()[0].rect.width(), SubpixelFromInt(c.first_line_width));
  }
}

TEST_F(InlineChildrenLayoutTest, EmptyContentMakesNoLines) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), u"  \n ");
  Add<InlineBox>(block, Style());
  const InlineLayoutResult result = Layout(block, 100);
  EXPECT_EQ(result.line_count, 0);
  EXPECT_EQ(result.height, SubpixelLength());
  EXPECT_TRUE(block->line_boxes()->empty());
}

TEST_F(InlineChildrenLayoutTest, AVeryLongWordKeepsItsTextInBoxesOfAtMost65535) {
  Block* block = MakeBlock();
  Add<Text>(block, Style(), std::u16string(150000, u'a'));
  Layout(block, 100);
  ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
  const RootLineBox& line = block->line_boxes()->lines()[0];
  std::vector<int32_t> lengths;
  for (const TextBox& box : line.text_boxes) lengths.push_back(box.length);
  EXPECT_EQ(lengths, (std::vector<int32_t>{65535, 65535, 18930}));
  EXPECT_EQ(line.text_boxes[2].start, 131070);
  EXPECT_EQ(line.text_boxes[2].rect.x(), SubpixelFromInt(1310700));
  EXPECT_EQ(line.rect.width(), SubpixelFromInt(1500000));
}

TEST_F(InlineChildrenLayoutTest, WidthsPastTheLargestLengthSaturate) {
  // 4,000 characters of 10,000 px: 40,000,000 px, past 2^25 px.
  Block* block = MakeBlock(10000);
  Add<Text>(block, Style(10000), std::u16string(4000, u'a'));
  const InlineLayoutResult result = Layout(block, 800);
  ASSERT_EQ(result.line_count, 1);
  EXPECT_EQ(result.height, SubpixelFromInt(10000));
  const RootLineBox& line = block->line_boxes()->lines()[0];
  EXPECT_EQ(line.rect.width(), SubpixelLength::Max());
  EXPECT_EQ(line.text_boxes[0].rect.width(), SubpixelLength::Max());
}

TEST_F(InlineChildrenLayoutTest, RightToLeftTextGetsItsOwnBoxesInVisualOrder) {
  // The test font has no Hebrew letters: a fallback face draws and measures them, so boxes of
  // Hebrew text are placed by their own widths.
  {
    // Within one text node: left-to-right, right-to-left, left-to-right.
    Block* block = MakeBlock();
    Add<Text>(block, Style(), u"ab \u05d0\u05d1 \u05d2 cd");
    Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_EQ(line.text_boxes.size(), 3u);
    EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"ab \u05d0\u05d1 \u05d2 cd"}));
    EXPECT_EQ(line.text_boxes[0].bidi_level, 0);
    EXPECT_EQ(line.text_boxes[1].bidi_level, 1);
    EXPECT_EQ(line.text_boxes[1].length, 4);
    EXPECT_EQ(line.text_boxes[1].rect.x(), SubpixelFromInt(30));
    EXPECT_EQ(line.text_boxes[2].rect.x(), line.text_boxes[1].rect.MaxX());
  }
  {
    // Two right-to-left texts in a row: the second one's box stands to the left.
    Block* block = MakeBlock();
    Text* first = Add<Text>(block, Style(), u"\u05d0\u05d1 ");
    Text* second = Add<Text>(block, Style(), u"\u05d2\u05d3");
    Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_EQ(line.text_boxes.size(), 2u);
    EXPECT_EQ(line.text_boxes[0].node, second);
    EXPECT_EQ(line.text_boxes[0].rect.x(), SubpixelLength());
    EXPECT_EQ(line.text_boxes[1].node, first);
    EXPECT_EQ(line.text_boxes[1].rect.x(), line.text_boxes[0].rect.MaxX());
  }
  {
    // An inline box overriding to right-to-left reverses even Latin letters.
    Block* block = MakeBlock();
    InlineBox* span = Add<InlineBox>(block, [this] {
      ComputedStyle* style = Style();
      style->SetBits(2, 3, 3, 2);  // unicode-bidi: bidi-override
      style->SetRightToLeft(true);
      return style;
    }());
    Add<Text>(span, Style(), u"abc");
    Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_EQ(line.text_boxes.size(), 1u);
    EXPECT_EQ(line.text_boxes[0].bidi_level, 1);
  }
}

TEST_F(InlineChildrenLayoutTest, TextBelowHebrewTakesItsLevelsFromTheParagraph) {
  struct Case {
    const char* name;
    bool right_to_left_block;
    std::u16string text;
    std::vector<int> levels;  // of the line's text boxes, in visual order
  };
  const Case cases[] = {
      {"letters, numbers and neutrals stay left to right", false, u"ab 12, (c)! ֏", {0}},
      {"in a right-to-left block letters rise to level 2", true, u"ab", {2}},
      {"the first character from U+0590 on is right to left", false, u"ab ־", {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    if (c.right_to_left_block) {
      ComputedStyle* block_style = Style();
      block_style->SetRightToLeft(true);
      block->SetStyleReference(block_style);
      ComputedStyle::Release(block_style);
    }
    Add<Text>(block, Style(), c.text);
    Layout(block, 1000);
    ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
    std::vector<int> levels;
    for (const TextBox& box : block->line_boxes()->lines()[0].text_boxes) {
      levels.push_back(box.bidi_level);
    }
    EXPECT_EQ(levels, c.levels);
  }
}

TEST_F(InlineChildrenLayoutTest, ARealFaceMeasuresALigatureAsItsGlyphs) {
  SetGenericFontFamily(kGenericFamilyNoneKind, "DejaVu Sans");
  Block* block = MakeBlock(16);
  Add<Text>(block, Style(16), u"office");
  Layout(block, 1000);
  ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
  const RootLineBox& line = block->line_boxes()->lines()[0];
  ASSERT_EQ(line.text_boxes.size(), 1u);
  const std::vector<ShapedGlyph>& glyphs = line.text_boxes[0].glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  int32_t sum = 0;
  for (const ShapedGlyph& glyph : glyphs) sum += glyph.x_advance;
  EXPECT_EQ(line.rect.width().Raw(), sum);
}

TEST_F(InlineChildrenLayoutTest, TransformsSpacingAndSmallCapsShapeTheText) {
  // The test font's glyphs are 10 px squares at 10 px; small capitals take 70% of the size.
  struct Case {
    const char* what;
    std::u16string text;
    uint32_t transform;  // capitalize, uppercase, lowercase, none
    float letter_spacing;
    float word_spacing;
    bool small_caps;
    std::u16string shows;  // the glyphs are those of this text without any of it
    int32_t width;
  };
  const Case cases[] = {
      {"none", u"ab cd", 3, 0, 0, false, u"ab cd", 50},
      {"uppercase", u"ab cd", 1, 0, 0, false, u"AB CD", 50},
      {"lowercase", u"AB Cd", 2, 0, 0, false, u"ab cd", 50},
      {"capitalize", u"ab cd", 0, 0, 0, false, u"Ab Cd", 50},
      {"letter-spacing after every character", u"ab cd", 3, 2, 0, false, u"ab cd", 50 + 5 * 2},
      {"word-spacing after each space", u"ab cd", 3, 0, 5, false, u"ab cd", 55},
      {"negative letter-spacing", u"abc", 3, -1, 0, false, u"abc", 27},
      {"small capitals", u"aB", 3, 0, 0, true, u"AB", 7 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto style_for = [&](bool plain) {
      ComputedStyle* style = Style();
      style->SetBits(2, 21, 2, plain ? 3 : c.transform);
      if (!plain) {
        style->MutableFont()->font.letter_spacing = c.letter_spacing;
        style->MutableFont()->font.word_spacing = c.word_spacing;
        if (c.small_caps) style->MutableFont()->font.bits_a |= 1u << 6;
      }
      return style;
    };
    Block* block = MakeBlock();
    Add<Text>(block, style_for(false), c.text);
    Layout(block, 1000);
    Block* expected = MakeBlock();
    Add<Text>(expected, style_for(true), c.shows);
    Layout(expected, 1000);
    ASSERT_EQ(block->line_boxes()->lines().size(), 1u);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    EXPECT_EQ(line.rect.width(), SubpixelFromInt(c.width));
    std::vector<uint16_t> glyphs, expected_glyphs;
    for (const TextBox& box : line.text_boxes) {
      for (const ShapedGlyph& glyph : box.glyphs) glyphs.push_back(glyph.glyph);
    }
    for (const TextBox& box : expected->line_boxes()->lines()[0].text_boxes) {
      for (const ShapedGlyph& glyph : box.glyphs) expected_glyphs.push_back(glyph.glyph);
    }
    EXPECT_EQ(glyphs, expected_glyphs);
    // The boxes still show the node's own text (what selection and copying read).
    EXPECT_EQ(LineTexts(block), std::vector<std::u16string>{c.text});
  }
}

// A measure keeps the runs it shaped for the layout right after it, which takes them instead
// of shaping again; one from another style, or of text since changed, is never taken. A block
// that keeps its runs keeps them across its layouts.
TEST_F(InlineChildrenLayoutTest, ALayoutTakesTheRunsTheMeasureBeforeItShaped) {
  Block* block = MakeBlock();
  Text* text = Add<Text>(block, Style(), u"ab cd");
  auto line_width = [&]() { return block->line_boxes()->lines().at(0).rect.width(); };
  auto glyph_count = [&]() {
    size_t count = 0;
    for (const TextBox& box : block->line_boxes()->lines().at(0).text_boxes) {
      count += box.glyphs.size();
    }
    return count;
  };
  EXPECT_EQ(InlineContentIntrinsicWidths(*block, nullptr).max, SubpixelFromInt(50));
  EXPECT_FALSE(text->layout_text()->kept_runs().empty());
  Layout(block, 1000);
  EXPECT_TRUE(text->layout_text()->kept_runs().empty());
  EXPECT_EQ(line_width(), SubpixelFromInt(50));
  EXPECT_EQ(glyph_count(), 5u);

  // The style changes between the measure and the layout: the layout shapes with the new one.
  InlineContentIntrinsicWidths(*block, nullptr);
  ComputedStyle* spaced = Style();
  spaced->MutableFont()->font.letter_spacing = 2;
  text->SetStyleReference(spaced);
  ComputedStyle::Release(spaced);
  Layout(block, 1000);
  EXPECT_EQ(line_width(), SubpixelFromInt(60));
  EXPECT_TRUE(text->layout_text()->kept_runs().empty());

  // So does the text: its runs go with the old data.
  InlineContentIntrinsicWidths(*block, nullptr);
  text->layout_text()->SetData(u"abc");
  EXPECT_TRUE(text->layout_text()->kept_runs().empty());
  Layout(block, 1000);
  EXPECT_EQ(line_width(), SubpixelFromInt(36));
  EXPECT_EQ(glyph_count(), 3u);

  // A block that keeps its runs keeps a copy after each layout, and lays out again at another
  // width from it.
  text->layout_text()->SetData(u"ab cd");
  InlineLayoutInput input;
  input.keep_shaped_runs = true;
  input.line_width_available = SubpixelFromInt(1000);
  InlineChildrenLayout(*block, input);
  EXPECT_FALSE(text->layout_text()->kept_runs().empty());
  input.line_width_available = SubpixelFromInt(40);
  InlineChildrenLayout(*block, input);
  EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"ab", u"cd"}));
  EXPECT_EQ(line_width(), SubpixelFromInt(24));
  EXPECT_EQ(glyph_count(), 2u);
  EXPECT_FALSE(text->layout_text()->kept_runs().empty());

  // Of a text of two directions, the layout after an uppercase transform keeps the right-to-left
  // run it read in place and keeps the new left-to-right one beside it: the lines are those of a
  // block laid out afresh.
  text->layout_text()->SetData(u"ab \u05D0\u05D1");
  input.line_width_available = SubpixelFromInt(1000);
  InlineChildrenLayout(*block, input);
  ComputedStyle* upper = Style();
  upper->SetBits(2, 21, 2, 1);
  text->SetStyleReference(upper);
  for (int pass = 0; pass < 2; ++pass) InlineChildrenLayout(*block, input);
  Block* fresh = MakeBlock();
  Add<Text>(fresh, upper, u"ab \u05D0\u05D1");
  InlineChildrenLayout(*fresh, input);
  auto boxes = [](Block* b) {
    std::vector<std::pair<size_t, SubpixelLength>> out;
    for (const TextBox& box : b->line_boxes()->lines().at(0).text_boxes) {
      out.emplace_back(box.glyphs.size(), box.rect.width());
    }
    return out;
  };
  EXPECT_EQ(boxes(block), boxes(fresh));
  EXPECT_EQ(boxes(block).size(), 2u);
  EXPECT_EQ(text->layout_text()->kept_runs().size(), 2u);
}

// A block laid out again (one that keeps its runs) whose one line would come out the same keeps
// it; a text or a style changed in between, even with nothing marked for layout, is laid out
// anew, as a fresh block with the same content is.
TEST_F(InlineChildrenLayoutTest, ALineLaidOutAgainShowsTheTextAndStyleAsTheyAreNow) {
  ComputedStyle* spaced = Style();
  spaced->MutableFont()->font.letter_spacing = 2;
  struct Case {
    const char* name;
    // What changes before the last layout.
    void (*change)(Text* text, ComputedStyle* spaced);
    const char16_t* text_after;
    bool spaced_after;
  } cases[] = {
      {"text", [](Text* text, ComputedStyle*) { text->layout_text()->SetData(u"abc"); }, u"abc",
       false},
      {"style", [](Text* text, ComputedStyle* style) { text->SetStyleReference(style); }, u"ab",
       true},
  };
  InlineLayoutInput input;
  input.keep_shaped_runs = true;
  // The line's width and the glyphs it shows.
  auto line = [](Block* block) {
    const RootLineBox& first = block->line_boxes()->lines().at(0);
    std::vector<uint16_t> glyphs;
    for (const ShapedGlyph& glyph : first.text_boxes.at(0).glyphs) glyphs.push_back(glyph.glyph);
    return std::make_pair(first.rect.width(), glyphs);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block* block = MakeBlock();
    Text* text = Add<Text>(block, Style(), u"ab");
    // The block's owner clears its text's layout marks once the lines are laid out.
    for (const int width : {1000, 999, 1000}) {
      input.line_width_available = SubpixelFromInt(width);
      InlineChildrenLayout(*block, input);
      text->SetFlagA(LayoutNodeBase::kNeedsLayoutMask, false);
    }
    EXPECT_EQ(LineTexts(block), (std::vector<std::u16string>{u"ab"}));
    c.change(text, spaced);
    input.line_width_available = SubpixelFromInt(999);
    InlineChildrenLayout(*block, input);
    Block* fresh = MakeBlock();
    // Add takes over a reference of the style it is given.
    if (c.spaced_after) spaced->Retain();
    Add<Text>(fresh, c.spaced_after ? spaced : Style(), c.text_after);
    InlineChildrenLayout(*fresh, input);
    EXPECT_EQ(LineTexts(block), LineTexts(fresh));
    EXPECT_EQ(line(block), line(fresh));
  }
  ComputedStyle::Release(spaced);
}

// Blocks laid out one after another (and the same block again) fill their lines from the storage
// of the lines laid out before them: each text box must hold its own glyphs and character edges
// only, and nothing a painter kept for the box the storage came from.
TEST_F(InlineChildrenLayoutTest, LinesLaidOutAgainHoldOnlyTheirOwnGlyphsAndEdges) {
  Block* first = MakeBlock();
  Add<Text>(first, Style(), u"aaaa bbbbbb cc dddddddd e");
  Block* second = MakeBlock();
  Add<Text>(second, Style(), u"f gg");
  struct Case {
    const char* name;
    Block* block;
    int32_t width;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"the long block at first", first, 70, {u"aaaa", u"bbbbbb", u"cc", u"dddddddd", u"e"}},
      {"the short block after it", second, 100, {u"f gg"}},
      {"the long block wider", first, 150, {u"aaaa bbbbbb cc", u"dddddddd e"}},
      {"the short block narrower", second, 20, {u"f", u"gg"}},
      {"the long block on one line", first, 400, {u"aaaa bbbbbb cc dddddddd e"}},
      {"the long block narrow again", first, 70, {u"aaaa", u"bbbbbb", u"cc", u"dddddddd", u"e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What a painter keeps on the boxes it drew; boxes laid out later must not carry it.
    for (Block* block : {first, second}) {
      for (RootLineBox& line : block->line_boxes()->mutable_lines()) {
        for (TextBox& box : line.text_boxes) {
          box.painted.glyphs = box.glyphs.data();
          box.painted.glyph_count = box.glyphs.size();
        }
      }
    }
    Layout(c.block, c.width);
    EXPECT_EQ(LineTexts(c.block), c.lines);
    for (const RootLineBox& line : c.block->line_boxes()->lines()) {
      EXPECT_TRUE(line.inline_boxes.empty());
      for (const TextBox& box : line.text_boxes) {
        // The test font draws a glyph for each character.
        EXPECT_EQ(box.glyphs.size(), box.length);
        ASSERT_EQ(box.character_edges.size(), static_cast<size_t>(box.length) + 1);
        EXPECT_EQ(box.character_edges.front(), SubpixelLength());
        EXPECT_EQ(box.character_edges.back(), box.rect.width());
        EXPECT_EQ(box.painted.glyphs, nullptr);
        EXPECT_EQ(box.painted.glyph_count, 0u);
      }
    }
  }
}

TEST_F(InlineChildrenLayoutTest, VerticalAlignRaisesAndLowersInlineBoxes) {
  // The parent's font is 10 px: sub lowers by a fifth of it, super raises by a third; a length
  // raises by itself (a negative one lowers). The line grows to hold what moved.
  const struct {
    const char* what;
    uint32_t kind;
    float length;
    float raise;
  } cases[] = {
      {"baseline", 0, 0, 0},
      {"sub", 2, 0, -2},
      {"super", 3, 0, 10.0f / 3},
      {"a length", 9, 4, 4},
      {"a negative length", 9, -3, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Block* block = MakeBlock();
    Text* plain = Add<Text>(block, Style(), u"a ");
    ComputedStyle* span_style = Style();
    span_style->SetBits(1, 21, 4, c.kind);
    if (c.kind == 9) span_style->MutableSize()->vertical_align = Length::Fixed(c.length);
    InlineBox* span = Add<InlineBox>(block, span_style);
    Text* raised = Add<Text>(span, Style(), u"b");
    const InlineLayoutResult result = Layout(block, 1000);
    const RootLineBox& line = block->line_boxes()->lines()[0];
    ASSERT_EQ(line.text_boxes.size(), 2u);
    ASSERT_EQ(line.text_boxes[0].node, plain);
    ASSERT_EQ(line.text_boxes[1].node, raised);
    EXPECT_EQ(line.text_boxes[0].baseline, line.baseline);
    EXPECT_EQ(line.text_boxes[0].baseline - line.text_boxes[1].baseline,
              SubpixelLength::FromFloat(c.raise));
    EXPECT_EQ(result.height, SubpixelFromInt(10) + SubpixelLength::FromFloat(std::abs(c.raise)));
  }
}

}  // namespace
}  // namespace runtime_base
