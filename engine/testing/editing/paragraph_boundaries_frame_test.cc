// Paragraph, block, document and editable-content boundaries, the editable-region clamps and
// the neighbour caret places on laid-out pages: preserved newlines (also after a first letter),
// line breaks, images, hidden text, islands of the other editability and shadow trees.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/editing_region_adjustments.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/layout/text_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class ParagraphBoundariesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Node* TextIn(const std::string& id) { return ById(id)->firstChild(); }
  Position At(const std::string& id, int32_t offset) { return Position::Make(TextIn(id), offset); }
  static DisplayPosition Shown(const Position& position) {
    return MakeDisplayPosition({position, Affinity::kDownstream});
  }
};

constexpr BoundaryCrossing kRules[] = {BoundaryCrossing::StopAfter, BoundaryCrossing::Never,
                                       BoundaryCrossing::SkipOver};

// Preserved newlines end paragraphs inside one text node; the answers are offsets of the node's
// data, also when a first letter took the front of the text into a box of its own.
TEST_F(ParagraphBoundariesTest, PreservedNewlinesSplitATextNode) {
  ShowTextPage(
      "<style>#f::first-letter { color: red }</style>"
      "<p id=t style='white-space:pre-wrap'>ab\ncd</p>"
      "<p id=f style='white-space:pre-wrap'>xy\nzw</p>"
      "<p id=n>ab\ncd</p>");
  for (const char* id : {"t", "f"}) {
    for (BoundaryCrossing rule : kRules) {
      EXPECT_EQ(ParagraphStart(At(id, 4), rule), At(id, 3)) << id;
      EXPECT_EQ(ParagraphEnd(At(id, 1), rule), At(id, 2)) << id;
      EXPECT_EQ(ParagraphStart(At(id, 1), rule), At(id, 0)) << id;
      EXPECT_EQ(ParagraphEnd(At(id, 4), rule), At(id, 5)) << id;
    }
  }
  // The first letter took one unit into a box of its own.
  const LayoutNode* rest = TextIn("f")->GetLayoutNode();
  ASSERT_TRUE(rest != nullptr && rest->IsTextNode());
  EXPECT_EQ(static_cast<const TextLayoutNode*>(rest)->first_letter_taken(), 1u);
  // A newline that collapses is only a space.
  EXPECT_EQ(ParagraphStart(At("n", 4), BoundaryCrossing::Never), At("n", 0));
  EXPECT_EQ(ParagraphEnd(At("n", 1), BoundaryCrossing::Never), At("n", 5));
}

// A preserved line feed that is a text of its own shows no characters on its line, yet ends the
// paragraph before it and starts the one after it: the walks used to pass over it and join the
// two paragraphs.
TEST_F(ParagraphBoundariesTest, ALineFeedInATextOfItsOwnEndsTheParagraph) {
  ShowTextPage("<p id=t style='white-space:pre-wrap'></p>");
  Run("document.getElementById('t').append('ab', '\\n', 'cd')");
  Relayout();
  Node* before = TextIn("t");
  Node* line_feed = before->nextSibling();
  Node* after = line_feed->nextSibling();
  for (BoundaryCrossing rule : kRules) {
    EXPECT_EQ(ParagraphEnd(Position::Make(before, 1), rule), Position::Make(line_feed, 0));
    EXPECT_EQ(ParagraphStart(Position::Make(after, 1), rule), Position::Make(line_feed, 1));
  }
}

