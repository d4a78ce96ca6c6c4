// Shown selections widened to their granularity and kept inside one editing region, over
// laid-out pages (text is 10px squares on 10px lines): words, sentences, lines, paragraphs and the
// document, in the node tree and the flat tree; selections cut back at editable content or
// clamped into it; equality of shown selections; trailing white space; and a word selection set
// through the frame's selection owner.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/selection/selection_widening.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SelectionWideningTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  static SelectionEndpoints Ends(const Position& base, const Position& extent, int32_t granularity,
                                 int32_t affinity = 1) {
    SelectionEndpoints endpoints;
    endpoints.base = base;
    endpoints.extent = extent;
    endpoints.granularity = granularity;
    endpoints.affinity = affinity;
    return endpoints;
  }
  static std::string At(const Position& p) {
    if (p.IsNull()) return "null";
    std::string text = NodeName(p.AnchorNode()) + "@" + std::to_string(p.StoredOffset());
    if (p.Kind() != AnchorKind::Offset) text += "/" + std::to_string(static_cast<int>(p.Kind()));
    return text;
  }
  static std::string At(const FlatPosition& p) {
    return At(MakePositionWithKind(p.AnchorNode(), p.StoredOffset(), p.Kind()));
  }
  // "kind start end" of the shown selection in each tree.
  template <typename Selection>
  static std::string Shown(const Selection& s) {
    return std::to_string(s.kind()) + " " + At(s.start()) + " " + At(s.end());
  }
  std::string ShownBoth(const SelectionEndpoints& endpoints) {
    std::string node_tree = Shown(DisplaySelection::FromEndpoints(endpoints));
    std::string flat_tree = Shown(FlatDisplaySelection::FromEndpoints(endpoints));
    EXPECT_EQ(node_tree, flat_tree);
    return node_tree;
  }
};

// Each granularity on a caret: the widened start and end, alike in both trees. The caret with
// word granularity is a range over its word.
TEST_F(SelectionWideningTest, WidensCaretsToEachGranularity) {
  ShowTextPage(
      "<p id=p>abc def ghi</p><div id=w style='width:70px'>abc def ghi</div>"
      "<p id=s>Abc def. Ghi jkl.</p><p id=q>xyz</p>");
  Node* p = TextOf("p");
  Node* w = TextOf("w");  // "abc def" on the first line, "ghi" on the second
  Node* s = TextOf("s");
  struct Case {
    Node* node;
    int32_t offset;
    int32_t affinity;
    int32_t granularity;
    const char* shown;
  } cases[] = {
      {p, 5, 1, kCharacterGranularity, "1 \"abc def ghi\" in p@5 \"abc def ghi\" in p@5"},
      {p, 5, 1, kWordGranularity, "2 \"abc def ghi\" in p@4 \"abc def ghi\" in p@7"},
      // After the last word of a wrapped line: that word, not the first of the next line.
      {w, 7, 0, kWordGranularity, "2 \"abc def ghi\" in w@4 \"abc def ghi\" in w@7"},
      // A word that ends its paragraph is taken with the paragraph break; so is the caret at
      // the paragraph's end, from there.
      {w, 8, 1, kWordGranularity, "2 \"abc def ghi\" in w@8 s@0"},
      {p, 11, 1, kWordGranularity, "2 \"abc def ghi\" in p@11 w@0"},
      {s, 14, 1, kSentenceGranularity,
       "2 \"Abc def. Ghi jkl.\" in s@9 \"Abc def. Ghi jkl.\" in s@17"},
      {s, 2, 1, kSentenceBoundary, "2 \"Abc def. Ghi jkl.\" in s@0 \"Abc def. Ghi jkl.\" in s@9"},
      {w, 2, 1, kLineGranularity, "2 \"abc def ghi\" in w@0 \"abc def ghi\" in w@7"},
      {w, 9, 1, kLineGranularity, "2 \"abc def ghi\" in w@8 s@0"},
      {w, 9, 1, kLineBoundary, "2 \"abc def ghi\" in w@8 \"abc def ghi\" in w@11"},
      {p, 2, 1, kParagraphGranularity, "2 \"abc def ghi\" in p@0 w@0"},
      {p, 2, 1, kParagraphBoundary, "2 \"abc def ghi\" in p@0 \"abc def ghi\" in p@11"},
      {p, 2, 1, kDocumentBoundary, "2 \"abc def ghi\" in p@0 \"xyz\" in q@3"},
  };
  for (const Case& c : cases) {
    Position at = Position::Make(c.node, c.offset);
    EXPECT_EQ(ShownBoth(Ends(at, at, c.granularity, c.affinity)), c.shown)
        << At(at) << " granularity " << c.granularity;
  }
  // A range is widened at both ends: from inside "abc" to inside "ghi".
  EXPECT_EQ(ShownBoth(Ends(Position::Make(p, 1), Position::Make(p, 9), kWordGranularity)),
            "2 \"abc def ghi\" in p@0 w@0");
}

