// Caret candidates, equivalent positions and the candidate searches on laid-out pages: text on
// boxes and in collapsed space, line breaks, images, empty blocks, soft wraps and the edges of
// editable content.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class CaretCandidatesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Node* TextIn(const std::string& id) { return ById(id)->firstChild(); }
  static std::string NameOf(Node* node) {
    std::string out;
    RefString text = node->IsTextNode() ? node->nodeValue() : node->nodeName();
    for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return node->IsTextNode() ? "'" + out + "'" : out;
  }
  static std::string Describe(const Position& p) {
    if (p.IsNull()) return "null";
    std::ostringstream out;
    out << NameOf(p.AnchorNode());
    if (p.Kind() == AnchorKind::Offset) out << "@" << p.StoredOffset();
    if (p.Kind() == AnchorKind::Before) out << ":before";
    if (p.Kind() == AnchorKind::After) out << ":after";
    if (p.Kind() == AnchorKind::BeforeChildren) out << ":start";
    if (p.Kind() == AnchorKind::AfterChildren) out << ":end";
    return out.str();
  }
};

// A line break holds a candidate before it only; text holds them on its boxes at grapheme
// boundaries, not in collapsed leading spaces or inside a surrogate pair.
TEST_F(CaretCandidatesTest, CandidatesInTextAndAtLineBreaks) {
  ShowTextPage(
      "<div id=d contenteditable>ab<br id=br>c</div><div id=s contenteditable>   xy</div>"
      "<div id=e contenteditable>x</div><div id=h contenteditable style='visibility:hidden'>"
      "hid</div>");
  Run("e.firstChild.data = 'a\\u{1F600}b'");
  Relayout();
  Element* br = ById("br");
  EXPECT_TRUE(IsCaretCandidate(Position(br, AnchorKind::Before)));
  EXPECT_TRUE(IsCaretCandidate(Position::Make(br, 0)));
  EXPECT_FALSE(IsCaretCandidate(Position(br, AnchorKind::After)));
  EXPECT_FALSE(IsCaretCandidate(Position::Make(br, 1)));

  struct Case {
    const char* id;
    int32_t offset;
    bool candidate;
  } cases[] = {{"d", 0, true}, {"d", 1, true}, {"d", 2, true},  {"s", 1, false}, {"s", 3, true},
               {"s", 5, true}, {"e", 1, true}, {"e", 2, false}, {"e", 3, true},  {"h", 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCaretCandidate(Position::Make(TextIn(c.id), c.offset)), c.candidate)
        << c.id << "@" << c.offset;
  }
  EXPECT_FALSE(IsCaretCandidate(Position()));
}

// A run of collapsed spaces shows as one space: the places before and after that space are
// candidates, the offsets inside the rest of the run are not; preserved spaces each hold one.
TEST_F(CaretCandidatesTest, CollapsedSpacesHoldOnePlace) {
  ShowTextPage(
      "<div id=w contenteditable>a     b</div>"
      "<div id=p contenteditable style='white-space: pre'>a   b</div>");
  struct Case {
    const char* id;
    int32_t offset;
    bool candidate;
  } cases[] = {{"w", 1, true}, {"w", 2, false}, {"w", 4, false}, {"w", 5, false}, {"w", 6, true},
               {"w", 7, true}, {"p", 1, true},  {"p", 2, true},  {"p", 3, true},  {"p", 4, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCaretCandidate(Position::Make(TextIn(c.id), c.offset)), c.candidate)
        << c.id << "@" << c.offset;
  }
}

