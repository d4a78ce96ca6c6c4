// Line candidates, line boundaries, neighbouring lines and visual caret steps over laid-out
// pages: the ends of a line in screen and in reading order, the fall-backs where no line box
// shows a place, the line end that wraps onto the next line, caret places on the lines above and
// below and the text boxes before and after in reading order, and caret steps left and right
// through left-to-right and right-to-left runs by grapheme clusters. Text is 10px squares on
// 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/bidi_caret_steps.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/editing/iterators/neighbouring_line_candidates.h"
#include "engine/editing/iterators/previous_character_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "engine/testing/place_descriptions.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {
namespace {

class LineBoundariesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition At(Node* node, int32_t offset, Affinity affinity = Affinity::kDownstream) {
    return MakeDisplayPosition({Position::Make(node, offset), affinity});
  }
  // The text of a text box's node that the box shows.
  static std::string BoxText(const runtime_base::TextBox* box) {
    if (box == nullptr) return "none";
    Node* node = static_cast<const LayoutNode*>(box->node)->GetNode();
    if (node == nullptr || !node->IsTextNode()) return "?";
    const std::string data = RefStringToUtf8(static_cast<CharacterData*>(node)->data());
    const int32_t start = TextBoxCaretMinOffset(*box);
    return data.substr(start, TextBoxCaretMaxOffset(*box) - start);
  }
  static const runtime_base::TextBox* BoxOf(Node* text, int32_t offset) {
    return InlineBoxForCaret(Position::Make(text, offset), Affinity::kDownstream, 1).box;
  }
  // The offsets repeated steps left (or right) from `offset` of `text` reach, up to "null".
  static std::string Walk(Node* text, int32_t offset, bool left) {
    std::string walk;
    Position p = Position::Make(text, offset);
    for (int i = 0; i < 16 && !p.IsNull(); ++i) {
      p = left ? LeftDistinctCaretCandidate(p, Affinity::kDownstream)
               : RightDistinctCaretCandidate(p, Affinity::kDownstream);
      walk += (p.IsNull() ? std::string("null") : std::to_string(p.StoredOffset())) + " ";
    }
    return walk;
  }
  // "name offset" for a position anchored at an offset, "before name"/"after name" for the
  // others; "null" for the null position.
  static std::string Describe(const Position& position) { return DescribePlace(position); }
};

// An empty editable block has no line box: its lone place at offset 0 is its line's start, and
// any other place there has none.
TEST_F(LineBoundariesTest, EmptyBlockStartsItsOwnLine) {
  ShowTextPage(
      "<div id=d contenteditable style='height:20px'></div>"
      "<div id=e><img style='width:10px;height:10px'></div>");
  const Position start = Position::Make(ById("d"), 0);
  PositionWithAffinity candidate =
      LineStartCandidate(PositionWithAffinity{start, Affinity::kDownstream}, LineOrder::kVisual);
  EXPECT_EQ(Describe(candidate.position), "DIV 0");
  EXPECT_EQ(candidate.affinity, Affinity::kDownstream);
  candidate =
      LineStartCandidate(PositionWithAffinity{Position::Make(ById("e"), 1), Affinity::kDownstream},
                         LineOrder::kVisual);
  EXPECT_TRUE(candidate.IsNull());
  EXPECT_TRUE(LineStartCandidate(DisplayPosition(), LineOrder::kLogical).IsNull());
}

// Generated content before the text is on the line but is no place of the document: the line
// starts at the first box of a real node.
TEST_F(LineBoundariesTest, GeneratedContentIsNoLineStart) {
  ShowTextPage("<style>#d::before{content:'xx'}</style><div id=d>abc</div>");
  Node* text = ById("d")->firstChild();
  EXPECT_EQ(Describe(LineStartCandidate(At(text, 2), LineOrder::kVisual).position), "abc 0");
  EXPECT_EQ(Describe(LineStartCandidate(At(text, 2), LineOrder::kLogical).position), "abc 0");
  EXPECT_EQ(Describe(LineStartPosition(At(text, 2)).position()), "abc 0");
  EXPECT_TRUE(AtLineStart(At(text, 0)));
  EXPECT_FALSE(AtLineStart(At(text, 1)));
  EXPECT_FALSE(AtLineStart(DisplayPosition()));
}