// The paragraph break after the last cell of a table is the table's end: word and paragraph
// selections there run on to the first place after the table.
TEST_F(SelectionWideningTest, ThroughTheBreakAfterATable) {
  ShowTextPage("<table><tr><td id=d>ab</td></tr></table><p id=z>zz</p>");
  Position end_of_cell = Position::Make(TextOf("d"), 2);
  EXPECT_EQ(ShownBoth(Ends(end_of_cell, end_of_cell, kWordGranularity)), "2 \"ab\" in d@2 z@0");
  Position in_cell = Position::Make(TextOf("d"), 1);
  EXPECT_EQ(ShownBoth(Ends(in_cell, in_cell, kParagraphGranularity)), "2 \"ab\" in d@0 z@0");
  EXPECT_EQ(ShownBoth(Ends(in_cell, in_cell, kParagraphBoundary)), "2 \"ab\" in d@0 \"ab\" in d@2");
}

// A caret in an empty table cell widened to a word stays in its cell: the paragraph break after
// it (into the next cell) is not taken, as it is after a word that ends its paragraph.
TEST_F(SelectionWideningTest, AWordInAnEmptyTableCellStaysInTheCell) {
  ShowTextPage(
      "<table><tr><td id=e style='width:30px;height:10px'></td><td id=f>xy</td></tr></table>"
      "<p id=z>zz</p>");
  Position in_empty = Position::FirstInNode(ById("e"));
  EXPECT_EQ(ShownBoth(Ends(in_empty, in_empty, kWordGranularity)), "1 e@0 e@0");
  // The cell with text takes the break after its last word.
  Position end_of_f = Position::Make(TextOf("f"), 2);
  EXPECT_EQ(ShownBoth(Ends(end_of_f, end_of_f, kWordGranularity)), "2 \"xy\" in f@2 z@0");
}

// A caret at a line start that is also the end of the content belongs to the paragraph before:
// paragraph granularity starts there, the paragraph boundary does not.
TEST_F(SelectionWideningTest, ParagraphAtTheContentEndStartsAtThePreviousParagraph) {
  ShowTextPage("<p id=p>abc</p><p id=q style='height:10px'></p>");
  DisplayPosition last =
      MakeDisplayPosition({Position::FirstInNode(ById("q")), Affinity::kDownstream});
  EXPECT_EQ(At(ExpandStartToGranularity(last, kParagraphGranularity)), "\"abc\" in p@0");
  EXPECT_EQ(At(ExpandStartToGranularity(last, kParagraphBoundary)), At(last.position()));
  FlatDisplayPosition flat =
      MakeDisplayPositionInFlatTree({ToFlatPosition(last.position()), Affinity::kDownstream});
  EXPECT_EQ(At(ExpandStartToGranularityInFlatTree(flat, kParagraphGranularity)), "\"abc\" in p@0");

  // The same on an empty last line made by a second line break: the caret before that break
  // takes the paragraph above it; the paragraph boundary stays at the break.
  ShowTextPage("<p id=p>abc<br><br></p>");
  Node* second_break = ById("p")->lastChild();
  DisplayPosition empty_line = MakeDisplayPosition({Position::Make(ById("p"), 2)});
  ASSERT_EQ(empty_line.position(), Position(second_break, AnchorKind::Before));
  EXPECT_EQ(At(ExpandStartToGranularity(empty_line, kParagraphGranularity)), "\"abc\" in p@0");
  EXPECT_EQ(At(ExpandStartToGranularity(empty_line, kParagraphBoundary)), "br@0/1");
}