// A line break ends both walks; an image and hidden text do not, and an image with nothing
// before it is the paragraph's start.
TEST_F(ParagraphBoundariesTest, LineBreaksImagesAndHiddenText) {
  ShowTextPage(
      "<p id=br>ab<br>cd</p>"
      "<p id=img>ab<img id=i1 style='width:5px;height:5px'>cd</p>"
      "<p id=lead><img id=i2 style='width:5px;height:5px'>cd</p>"
      "<p id=hid>ab<span id=h style='visibility:hidden'>hh</span>cd</p>");
  Node* ab = TextIn("br");
  Node* cd = ab->nextSibling()->nextSibling();
  EXPECT_EQ(ParagraphStart(Position::Make(cd, 1), BoundaryCrossing::Never), Position::Make(cd, 0));
  EXPECT_EQ(ParagraphEnd(Position::Make(ab, 0), BoundaryCrossing::Never), Position::Make(ab, 2));

  Node* after_image = ById("i1")->nextSibling();
  EXPECT_EQ(ParagraphStart(Position::Make(after_image, 1), BoundaryCrossing::Never), At("img", 0));
  EXPECT_EQ(ParagraphEnd(At("img", 0), BoundaryCrossing::Never), Position::Make(after_image, 2));
  EXPECT_EQ(ParagraphStart(Position::Make(ById("i2")->nextSibling(), 2), BoundaryCrossing::Never),
            Position(ById("i2"), AnchorKind::Before));

  Node* after_hidden = ById("h")->nextSibling();
  EXPECT_EQ(ParagraphStart(Position::Make(after_hidden, 1), BoundaryCrossing::Never), At("hid", 0));
  EXPECT_EQ(ParagraphEnd(At("hid", 1), BoundaryCrossing::Never), Position::Make(after_hidden, 2));
}

// Content of the other editability: Never stops at it, SkipOver passes it while the same editable
// root goes on, StopAfter ignores it.
TEST_F(ParagraphBoundariesTest, RulesAtAnEditabilityChange) {
  ShowTextPage("<div id=d contenteditable>ab<span id=ne contenteditable=false>XY</span>cd</div>");
  Node* cd = ById("ne")->nextSibling();
  const Position from_cd = Position::Make(cd, 1);
  EXPECT_EQ(ParagraphStart(from_cd, BoundaryCrossing::Never), Position::Make(cd, 0));
  EXPECT_EQ(ParagraphStart(from_cd, BoundaryCrossing::SkipOver), At("d", 0));
  EXPECT_EQ(ParagraphStart(from_cd, BoundaryCrossing::StopAfter), At("d", 0));
  EXPECT_EQ(ParagraphEnd(At("d", 1), BoundaryCrossing::Never), At("d", 2));
  EXPECT_EQ(ParagraphEnd(At("d", 1), BoundaryCrossing::SkipOver), Position::Make(cd, 2));

  const DisplayPosition a = Shown(At("d", 1));
  const DisplayPosition c = Shown(from_cd);
  EXPECT_FALSE(ShareParagraph(a, c, BoundaryCrossing::Never));
  EXPECT_TRUE(ShareParagraph(a, c, BoundaryCrossing::SkipOver));
  EXPECT_FALSE(ShareParagraph(DisplayPosition(), c, BoundaryCrossing::SkipOver));
  EXPECT_TRUE(IsParagraphStart(Shown(Position::Make(cd, 0)), BoundaryCrossing::Never));
  EXPECT_FALSE(IsParagraphStart(Shown(Position::Make(cd, 0)), BoundaryCrossing::SkipOver));
  EXPECT_FALSE(IsParagraphEnd(DisplayPosition(), BoundaryCrossing::Never));
  EXPECT_EQ(ParagraphStart(Position(), BoundaryCrossing::Never), Position());
}

// Content selected as a whole (user-select: all) does not end a paragraph at its editability
// change.
TEST_F(ParagraphBoundariesTest, SelectAllIslandsDoNotStopTheWalk) {
  ShowTextPage(
      "<div id=d contenteditable>ab<span id=all contenteditable=false style='user-select:all'>XY"
      "</span>cd</div>");
  Node* cd = ById("all")->nextSibling();
  EXPECT_EQ(ParagraphStart(Position::Make(cd, 1), BoundaryCrossing::Never), At("d", 0));
  EXPECT_EQ(ParagraphEnd(At("d", 1), BoundaryCrossing::Never), Position::Make(cd, 2));
}