// A line that a line break ends ends before the break; a text line after its characters.
TEST_F(LineBoundariesTest, LineEndStopsBeforeALineBreak) {
  ShowTextPage("<div id=d>ab<br>cd</div>");
  Node* ab = ById("d")->firstChild();
  Node* cd = ById("d")->lastChild();
  DisplayPosition end = LineEndCandidate(At(ab, 1), LineOrder::kVisual);
  // The place before the break, as a display position: the end of the text before it.
  EXPECT_EQ(end, MakeDisplayPosition(
                     {Position(ab->nextSibling(), AnchorKind::Before), Affinity::kUpstream}));
  EXPECT_EQ(Describe(end.position()), "ab 2");
  EXPECT_EQ(Describe(LineEndCandidate(At(cd, 0), LineOrder::kLogical).position()), "cd 2");
  EXPECT_EQ(Describe(LineEndPosition(At(ab, 0)).position()), "ab 2");
  EXPECT_EQ(Describe(LogicalLineEnd(At(cd, 1)).position()), "cd 2");
}

// At a soft wrap the two readings of one offset are on two lines; the line ends follow the
// caret's line.
TEST_F(LineBoundariesTest, SoftWrapSplitsTheLines) {
  Node* text = ShowText("<div id=d style='width:35px'>x</div>", "d", "aaa bbb");
  EXPECT_FALSE(ShareLine(At(text, 4, Affinity::kUpstream), At(text, 4)));
  EXPECT_TRUE(ShareLine(At(text, 1), At(text, 3, Affinity::kUpstream)));
  EXPECT_TRUE(ShareLine(At(text, 5), At(text, 7)));
  EXPECT_EQ(Describe(LineStartPosition(At(text, 6)).position()), "aaa bbb 4");
  EXPECT_EQ(Describe(LineEndPosition(At(text, 5)).position()), "aaa bbb 7");
  DisplayPosition first_end = LineEndPosition(At(text, 1));
  EXPECT_TRUE(ShareLine(first_end, At(text, 1)));
  EXPECT_EQ(Describe(LogicalLineStart(At(text, 2)).position()), "aaa bbb 0");
}

// In a right-to-left block, the line's left edge on screen is the Hebrew run's: the visual
// start is there while the logical start stays before the first character.
TEST_F(LineBoundariesTest, VisualLineStartIsTheLeftEdge) {
  Node* text = ShowText("<div id=d dir=rtl>x</div>", "d", "abc \u05D0\u05D1\u05D2");
  EXPECT_EQ(Describe(LineStartCandidate(At(text, 1), LineOrder::kVisual).position),
            Describe(Position::Make(text, 4)));
  EXPECT_EQ(Describe(LineStartCandidate(At(text, 1), LineOrder::kLogical).position),
            Describe(Position::Make(text, 0)));
  EXPECT_EQ(Describe(LogicalLineStart(At(text, 5)).position()), Describe(Position::Make(text, 0)));
}