// Without a root element the document boundaries are null (validation keeps the unwidened
// ends); granularities past the last one leave the place as it is.
TEST_F(SelectionWideningTest, DocumentBoundaryWithoutRootElement) {
  ShowTextPage("<p id=p>abc</p>");
  Node* text = TextOf("p");
  DisplayPosition at =
      DisplayPosition::FromPosition(Position::Make(text, 1), Affinity::kDownstream);
  EXPECT_EQ(At(ExpandStartToGranularity(at, 9)), "\"abc\" in p@1");
  EXPECT_EQ(At(ExpandEndToGranularity(Position(), at, 9)), "\"abc\" in p@1");
  Run("document.removeChild(document.documentElement);"
      "document.appendChild(document.createComment('c'))");
  Node* comment = frame_->document()->lastChild();
  DisplayPosition in_comment =
      DisplayPosition::FromPosition(Position::Make(comment, 0), Affinity::kDownstream);
  EXPECT_TRUE(ExpandStartToGranularity(in_comment, kDocumentBoundary).IsNull());
  EXPECT_TRUE(ExpandEndToGranularity(Position(), in_comment, kDocumentBoundary).IsNull());
  FlatDisplayPosition flat =
      FlatDisplayPosition::FromPosition(FlatPosition::Make(comment, 0), Affinity::kDownstream);
  EXPECT_TRUE(ExpandStartToGranularityInFlatTree(flat, kDocumentBoundary).IsNull());
  EXPECT_TRUE(ExpandEndToGranularityInFlatTree(FlatPosition(), flat, kDocumentBoundary).IsNull());
}

// A word in slotted text: the node tree sees the light text alone, the flat tree the shadow
// text around the slot as part of the same word.
TEST_F(SelectionWideningTest, FlatTreeWordsRunThroughSlots) {
  ShowTextPage("<p id=h><span id=l>ab</span></p>");
  Run("document.getElementById('h').attachShadow({mode: 'open'}).innerHTML ="
      " 'cd<slot></slot>ef'");
  Relayout();
  Position at = Position::Make(TextOf("l"), 1);
  EXPECT_EQ(Shown(DisplaySelection::FromEndpoints(Ends(at, at, kWordGranularity))),
            "2 \"ab\" in l@0 \"ab\" in l@2");
  EXPECT_EQ(Shown(FlatDisplaySelection::FromEndpoints(Ends(at, at, kWordGranularity))),
            "2 \"cd\" in node@0 \"ef\" in node@2");
  // Made over the flat tree, from a place in the shadow text.
  FlatSelectionEndpoints flat;
  flat.base = flat.extent = FlatPosition::Make(ById("h")->OpenOrClosedShadowRoot()->lastChild(), 1);
  flat.granularity = kWordGranularity;
  EXPECT_EQ(Shown(FlatDisplaySelection::FromEndpoints(flat)),
            "2 \"cd\" in node@0 \"ef\" in node@2");
}