// The flat-tree walks go through slotted content into the shadow tree's own text, and stop at an
// editability change whatever the rule.
TEST_F(ParagraphBoundariesTest, FlatTreeWalks) {
  ShowTextPage(
      "<p id=host><span id=sl>ab</span></p>"
      "<div contenteditable id=d>ef<span id=ne contenteditable=false>XY</span>gh</div>"
      "<script>host.attachShadow({mode: 'open'}).innerHTML = 'xy<slot></slot>cd';</script>");
  Relayout();
  ShadowRoot* shadow = ById("host")->OpenOrClosedShadowRoot();
  ASSERT_NE(shadow, nullptr);
  Node* xy = shadow->firstChild();
  Node* cd = shadow->lastChild();
  const FlatPosition in_slotted = FlatPosition::Make(TextIn("sl"), 1);
  EXPECT_EQ(ParagraphEndInFlatTree(in_slotted, BoundaryCrossing::Never), FlatPosition::Make(cd, 2));
  EXPECT_EQ(ParagraphStartInFlatTree(in_slotted, BoundaryCrossing::Never),
            FlatPosition::Make(xy, 0));
  EXPECT_EQ(ParagraphEnd(At("sl", 1), BoundaryCrossing::Never), At("sl", 2));

  Node* gh = ById("ne")->nextSibling();
  for (BoundaryCrossing rule : kRules) {
    EXPECT_EQ(ParagraphStartInFlatTree(FlatPosition::Make(gh, 1), rule), FlatPosition::Make(gh, 0));
  }
  const FlatDisplayPosition start_of_gh =
      MakeDisplayPositionInFlatTree({FlatPosition::Make(gh, 0), Affinity::kDownstream});
  EXPECT_TRUE(IsParagraphStartInFlatTree(start_of_gh, BoundaryCrossing::SkipOver));
  EXPECT_FALSE(IsParagraphEndInFlatTree(start_of_gh, BoundaryCrossing::SkipOver));
}

// A paragraph that ends right before a table goes on after the table.
TEST_F(ParagraphBoundariesTest, NextParagraphStartPassesATable) {
  ShowTextPage(
      "<div contenteditable id=d>ab<table id=t><tr><td id=cell>x</td></tr></table>"
      "<span id=after>cd</span></div>");
  const DisplayPosition next = NextParagraphStart(Shown(At("cell", 0)));
  EXPECT_EQ(next.position(), At("after", 0));
}

TEST_F(ParagraphBoundariesTest, NextParagraphStartAndEmptyListItems) {
  ShowTextPage(
      "<p id=a>ab</p><p id=b>cd</p>"
      "<ul contenteditable><li id=empty><br></li><li id=full>x</li></ul>");
  EXPECT_EQ(NextParagraphStart(Shown(At("a", 1))).position(), At("b", 0));

  Element* empty = ById("empty");
  EXPECT_EQ(EmptyListItemAround(Shown(Position::FirstInNode(empty))), empty);
  EXPECT_EQ(EmptyListItemAround(Shown(At("full", 0))), nullptr);
  EXPECT_EQ(EmptyListItemAround(Shown(At("a", 0))), nullptr);
  EXPECT_EQ(EmptyListItemAround(DisplayPosition()), nullptr);
}

// The climb stops below an editable body for a place in a paragraph that is not editable, and
// never leaves a shadow root.
TEST_F(ParagraphBoundariesTest, SameEditabilityRoot) {
  ShowTextPage(
      "<p id=ne contenteditable=false><span id=s>x</span></p><p id=e>y</p><div id=host></div>"
      "<script>host.attachShadow({mode: 'open'}).innerHTML = '<b><i>in</i></b>';</script>");
  Run("document.body.contentEditable = 'true'");
  Relayout();
  EXPECT_EQ(SameEditabilityRoot(At("s", 0)), ById("ne"));
  EXPECT_EQ(SameEditabilityRoot(At("e", 0)), frame_->document()->documentElement()->lastChild());

  ShadowRoot* shadow = ById("host")->OpenOrClosedShadowRoot();
  ASSERT_NE(shadow, nullptr);
  Node* in = shadow->firstChild()->firstChild()->firstChild();
  EXPECT_EQ(SameEditabilityRoot(Position::Make(in, 1)), shadow->firstChild());
  EXPECT_EQ(SameEditabilityRoot(Position()), nullptr);
}