// Over the flat tree a slotted text's line starts where the shadow tree's text before the slot
// starts, and ends after the slotted text.
TEST_F(LineBoundariesTest, FlatTreeLinesFollowTheShadowTree) {
  ShowTextPage("<div id=h>ab</div>");
  Run("document.getElementById('h').attachShadow({mode:'open'}).innerHTML = 'xy<slot></slot>'");
  Relayout();
  Node* ab = ById("h")->firstChild();
  const FlatDisplayPosition caret =
      FlatDisplayPosition::FromPosition(FlatPosition::Make(ab, 1), Affinity::kDownstream);
  const FlatDisplayPosition start = LineStartPositionInFlatTree(caret);
  ASSERT_FALSE(start.IsNull());
  EXPECT_EQ(Describe(DomTreePositionOf(start.position())), "xy 0");
  EXPECT_EQ(Describe(DomTreePositionOf(LogicalLineStartInFlatTree(caret).position())), "xy 0");
  EXPECT_EQ(Describe(DomTreePositionOf(LineEndPositionInFlatTree(caret).position())), "ab 2");
  EXPECT_EQ(Describe(DomTreePositionOf(LogicalLineEndInFlatTree(caret).position())), "ab 2");
  EXPECT_FALSE(AtLineStartInFlatTree(caret));
  EXPECT_TRUE(AtLineStartInFlatTree(start));
  EXPECT_TRUE(AreOnSameLineInFlatTree({FlatPosition::Make(ab, 0), Affinity::kDownstream},
                                      {start.position(), Affinity::kDownstream}));
}

// Two right-to-left texts in a left-to-right block: the later text shows first on screen, so the
// line's visual start is in it and its logical start in the earlier one.
TEST_F(LineBoundariesTest, LogicalOrderFollowsTheTree) {
  ShowTextPage("<div id=d><span id=a>x</span><span id=b>y</span></div>");
  Run("document.getElementById('a').firstChild.data = '\u05D0\u05D1';"
      "document.getElementById('b').firstChild.data = '\u05D2\u05D3'");
  Relayout();
  Node* first = ById("a")->firstChild();
  Node* second = ById("b")->firstChild();
  const DisplayPosition caret = At(first, 1);
  EXPECT_EQ(LineStartCandidate(caret, LineOrder::kVisual).position.AnchorNode(), second);
  EXPECT_EQ(LineStartCandidate(caret, LineOrder::kLogical).position.AnchorNode(), first);
  EXPECT_EQ(LineEndCandidate(caret, LineOrder::kVisual).position().AnchorNode(), first);
  EXPECT_EQ(LineEndCandidate(caret, LineOrder::kLogical).position().AnchorNode(), second);
}

// In a left-to-right line a step left crosses one grapheme cluster: an emoji with a skin-tone
// modifier (four code units) in one step.
TEST_F(LineBoundariesTest, StepLeftCrossesOneCluster) {
  Node* text = ShowText("<div id=d>x</div>", "d", "ab\\uD83D\\uDC4D\\uD83C\\uDFFDcd");
  EXPECT_EQ(
      LeftDistinctCaretCandidate(Position::Make(text, 6), Affinity::kDownstream).StoredOffset(), 2);
  EXPECT_EQ(
      RightDistinctCaretCandidate(Position::Make(text, 2), Affinity::kDownstream).StoredOffset(),
      6);
  EXPECT_EQ(
      LeftDistinctCaretCandidate(Position::Make(text, 2), Affinity::kDownstream).StoredOffset(), 1);
  // At the left end of the document's only line there is no place further left.
  EXPECT_TRUE(LeftDistinctCaretCandidate(Position::Make(text, 0), Affinity::kDownstream).IsNull());
}

// At the left end of a wrapped line the step goes to the previous caret place, on the line above.
TEST_F(LineBoundariesTest, StepLeftFromALineStartGoesToTheLineAbove) {
  Node* text = ShowText("<div id=d style='width:35px'>x</div>", "d", "aaa bbb");
  Position left = LeftDistinctCaretCandidate(Position::Make(text, 4), Affinity::kDownstream);
  EXPECT_EQ(Describe(left), Describe(PreviousDistinctCaretCandidate(Position::Make(text, 4))));
}

// Moving left from the text after an embedded right-to-left run reaches the run's right edge
// first and then walks through it in screen order, one character at a time.
TEST_F(LineBoundariesTest, StepLeftWalksARightToLeftRunInScreenOrder) {
  Node* text = ShowText("<div id=d>x</div>", "d", "ab \u05D0\u05D1\u05D2 cd");
  // On screen: 0 a 1 b 2 space (3|6) gimel 5 bet 4 alef (6|3) space 7 c 8 d 9.
  EXPECT_EQ(Walk(text, 8, /*left=*/true), "7 6 4 5 3 2 1 0 null ");
  EXPECT_EQ(Walk(text, 0, /*left=*/false), "1 2 3 5 4 6 7 8 9 null ");
}