// Selections that leave the editing region their base is in.
TEST_F(SelectionWideningTest, KeepsSelectionsInsideTheBaseEditingRegion) {
  ShowTextPage("<p id=a>abc</p><div id=e contenteditable>def</div><p id=b>ghi</p>");
  Node* a = TextOf("a");
  Node* e = TextOf("e");
  Node* b = TextOf("b");
  struct Case {
    Node* base;
    int32_t base_offset;
    Node* extent;
    int32_t extent_offset;
    const char* shown;
    const char* extent_after;
  } cases[] = {
      // Based outside: an end inside the editable element is cut back to the last place
      // before it, a start inside it forward to the first place after it.
      {a, 1, e, 2, "2 \"abc\" in a@1 \"abc\" in a@3", "\"abc\" in a@3"},
      {b, 1, e, 2, "2 \"ghi\" in b@0 \"ghi\" in b@1", "\"ghi\" in b@0"},
      // Based inside: dragged out, the end (or start) is clamped to the element and the
      // extent follows it.
      {e, 1, b, 2, "2 \"def\" in e@1 \"def\" in e@3", "\"def\" in e@3"},
      {e, 1, a, 2, "2 \"def\" in e@0 \"def\" in e@1", "\"def\" in e@0"},
      // Both ends in the same region: untouched.
      {a, 1, b, 2, "2 \"abc\" in a@1 \"ghi\" in b@2", "\"ghi\" in b@2"},
  };
  for (const Case& c : cases) {
    SelectionEndpoints endpoints =
        Ends(Position::Make(c.base, c.base_offset), Position::Make(c.extent, c.extent_offset), 0);
    EXPECT_EQ(ShownBoth(endpoints), c.shown) << At(endpoints.base);
    EXPECT_EQ(At(DisplaySelection::FromEndpoints(endpoints).extent()), c.extent_after);
    EXPECT_EQ(At(FlatDisplaySelection::FromEndpoints(endpoints).extent()), c.extent_after);
  }
  // Based in a non-editable island of editable content: the end is cut back into the island.
  ShowTextPage("<div id=e contenteditable>a<span id=n contenteditable=false>bc</span>d</div>");
  Node* island = TextOf("n");
  EXPECT_EQ(
      ShownBoth(Ends(Position::Make(island, 1), Position::Make(ById("e")->lastChild(), 1), 0)),
      "2 \"bc\" in n@1 \"bc\" in n@2");
  EXPECT_EQ(
      ShownBoth(Ends(Position::Make(island, 1), Position::Make(ById("e")->firstChild(), 0), 0)),
      "2 \"bc\" in n@0 \"bc\" in n@1");
}

// Equality as the selection operations see it.
TEST_F(SelectionWideningTest, EqualityIgnoresGranularity) {
  ShowTextPage("<p id=p>abc def</p>");
  Position from = Position::Make(TextOf("p"), 4);
  Position to = Position::Make(TextOf("p"), 7);
  DisplaySelection by_character = DisplaySelection::FromEndpoints(Ends(from, to, 0));
  DisplaySelection by_word = DisplaySelection::FromEndpoints(Ends(from, to, kWordGranularity));
  EXPECT_TRUE(DisplaySelection::Equals(by_character, by_word));
  EXPECT_FALSE(by_character.SameValue(by_word));
  SelectionEndpoints directional = Ends(from, to, 0);
  directional.directional = 1;
  EXPECT_FALSE(
      DisplaySelection::Equals(by_character, DisplaySelection::FromEndpoints(directional)));
  EXPECT_FALSE(
      DisplaySelection::Equals(by_character, DisplaySelection::FromEndpoints(Ends(from, from, 0))));
  // Two carets at one place with different affinities differ; all empty selections are equal.
  EXPECT_FALSE(DisplaySelection::Equals(DisplaySelection::FromEndpoints(Ends(to, to, 0, 0)),
                                        DisplaySelection::FromEndpoints(Ends(to, to, 0, 1))));
  EXPECT_TRUE(DisplaySelection::Equals(DisplaySelection(), DisplaySelection()));
  FlatDisplaySelection flat_character = FlatDisplaySelection::FromEndpoints(Ends(from, to, 0));
  FlatDisplaySelection flat_word =
      FlatDisplaySelection::FromEndpoints(Ends(from, to, kWordGranularity));
  EXPECT_TRUE(FlatDisplaySelection::Equals(flat_character, flat_word));
}