// Seen from content that is not editable, a candidate in an editable island moves forward to
// right after the island and backward to the last caret place before it; inside one editable
// root, to the nearest editable place.
TEST_F(ParagraphBoundariesTest, AvoidCrossingEditingBoundaries) {
  ShowTextPage(
      "<p id=a>ab</p><div id=island contenteditable>xy</div><p id=c>cd</p>"
      "<div id=r contenteditable>ef<span id=ne contenteditable=false>XY</span>gh</div>");
  const DisplayPosition in_island = Shown(At("island", 1));
  const Position anchor = At("a", 0);
  EXPECT_EQ(AvoidCrossingEditingBoundariesForward(in_island, anchor).position(), At("c", 0));
  EXPECT_EQ(AvoidCrossingEditingBoundariesBackward(in_island, anchor).position(), At("a", 2));
  EXPECT_EQ(AvoidCrossingEditingBoundariesForward(Shown(At("c", 1)), anchor), Shown(At("c", 1)));
  EXPECT_TRUE(AvoidCrossingEditingBoundariesForward(DisplayPosition(), anchor).IsNull());

  Node* gh = ById("ne")->nextSibling();
  const DisplayPosition in_ne = Shown(At("ne", 1));
  EXPECT_EQ(AvoidCrossingEditingBoundariesForward(in_ne, At("r", 0)).position(),
            Position::Make(gh, 0));
  EXPECT_EQ(AvoidCrossingEditingBoundariesBackward(in_ne, Position::Make(gh, 1)).position(),
            At("r", 2));
}

TEST_F(ParagraphBoundariesTest, BackwardIterationStartAndRangeToBlockEnd) {
  ShowTextPage("<p id=a>ab <span id=s>cd</span></p>");
  EXPECT_EQ(PositionForBackwardIteration(Position(TextIn("a"), AnchorKind::After)), At("a", 3));
  EXPECT_EQ(PositionForBackwardIteration(Position(ById("s"), AnchorKind::After)),
            Position::FromNodeAndOffset(ById("s"), 1));
  EXPECT_EQ(PositionForBackwardIteration(At("a", 1)), At("a", 1));

  const PositionRange range = RangeToEndOfEnclosingBlock(PositionRange::Collapsed(At("s", 1)));
  EXPECT_EQ(range.start, At("s", 1));
  EXPECT_EQ(range.end, Position(ById("a"), AnchorKind::AfterChildren));
  EXPECT_TRUE(RangeToEndOfEnclosingBlock(PositionRange()).start.IsNull());
}