// A line that starts with a right-to-left run: its left end is the run's leading edge, and
// nothing lies further left on the line or before it.
TEST_F(LineBoundariesTest, StepsAtTheEndsOfALineStartingRightToLeft) {
  Node* text = ShowText("<div id=d>x</div>", "d", "\u05D0\u05D1 cd");
  // On screen: (0) bet 1 alef (2) space 3 c 4 d 5, the caret at 0 standing at the line's left end.
  EXPECT_EQ(Walk(text, 5, /*left=*/true), "4 3 2 1 0 null ");
  EXPECT_EQ(CaretBoundsInDocument(At(text, 0)).x, 0);
  EXPECT_GT(CaretBoundsInDocument(At(text, 1)).x, 0);
  EXPECT_LT(CaretBoundsInDocument(At(text, 1)).x, CaretBoundsInDocument(At(text, 3)).x);
  EXPECT_EQ(Walk(text, 0, /*left=*/false), "1 2 3 4 5 null ");
}

// A line that ends with a right-to-left run: its right end is the run's leading edge.
TEST_F(LineBoundariesTest, StepsAtTheEndsOfALineEndingRightToLeft) {
  Node* text = ShowText("<div id=d>x</div>", "d", "ab \u05D0\u05D1");
  // On screen: 0 a 1 b 2 space (3) bet 4 alef (5), the caret at 5 standing at the right end.
  EXPECT_EQ(Walk(text, 0, /*left=*/false), "1 2 3 4 5 null ");
  EXPECT_EQ(Walk(text, 5, /*left=*/true), "4 3 2 1 0 null ");
  EXPECT_LT(CaretBoundsInDocument(At(text, 3)).x, CaretBoundsInDocument(At(text, 4)).x);
  EXPECT_LT(CaretBoundsInDocument(At(text, 4)).x, CaretBoundsInDocument(At(text, 5)).x);
}

// On one line, whatever the directions in it and of its block, a step left draws the caret
// further left and a step right further right.
TEST_F(LineBoundariesTest, StepsMoveTheCaretOnScreen) {
  struct Case {
    const char* markup;
    const char* text;
  } cases[] = {
      {"<div id=d>x</div>", "ab \u05D0\u05D1\u05D2 cd"},
      {"<div id=d dir=rtl>x</div>", "ab \u05D0\u05D1\u05D2 cd"},
      {"<div id=d dir=rtl>x</div>", "\u05D0\u05D1 cd \u05D2"},
      {"<div id=d>x</div>", "\u05D0 b \u05D1"},
  };
  for (const Case& c : cases) {
    Node* text = ShowText(c.markup, "d", c.text);
    const int32_t length = static_cast<int32_t>(text->OffsetLength());
    for (int32_t offset = 0; offset <= length; ++offset) {
      SCOPED_TRACE(testing::Message() << c.markup << " " << c.text << " " << offset);
      const int from_x = CaretBoundsInDocument(At(text, offset)).x;
      const Position left =
          LeftDistinctCaretCandidate(Position::Make(text, offset), Affinity::kDownstream);
      if (!left.IsNull()) {
        EXPECT_LT(CaretBoundsInDocument(At(left.AnchorNode(), left.StoredOffset())).x, from_x)
            << Describe(left);
      }
      const Position right =
          RightDistinctCaretCandidate(Position::Make(text, offset), Affinity::kDownstream);
      if (!right.IsNull()) {
        EXPECT_GT(CaretBoundsInDocument(At(right.AnchorNode(), right.StoredOffset())).x, from_x)
            << Describe(right);
      }
    }
  }
}