// The places around a first letter show on its own box: the place after it is not the end of the
// block above, and the place before it is not the place after it; the caret steps back over the
// letter to the block's start, not into the block above.
TEST_F(CaretCandidatesTest, PlacesAroundAFirstLetter) {
  ShowTextPage(
      "<style>#fl::first-letter { font-size: 30px }</style>"
      "<div contenteditable><p id=prev>xy</p><p id=fl>klm</p></div>");
  Node* text = TextIn("fl");
  struct Case {
    int32_t offset;
    const char* backward;
    const char* forward;
  } cases[] = {{0, "P@0", "'klm'@0"}, {1, "'klm'@1", "'klm'@1"}, {2, "'klm'@2", "'klm'@2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const Position at = Position::Make(text, c.offset);
    EXPECT_EQ(Describe(BackwardEquivalentPosition(at, BoundaryCrossing::StopAfter)), c.backward);
    EXPECT_EQ(Describe(ForwardEquivalentPosition(at, BoundaryCrossing::StopAfter)), c.forward);
  }
  EXPECT_EQ(Describe(PreviousDistinctCaretCandidate(Position::Make(text, 1))), "'klm'@0");
  EXPECT_EQ(Describe(NextDistinctCaretCandidate(Position::Make(text, 0))), "'klm'@1");
}

// An empty editable block with height has one candidate at its start; one of zero height none;
// an image's edges are candidates in a selectable parent.
TEST_F(CaretCandidatesTest, EmptyBlocksAndImages) {
  ShowTextPage(
      "<div id=tall contenteditable style='height:20px'></div><div id=flat contenteditable>"
      "</div><div id=p contenteditable><img id=i style='width:5px;height:5px'></div>");
  EXPECT_TRUE(IsCaretCandidate(Position::Make(ById("tall"), 0)));
  EXPECT_FALSE(IsCaretCandidate(Position::Make(ById("flat"), 0)));
  EXPECT_TRUE(IsCaretCandidate(Position(ById("i"), AnchorKind::Before)));
  EXPECT_TRUE(IsCaretCandidate(Position(ById("i"), AnchorKind::After)));
  EXPECT_FALSE(IsCaretCandidate(Position::Make(ById("p"), 0)));
}

// The slides: into text from its element, past collapsed space, staying at a soft wrap, and
// never climbing out of the body at the end of its last text.
TEST_F(CaretCandidatesTest, EquivalentPositions) {
  ShowTextPage(
      "<div id=d contenteditable><b id=b>ab</b>cd</div>"
      "<div id=w contenteditable style='width:30px'>abc def</div><p id=last>z</p>");
  Node* bold_text = TextIn("b");
  Node* plain = ById("d")->lastChild();
  EXPECT_EQ(Describe(ForwardEquivalentPosition(Position::Make(ById("d"), 0),
                                               BoundaryCrossing::StopAfter)),
            "'ab'@0");
  EXPECT_EQ(
      Describe(BackwardEquivalentPosition(Position::Make(plain, 0), BoundaryCrossing::StopAfter)),
      "'ab'@2");
  EXPECT_EQ(Describe(ForwardEquivalentPosition(Position::Make(bold_text, 2),
                                               BoundaryCrossing::StopAfter)),
            "'cd'@0");
  Node* wrapped = TextIn("w");
  EXPECT_EQ(
      Describe(ForwardEquivalentPosition(Position::Make(wrapped, 3), BoundaryCrossing::StopAfter)),
      "'abc def'@3");
  Node* last = TextIn("last");
  EXPECT_EQ(
      Describe(ForwardEquivalentPosition(Position::Make(last, 1), BoundaryCrossing::StopAfter)),
      "'z'@1");
  EXPECT_EQ(Describe(ForwardEquivalentFixpoint(Position::Make(ById("d"), 0))), "'ab'@0");
  EXPECT_EQ(Describe(BackwardEquivalentFixpoint(Position::Make(plain, 0))), "'ab'@2");
  EXPECT_EQ(EnclosingVisualBoundary(bold_text), ById("d"));
}

// Where editable content meets content that is not: the first place of an editable block
// before read-only content, and a place between two read-only spans, are candidates; a place
// beside editable text is not an edge.
TEST_F(CaretCandidatesTest, EditingBoundaries) {
  ShowTextPage(
      "<div id=d contenteditable><span contenteditable=false>x</span>"
      "<span contenteditable=false>y</span></div>"
      "<div id=t contenteditable>a<span contenteditable=false>ro</span>b</div>");
  Element* div = ById("d");
  EXPECT_TRUE(IsAtEditingBoundary(Position::Make(div, 0)));
  EXPECT_TRUE(IsAtEditingBoundary(Position::Make(div, 1)));
  EXPECT_TRUE(IsCaretCandidate(Position::Make(div, 1)));
  EXPECT_FALSE(IsAtEditingBoundary(Position::Make(ById("t"), 1)));
  EXPECT_FALSE(IsCaretCandidate(Position::Make(ById("t"), 1)));
}

// The searches step place by place: over "a<img>b" forward they visit a|, |img, img|, b| and
// then leave the editable block for the next text.
TEST_F(CaretCandidatesTest, SearchesOverTextAndAnImage) {
  ShowTextPage(
      "<div id=d contenteditable>a<img id=i style='width:5px;height:5px'>b</div><p id=q>q</p>");
  std::string forward;
  Position p = Position::Make(ById("d"), 0);
  for (int32_t i = 0; i < 6 && !p.IsNull(); ++i) {
    p = NextCaretCandidate(p);
    forward += Describe(p) + " ";
  }
  EXPECT_EQ(forward, "'a'@0 'a'@1 IMG:before IMG:after 'b'@0 'b'@1 ");
  std::string distinct;
  p = Position::Make(TextIn("d"), 0);
  for (int32_t i = 0; i < 4 && !p.IsNull(); ++i) {
    p = NextDistinctCaretCandidate(p);
    distinct += Describe(p) + " ";
  }
  EXPECT_EQ(distinct, "'a'@1 IMG:after 'b'@1 'q'@0 ");
  std::string backward;
  p = Position::Make(ById("d")->lastChild(), 1);
  for (int32_t i = 0; i < 6 && !p.IsNull(); ++i) {
    p = PreviousCaretCandidate(p);
    backward += Describe(p) + " ";
  }
  EXPECT_EQ(backward, "'b'@0 IMG:after IMG:before 'a'@1 'a'@0 null ");
  EXPECT_TRUE(NextCaretCandidate(Position::Make(TextIn("q"), 1)).IsNull());
}

// The flat-tree forms walk from a shadow tree into the slotted light content and back; the
// node-tree search stays in the shadow tree and runs out there.
TEST_F(CaretCandidatesTest, FlatTreeSearchesCrossIntoSlottedContent) {
  ShowTextPage("<div id=host><b id=light>L</b></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<i>s</i><slot></slot>'");
  Relayout();
  Node* shadow_text = ById("host")->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  Node* light_text = TextIn("light");
  EXPECT_EQ(NextCaretCandidate(FlatPosition::Make(shadow_text, 1)),
            FlatPosition::Make(light_text, 0));
  EXPECT_EQ(PreviousCaretCandidate(FlatPosition::Make(light_text, 0)),
            FlatPosition::Make(shadow_text, 1));
  EXPECT_TRUE(NextCaretCandidate(Position::Make(shadow_text, 1)).IsNull());
  EXPECT_TRUE(IsCaretCandidateInFlatTree(FlatPosition::Make(light_text, 1)));
  EXPECT_EQ(ForwardEquivalentPositionInFlatTree(FlatPosition::Make(light_text, 1),
                                                BoundaryCrossing::StopAfter),
            FlatPosition::Make(light_text, 1));
  EXPECT_EQ(EnclosingVisualBoundaryInFlatTree(light_text), ById("host"));
}

}  // namespace
}  // namespace engine