// The clamps keep places of the anchor's editable region, pull places in a nested island back to
// the nearest editable place and drop places outside the anchor's root; an empty editable
// element's own place counts as inside it.
TEST_F(ParagraphBoundariesTest, ClampsToTheEditableRegion) {
  ShowTextPage(
      "<p id=out>zz</p>"
      "<div id=r contenteditable>ab<span id=ne contenteditable=false>XY</span>cd</div>"
      "<div id=empty contenteditable style='height:10px'></div>");
  Node* cd = ById("ne")->nextSibling();
  const Position anchor = Position::Make(cd, 1);
  const PositionWithAffinity in_island{At("ne", 1), Affinity::kDownstream};
  EXPECT_EQ(MakeDisplayPosition(ClampToEditableRegionBefore(in_island, anchor)).position(),
            At("r", 2));
  EXPECT_EQ(ClampToEditableRegionAfter(Shown(At("ne", 1)), anchor).position(),
            Position::Make(cd, 0));
  EXPECT_TRUE(ClampToEditableRegionAfter(Shown(At("out", 1)), anchor).IsNull());
  EXPECT_TRUE(ClampToEditableRegionBefore({At("out", 1), Affinity::kDownstream}, anchor).IsNull());
  EXPECT_EQ(ClampToEditableRegionAfter(Shown(At("r", 1)), anchor), Shown(At("r", 1)));

  // From content that is not editable: other such content is kept, editable content dropped.
  EXPECT_EQ(ClampToEditableRegionAfter(Shown(At("out", 0)), At("out", 1)), Shown(At("out", 0)));
  EXPECT_TRUE(ClampToEditableRegionAfter(Shown(At("r", 1)), At("out", 1)).IsNull());

  // A place before a root with content is outside it; places in an empty root, and its only
  // caret place, which is anchored on the root itself, are inside.
  Element* r = ById("r");
  EXPECT_TRUE(
      ClampToEditableRegionBefore({Position(r, AnchorKind::Before), Affinity::kDownstream}, anchor)
          .IsNull());
  Element* empty = ById("empty");
  for (AnchorKind kind : {AnchorKind::BeforeChildren, AnchorKind::AfterChildren}) {
    const PositionWithAffinity inside{Position(empty, kind), Affinity::kDownstream};
    EXPECT_EQ(ClampToEditableRegionBefore(inside, Position::Make(empty, 0)), inside);
  }
  const PositionWithAffinity at_root{Position::Make(empty, 0), Affinity::kDownstream};
  EXPECT_EQ(ClampToEditableRegionBefore(at_root, Position(empty, AnchorKind::BeforeChildren)),
            at_root);
  const DisplayPosition only = Shown(Position::FirstInNode(empty));
  ASSERT_FALSE(only.IsNull());
  EXPECT_EQ(ClampToEditableRegionAfter(only, Position::Make(empty, 0)), only);
}

// The flat-tree twins answer as the node-tree forms do where the two trees agree.
TEST_F(ParagraphBoundariesTest, FlatTreeAdjustmentsAndClamps) {
  ShowTextPage(
      "<p id=a>ab</p><div id=island contenteditable>xy</div><p id=c>cd</p>"
      "<div id=r contenteditable>ef<span id=ne contenteditable=false>XY</span>gh</div>");
  auto flat = [](const Position& position) {
    return MakeDisplayPositionInFlatTree({ToFlatPosition(position), Affinity::kDownstream});
  };
  EXPECT_EQ(AvoidCrossingEditingBoundariesForwardInFlatTree(flat(At("island", 1)),
                                                            ToFlatPosition(At("a", 0)))
                .position(),
            FlatPosition::Make(TextIn("c"), 0));
  Node* gh = ById("ne")->nextSibling();
  const FlatPosition anchor = FlatPosition::Make(gh, 1);
  EXPECT_EQ(ClampToEditableRegionAfterInFlatTree(flat(At("ne", 1)), anchor).position(),
            FlatPosition::Make(gh, 0));
  EXPECT_EQ(MakeDisplayPositionInFlatTree(
                ClampToEditableRegionBeforeInFlatTree(
                    {ToFlatPosition(At("ne", 1)), Affinity::kDownstream}, anchor))
                .position(),
            FlatPosition::Make(TextIn("r"), 2));
  EXPECT_TRUE(ClampToEditableRegionAfterInFlatTree(flat(At("c", 1)), anchor).IsNull());
  EXPECT_EQ(PositionForBackwardIterationInFlatTree(FlatPosition(TextIn("a"), AnchorKind::After)),
            FlatPosition::Make(TextIn("a"), 2));
  const FlatPositionRange range = RangeToEndOfEnclosingBlockInFlatTree({anchor, anchor});
  EXPECT_EQ(range.end, FlatPosition(ById("r"), AnchorKind::AfterChildren));
  EXPECT_EQ(SameEditabilityRootInFlatTree(ToFlatPosition(At("ne", 0))), ById("ne"));
  EXPECT_EQ(ForwardEquivalentFixpointInFlatTree(FlatPosition::Make(ById("r"), 0)),
            FlatPosition::Make(TextIn("r"), 0));
  EXPECT_EQ(BackwardEquivalentFixpointInFlatTree(FlatPosition::Make(ById("c"), 1)),
            FlatPosition::Make(TextIn("c"), 2));
}