// A caret after an image steps before it in one step; a place no line box shows (an empty
// block) steps to its logical neighbour.
TEST_F(LineBoundariesTest, StepsBesideAtomicBoxesAndOutsideLines) {
  ShowTextPage(
      "<div id=d>ab<img id=i style='width:10px;height:10px'>cd</div>"
      "<div id=e contenteditable style='height:10px'></div><div id=f>xy</div>");
  Element* image = ById("i");
  EXPECT_EQ(Describe(LeftDistinctCaretCandidate(Position(image, AnchorKind::After),
                                                Affinity::kDownstream)),
            "before IMG");
  const Position empty = Position::Make(ById("e"), 0);
  EXPECT_EQ(Describe(RightDistinctCaretCandidate(empty, Affinity::kDownstream)),
            Describe(NextDistinctCaretCandidate(empty)));
  EXPECT_EQ(Describe(LeftDistinctCaretCandidate(empty, Affinity::kDownstream)),
            Describe(PreviousDistinctCaretCandidate(empty)));
}

// Every place of lines mixing generated content, anonymous boxes and both directions steps
// somewhere else or nowhere, and each step ends: the walks are bounded.
TEST_F(LineBoundariesTest, EveryStepEnds) {
  Node* text = ShowText(
      "<style>#d::before{content:'\u00AB'}#d::after{content:'\u00BB'}</style>"
      "<div id=d>x</div>",
      "d", "a\u05D0\u05D1 b \u05D2c");
  const int32_t length = static_cast<int32_t>(text->OffsetLength());
  for (int32_t offset = 0; offset <= length; ++offset) {
    for (Affinity affinity : {Affinity::kDownstream, Affinity::kUpstream}) {
      SCOPED_TRACE(testing::Message() << offset << " " << static_cast<int>(affinity));
      const Position from = Position::Make(text, offset);
      for (const Position& to : {LeftDistinctCaretCandidate(from, affinity),
                                 RightDistinctCaretCandidate(from, affinity)}) {
        EXPECT_TRUE(to.IsNull() || !Position::Equals(to, from)) << Describe(to);
      }
    }
  }
}

// One character back stays inside the editing root: at the first character of an editable
// element the place itself comes back; at a line start the caret place before the line's start.
TEST_F(LineBoundariesTest, PreviousCharacterStaysInItsEditingRoot) {
  ShowTextPage("<p>xy</p><div id=d contenteditable>ab<br>cd</div>");
  Node* ab = ById("d")->firstChild();
  Node* cd = ById("d")->lastChild();
  EXPECT_EQ(Describe(PreviousCharacterPosition(Position::Make(ab, 2), Affinity::kDownstream)),
            "ab 1");
  EXPECT_EQ(Describe(PreviousCharacterPosition(Position::Make(ab, 0), Affinity::kDownstream)),
            "ab 0");
  EXPECT_EQ(Describe(PreviousCharacterPosition(Position::Make(cd, 0), Affinity::kDownstream)),
            "before BR");
  EXPECT_TRUE(PreviousCharacterPosition(Position(), Affinity::kDownstream).IsNull());
}

// On a line that starts with generated content, a step left from the first real character
// passes the generated box, finds no place there and is sent back to the line's first real place,
// the place it started from, over and over. The walk stops at the first place it meets again and
// answers the logical neighbour: before the line break that ends the line above.
TEST_F(LineBoundariesTest, AWalkThatComesRoundStops) {
  ShowTextPage(
      "<style>span::before{content:'q'}</style>"
      "<div id=d><span id=s></span><br><span></span>a</div>");
  const Position from = Position::Make(ById("d")->lastChild(), 0);
  EXPECT_EQ(Describe(LeftDistinctCaretCandidate(from, Affinity::kDownstream)), "before BR");
  EXPECT_EQ(Describe(LeftDistinctCaretCandidate(from, Affinity::kUpstream)), "before BR");
  EXPECT_EQ(Describe(RightDistinctCaretCandidate(from, Affinity::kDownstream)), "a 1");
}