// A word selection that takes its trailing white space, and whether a kept selection is still
// usable in its document.
TEST_F(SelectionWideningTest, TrailingWhitespaceAndValidity) {
  ShowTextPage("<p id=p>abc def ghi</p>");
  Node* text = TextOf("p");
  SelectionEndpoints word =
      Ends(Position::Make(text, 5), Position::Make(text, 5), kWordGranularity);
  word.trailing_whitespace = 1;
  EXPECT_EQ(ShownBoth(word), "2 \"abc def ghi\" in p@4 \"abc def ghi\" in p@8");
  FlatDisplaySelection flat = FlatDisplaySelection::FromEndpoints(word);
  EXPECT_TRUE(flat.trailing_whitespace());
  // The last word has none after it: the end stays.
  word.base = word.extent = Position::Make(text, 10);
  EXPECT_EQ(ShownBoth(word), "2 \"abc def ghi\" in p@8 \"abc def ghi\" in p@11");

  EXPECT_TRUE(flat.IsValidFor(*frame_->document()));
  EXPECT_TRUE(FlatDisplaySelection().IsValidFor(*frame_->document()));
  Run("document.getElementById('p').remove()");
  EXPECT_FALSE(flat.IsValidFor(*frame_->document()));
}

class SelectionWideningOwnerTest : public SelectionWideningTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    SelectionWideningTest::SetUp();
  }
  void TearDown() override {
    SelectionWideningTest::TearDown();
    UninstallEditingLayer();
  }
};

// The frame's selection made with word granularity shows the whole word, and keeps the
// granularity it was made with.
TEST_F(SelectionWideningOwnerTest, WordSelectionThroughTheOwner) {
  ShowTextPage("<p id=p>abc def ghi</p>");
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  ASSERT_NE(owner, nullptr);
  Position caret = Position::Make(TextOf("p"), 5);
  owner->SetSelection(Ends(caret, caret, kWordGranularity), SelectionOptions::Programmatic, 0,
                      kWordGranularity);
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  EXPECT_EQ(Shown(shown), "2 \"abc def ghi\" in p@4 \"abc def ghi\" in p@7");
  EXPECT_EQ(shown.granularity(), kWordGranularity);
  EXPECT_EQ(owner->granularity(), kWordGranularity);
}

// Over the flat tree, editable content inside a shadow tree is a region of its own: a
// selection made from the page around it is cut back out of it, one made inside it is clamped
// to it.
TEST_F(SelectionWideningTest, FlatTreeSelectionsAndEditableShadowContent) {
  ShowTextPage("<p id=a>abc</p><div id=h></div><p id=b>ghi</p>");
  Run("document.getElementById('h').attachShadow({mode: 'open'}).innerHTML ="
      " '<div contenteditable>def</div>'");
  Relayout();
  Node* shadow_text = ById("h")->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  struct Case {
    FlatPosition base;
    FlatPosition extent;
    const char* shown;
  } cases[] = {
      {FlatPosition::Make(TextOf("a"), 1), FlatPosition::Make(shadow_text, 2),
       "2 \"abc\" in a@1 \"abc\" in a@3"},
      {FlatPosition::Make(TextOf("b"), 1), FlatPosition::Make(shadow_text, 2),
       "2 \"ghi\" in b@0 \"ghi\" in b@1"},
      {FlatPosition::Make(shadow_text, 1), FlatPosition::Make(TextOf("b"), 2),
       "2 \"def\" in div@1 \"def\" in div@3"},
  };
  for (const Case& c : cases) {
    FlatSelectionEndpoints endpoints;
    endpoints.base = c.base;
    endpoints.extent = c.extent;
    EXPECT_EQ(Shown(FlatDisplaySelection::FromEndpoints(endpoints)), c.shown) << At(c.base);
  }
}

}  // namespace
}  // namespace engine