TEST_F(ParagraphBoundariesTest, NeighbourCaretPlaces) {
  ShowTextPage("<p id=a>ab</p><div id=r contenteditable>cd</div>");
  const DisplayPosition first = Shown(At("a", 0));
  for (BoundaryCrossing rule : kRules) {
    EXPECT_TRUE(PreviousCaretPlace(first, rule).IsNull());
    EXPECT_EQ(NextCaretPlace(first, rule).position(), At("a", 1));
  }
  const DisplayPosition last_of_r = Shown(At("r", 2));
  EXPECT_TRUE(NextCaretPlace(last_of_r, BoundaryCrossing::Never).IsNull());
  const DisplayPosition start_of_r = Shown(At("r", 0));
  EXPECT_EQ(PreviousCaretPlace(start_of_r, BoundaryCrossing::StopAfter).position(), At("a", 2));
  EXPECT_TRUE(PreviousCaretPlace(start_of_r, BoundaryCrossing::Never).IsNull());
  EXPECT_TRUE(PreviousCaretPlace(start_of_r, BoundaryCrossing::SkipOver).IsNull());
}

// Left and right on screen: in a right-to-left block, moving left goes forward in document order
// and is clamped after; the clamps keep the move inside the editable root.
TEST_F(ParagraphBoundariesTest, CaretPlacesOnScreen) {
  ShowTextPage(
      "<div id=l contenteditable>abc</div>"
      "<div id=r contenteditable dir=rtl>\u05d0\u05d1\u05d2</div>");
  EXPECT_EQ(CaretPlaceToRight(Shown(At("l", 1))).position(), At("l", 2));
  EXPECT_EQ(CaretPlaceToLeft(Shown(At("l", 1))).position(), At("l", 0));
  EXPECT_TRUE(CaretPlaceToLeft(Shown(At("l", 0))).IsNull());
  EXPECT_EQ(CaretPlaceToLeft(Shown(At("r", 1))).position(), At("r", 2));
  EXPECT_EQ(CaretPlaceToRight(Shown(At("r", 1))).position(), At("r", 0));
  EXPECT_TRUE(CaretPlaceToRight(Shown(At("r", 0))).IsNull());
}

// A block whose first letter is a box of its own: the caret steps over the letter and the rest
// of the text one character at a time, and left from the letter's front goes to the block above.
// The second block's letter takes the quotation mark with it.
TEST_F(ParagraphBoundariesTest, CaretPlacesBesideAFirstLetter) {
  ShowTextPage(
      "<style>p::first-letter { font-size: 20px }</style>"
      "<div contenteditable><p id=a>xy</p><p id=f>abc</p><p id=q>\"de</p></div>");
  struct Case {
    const char* id;
    int32_t from;
    bool left;
    const char* to_id;
    int32_t to;
  } cases[] = {
      {"f", 1, true, "f", 0},  {"f", 2, true, "f", 1},  {"f", 0, false, "f", 1},
      {"f", 1, false, "f", 2}, {"f", 0, true, "a", 2},  {"q", 2, true, "q", 1},
      {"q", 1, true, "q", 0},  {"q", 1, false, "q", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "@" + std::to_string(c.from) + (c.left ? " left" : " right"));
    const DisplayPosition from = Shown(At(c.id, c.from));
    EXPECT_EQ((c.left ? CaretPlaceToLeft(from) : CaretPlaceToRight(from)).position(),
              At(c.to_id, c.to));
  }
  // The line starts before the letter, in logical and in visual order.
  for (LineOrder order : {LineOrder::kLogical, LineOrder::kVisual}) {
    EXPECT_EQ(LineStartCandidate(Shown(At("f", 2)), order).position, At("f", 0));
    EXPECT_EQ(LineStartCandidate(Shown(At("q", 3)), order).position, At("q", 0));
  }
}