// The line above: a line break there gives the place before it, a text its last caret offset;
// from an editable element's first line nothing outside the element is found.
TEST_F(LineBoundariesTest, PreviousLineCandidateStaysInTheEditableRoot) {
  ShowTextPage(
      "<p>out</p><div id=d contenteditable>ab<br>cd</div>"
      "<div id=e contenteditable><div>xy</div><div>zw</div></div>");
  Node* ab = ById("d")->firstChild();
  Node* cd = ById("d")->lastChild();
  for (EditableType type : {EditableType::kStyle, EditableType::kWithObserverCache}) {
    SCOPED_TRACE(static_cast<int>(type));
    EXPECT_EQ(Describe(PreviousLineRootCandidate(cd, At(cd, 1), type)), "before BR");
    EXPECT_EQ(Describe(PreviousLineRootCandidate(ab, At(ab, 1), type)), "null");
    Node* xy = ById("e")->firstChild()->firstChild();
    Node* zw = ById("e")->lastChild()->firstChild();
    EXPECT_EQ(Describe(PreviousLineRootCandidate(zw, At(zw, 0), type)), "xy 2");
    EXPECT_EQ(Describe(NextLineRootCandidate(xy, At(xy, 1), type)), "zw 0");
    EXPECT_EQ(Describe(NextLineRootCandidate(zw, At(zw, 1), type)), "null");
  }
  EXPECT_EQ(EditingRootOfPositionForType(Position::Make(ab, 1)), ById("d"));
  EXPECT_TRUE(IsEditableForTypeOne(ab));
  EXPECT_FALSE(IsEditableForType(ById("d")->previousSibling(), EditableType::kWithObserverCache));
}

// The cache holds one line's leaves in reading order; a box from another line finds nothing
// before it and starts the search after it at the second leaf.
TEST_F(LineBoundariesTest, LeafCacheSearchesOneLine) {
  ShowTextPage("<div id=d>ab<b>cd</b>ef</div><div id=e>xy</div>");
  Node* ab = ById("d")->firstChild();
  Node* ef = ById("d")->lastChild();
  const runtime_base::TextBox* first = BoxOf(ab, 1);
  const runtime_base::TextBox* last = BoxOf(ef, 1);
  const runtime_base::TextBox* other = BoxOf(ById("e")->firstChild(), 1);
  CaretBox caret = InlineBoxForCaret(Position::Make(ab, 1), Affinity::kDownstream, 1);
  LogicalLeafBoxCache cache;
  EXPECT_EQ(cache.CollectBoxes(caret.line).size(), 3u);
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, last)), "cd");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, nullptr)), "ef");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, first)), "none");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, other)), "none");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, first)), "cd");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, nullptr)), "ab");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, other)), "cd");
  EXPECT_EQ(cache.PreviousTextBox(nullptr, first), nullptr);
}

// Before the first box of a line: the last box of the line above in the same block, without the
// flag; before the first box of a block: the last box of the block above, with it.
TEST_F(LineBoundariesTest, LogicallyPreviousBoxCrossesLinesAndBlocks) {
  ShowTextPage("<div id=d>xy</div><div id=e style='width:35px'>aaa bbb</div>");
  Node* text = ById("e")->firstChild();
  LogicalLeafBoxCache cache;
  bool other_block = false;
  const runtime_base::TextBox* second_line = BoxOf(text, 5);
  EXPECT_EQ(BoxText(LogicallyPreviousTextBox(At(text, 5), second_line, &other_block, &cache))
                .substr(0, 3),
            "aaa");
  EXPECT_FALSE(other_block);
  const runtime_base::TextBox* first_line = BoxOf(text, 1);
  EXPECT_EQ(BoxText(LogicallyPreviousTextBox(At(text, 1), first_line, &other_block, &cache)), "xy");
  EXPECT_TRUE(other_block);
  other_block = false;
  Node* xy = ById("d")->firstChild();
  EXPECT_EQ(
      BoxText(LogicallyNextTextBox(At(xy, 1), BoxOf(xy, 1), &other_block, &cache)).substr(0, 3),
      "aaa");
  EXPECT_TRUE(other_block);
  EXPECT_EQ(LogicallyPreviousTextBox(At(xy, 1), BoxOf(xy, 1), &other_block, &cache), nullptr);
}

// Word starts and ends on a word breaker; a hard start counts the offset as a boundary.
TEST_F(LineBoundariesTest, WordStartsAndEnds) {
  const std::u16string text = u"ab, cd";
  runtime_base::TextSegmentBreaker* breaker =
      runtime_base::AcquireWordBreaker(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_NE(breaker, nullptr);
  EXPECT_TRUE(IsLogicalWordStart(breaker, 0, false));
  EXPECT_FALSE(IsLogicalWordStart(breaker, 1, false));
  EXPECT_TRUE(IsLogicalWordStart(breaker, 1, true));
  EXPECT_FALSE(IsLogicalWordStart(breaker, 2, false));
  EXPECT_TRUE(IsLogicalWordStart(breaker, 4, false));
  EXPECT_TRUE(IsLogicalWordEnd(breaker, 2, false));
  EXPECT_FALSE(IsLogicalWordEnd(breaker, 3, false));
  EXPECT_TRUE(IsLogicalWordEnd(breaker, 6, false));
}

// A line that holds nothing but a line break starts and ends before that break, in screen and
// in reading order; the place before a break that ends a line of text shares that text's line.
TEST_F(LineBoundariesTest, ALineOfOnlyALineBreakStartsAndEndsBeforeIt) {
  struct Case {
    const char* markup;
    int32_t child;     // the caret is before this child of d
    const char* ends;  // start, end, logical start, logical end
  };
  const Case cases[] = {
      {"ab<br><br>cd", 2, "before BR|before BR|before BR|before BR"},
      {"ab<br><br>", 2, "before BR|before BR|before BR|before BR"},
      {"<br>", 0, "before BR|before BR|before BR|before BR"},
      {"ab<br><br>cd", 3, "cd 0|cd 2|cd 0|cd 2"},
      {"ab<br><br>cd", 1, "ab 0|ab 2|ab 0|ab 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.markup) + " before child " + std::to_string(c.child));
    ShowTextPage(std::string("<div id=d contenteditable>") + c.markup + "</div>");
    Node* child = ById("d")->firstChild();
    for (int32_t i = 0; i < c.child; ++i) child = child->nextSibling();
    const DisplayPosition at = MakeDisplayPosition(
        {child->IsTextNode() ? Position::Make(child, 0) : Position(child, AnchorKind::Before),
         Affinity::kDownstream});
    EXPECT_EQ(Describe(LineStartPosition(at).position()) + "|" +
                  Describe(LineEndPosition(at).position()) + "|" +
                  Describe(LogicalLineStart(at).position()) + "|" +
                  Describe(LogicalLineEnd(at).position()),
              c.ends);
  }
  ShowTextPage("<div id=d contenteditable>ab<br><br>cd</div>");
  Node* ab = ById("d")->firstChild();
  const PositionWithAffinity before_first{Position(ab->nextSibling(), AnchorKind::Before),
                                          Affinity::kDownstream};
  const PositionWithAffinity before_second{
      Position(ab->nextSibling()->nextSibling(), AnchorKind::Before), Affinity::kDownstream};
  EXPECT_TRUE(AreOnSameLine({Position::Make(ab, 0), Affinity::kDownstream}, before_first));
  EXPECT_TRUE(AreOnSameLine({Position::Make(ab, 2), Affinity::kDownstream}, before_first));
  EXPECT_FALSE(AreOnSameLine(before_first, before_second));
  EXPECT_FALSE(AreOnSameLine(before_second,
                             {Position::Make(ById("d")->lastChild(), 0), Affinity::kDownstream}));
}

}  // namespace
}  // namespace engine