// Spaces, tabs and no-break spaces are passed; a newline and any other character stop the skip.
TEST_F(ParagraphBoundariesTest, SkipWhitespace) {
  ShowTextPage(
      "<p id=s style='white-space:pre-wrap'>ab \t\u00a0cd</p>"
      "<p id=n style='white-space:pre-wrap'>ab  \ncd</p><p id=e>ab   </p>");
  EXPECT_EQ(SkipWhitespace(At("s", 2)), At("s", 5));
  EXPECT_EQ(SkipWhitespace(At("s", 1)), At("s", 1));
  EXPECT_EQ(SkipWhitespace(At("n", 2)), At("n", 4));
  EXPECT_EQ(SkipWhitespace(Position()), Position());
  EXPECT_EQ(SkipWhitespaceInFlatTree(ToFlatPosition(At("s", 2))), ToFlatPosition(At("s", 5)));
}

// A document whose first or last content is editable begins or ends in that content, seen from
// outside it and from inside.
TEST_F(ParagraphBoundariesTest, ADocumentEdgeInEditableContentIsThere) {
  ShowTextPage(
      "<div contenteditable><p id=a>ab</p></div><p id=m>mn</p>"
      "<div contenteditable><p id=z>cd</p></div>");
  for (const char* from : {"a", "m", "z"}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(DocumentStart(Shown(At(from, 1))).position(), At("a", 0));
    EXPECT_EQ(DocumentEnd(Shown(At(from, 1))).position(), At("z", 2));
  }
}

TEST_F(ParagraphBoundariesTest, BlockDocumentAndEditableContentBounds) {
  ShowTextPage(
      "<p id=a>ab</p><div id=r contenteditable><p id=in>cd</p><p id=in2>ef</p></div><p "
      "id=z>gh</p>");
  const DisplayPosition first = Shown(At("a", 0));
  EXPECT_TRUE(IsDocumentStart(first));
  EXPECT_TRUE(IsDocumentStart(
      Shown(Position(frame_->document()->documentElement(), AnchorKind::BeforeChildren))));
  EXPECT_FALSE(IsDocumentStart(Shown(At("a", 1))));
  EXPECT_TRUE(IsBlockStart(first));
  EXPECT_TRUE(IsBlockEnd(Shown(At("a", 2))));
  EXPECT_EQ(BlockStart(Shown(At("in2", 1)), BoundaryCrossing::Never).position(), At("in2", 0));
  EXPECT_FALSE(ShareBlock(Shown(At("in", 1)), Shown(At("in2", 1))));
  EXPECT_TRUE(ShareBlock(Shown(At("in", 0)), Shown(At("in", 2))));
  EXPECT_EQ(DocumentStart(Shown(At("in", 1))).position(), At("a", 0));
  EXPECT_EQ(DocumentEnd(first).position(), At("z", 2));
  EXPECT_TRUE(IsContentEnd(Shown(At("z", 2))));
  EXPECT_FALSE(IsContentEnd(first));
  EXPECT_EQ(EditableContentStart(Shown(At("in2", 1))).position(), At("in", 0));
  EXPECT_EQ(EditableContentEnd(Shown(At("in", 1))).position(), At("in2", 2));
  EXPECT_TRUE(EditableContentStart(first).IsNull());
  EXPECT_TRUE(DocumentStart(DisplayPosition()).IsNull());
}

}  // namespace
}  // namespace engine
