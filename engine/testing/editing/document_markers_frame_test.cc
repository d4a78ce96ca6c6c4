// Document markers on laid-out pages: additions that merge or keep overlaps, removals that take a
// partly overlapping marker whole, markers that keep their place as scripts replace, split, merge
// and remove text, text matches marked over a page's text with their rectangles, and clearing by
// type as a cancelled composition does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/heap/gc_collection.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class DocumentMarkersTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingRecords();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingRecords();
  }
  DocumentMarkers& Markers() {
    DocumentMarkers* markers = DocumentMarkers::Of(*frame_->document());
    EXPECT_NE(markers, nullptr);
    return *markers;
  }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Add(Node* node, MarkerType type, uint32_t start, uint32_t end) {
    Markers().AttachMarkerToNode(node, TextMarker(type, start, end));
  }
  // The markers of `node` as "(start,end)" in order, of the given types.
  std::string Of(Node* node, uint32_t types = MarkerTypes::kAll) {
    std::string out;
    for (TextMarker* m : Markers().MarkersFor(node, types)) {
      out += "(" + std::to_string(m->start()) + "," + std::to_string(m->end()) + ")";
    }
    return out;
  }
};

TEST_F(DocumentMarkersTest, SpellingMergesWhileMatchesKeepOverlaps) {
  ShowTextPage("<p id=p>abcdefghij</p>");
  Node* text = TextOf("p");
  Add(text, MarkerType::Spelling, 0, 3);
  Add(text, MarkerType::Spelling, 3, 5);
  EXPECT_EQ(Of(text), "(0,5)");
  Add(text, MarkerType::Spelling, 1, 2);
  Add(text, MarkerType::Spelling, 7, 7);  // empty: never stored
  EXPECT_EQ(Of(text), "(0,5)");
  // Text matches with one start stay two, the later after the earlier.
  TextMarker first(MarkerType::TextMatch, 2, 4);
  first.SetActive(true);
  Markers().AttachMarkerToNode(text, first);
  Add(text, MarkerType::TextMatch, 2, 6);
  std::vector<TextMarker*> matches = Markers().MarkersFor(text, MarkerTypes::kTextMatch);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0]->end(), 4u);
  EXPECT_TRUE(matches[0]->active());
  EXPECT_EQ(matches[1]->end(), 6u);
  EXPECT_EQ(Markers().possibly_present_types(), MarkerTypes::kSpelling | MarkerTypes::kTextMatch);
}

TEST_F(DocumentMarkersTest, PartialOverlapRemovesTheWholeMarker) {
  ShowTextPage("<p id=p>abcdefghij</p><p id=q>klmnop</p>");
  Node* p = TextOf("p");
  Node* q = TextOf("q");
  Add(p, MarkerType::Spelling, 0, 5);
  Add(q, MarkerType::Spelling, 0, 2);
  Add(q, MarkerType::Grammar, 1, 4);
  Markers().RemoveMarkers(p, 2, 1, MarkerTypes::kSpelling);
  EXPECT_EQ(Of(p), "");
  // A marker that ends where the stretch starts is not touched; other types are not either.
  Markers().RemoveMarkers(q, 2, 1, MarkerTypes::kSpelling);
  EXPECT_EQ(Of(q), "(0,2)(1,4)");
  Markers().RemoveMarkers(q, 0, 0, MarkerTypes::kAll);  // no length: nothing
  EXPECT_EQ(Of(q), "(0,2)(1,4)");
  Markers().RemoveMarkers(q, 0, 6, MarkerTypes::kAll);
  // The last marker gone, the document has no entry and no possibly present type.
  EXPECT_TRUE(Markers().AllMarkers().empty());
  EXPECT_EQ(Markers().possibly_present_types(), 0u);
}

// Every type keeps its place the same way as scripts replace text (the node tree's change
// notifications, not a direct call).
TEST_F(DocumentMarkersTest, MarkersFollowReplacedText) {
  struct Case {
    uint32_t start, end;
    const char* script;
    const char* after;
  };
  const Case cases[] = {
      {5, 8, "t.replaceData(2, 2, 'x')", "(4,7)"},
      {3, 8, "t.replaceData(2, 2, 'x')", "(3,7)"},  // the start inside moves past the new text
      {2, 4, "t.replaceData(2, 2, 'x')", "(2,3)"},
      {3, 4, "t.replaceData(2, 2, 'x')", ""},     // both ends meet: removed
      {5, 8, "t.insertData(5, 'zz')", "(7,10)"},  // inserted at the start: not marked
      {5, 8, "t.insertData(8, 'zz')", "(5,8)"},   // at the end: not marked either
      {5, 8, "t.deleteData(0, 2)", "(3,6)"},
      {5, 8, "t.appendData('zz')", "(5,8)"},
  };
  for (uint32_t type :
       {MarkerTypes::kSpelling, MarkerTypes::kTextMatch, MarkerTypes::kComposition}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.script) + " type " + std::to_string(type));
      ShowTextPage("<p id=p>abcdefghij</p>");
      Node* text = TextOf("p");
      Add(text, static_cast<MarkerType>(type), c.start, c.end);
      Run(std::string("var t = document.getElementById('p').firstChild; ") + c.script);
      EXPECT_EQ(Of(text), c.after);
    }
  }
}

TEST_F(DocumentMarkersTest, MovingMarkersToASplitOffNode) {
  ShowTextPage("<p id=p>abcdefgh</p><p id=q></p>");
  Node* source = TextOf("p");
  Run("document.getElementById('q').textContent = 'xxxx'");
  Node* destination = TextOf("q");
  Add(source, MarkerType::Spelling, 1, 4);
  Add(source, MarkerType::Grammar, 3, 6);
  Add(source, MarkerType::TextMatch, 4, 6);
  Markers().MoveMarkers(source, 4, destination);
  EXPECT_EQ(Of(destination), "(1,4)(3,4)");
  EXPECT_EQ(Of(source), "(4,6)");
}

TEST_F(DocumentMarkersTest, ScriptSplitsMergesAndRemovalsCarryMarkers) {
  ShowTextPage("<p id=p>abcdefghij</p>");
  Node* text = TextOf("p");
  Add(text, MarkerType::Spelling, 0, 2);
  Add(text, MarkerType::Spelling, 3, 6);
  Add(text, MarkerType::TextMatch, 5, 8);
  // splitText keeps the head in the old node: the tail's markers go with the tail.
  Run("var t = document.getElementById('p').firstChild; var tail = t.splitText(4)");
  Node* tail = text->nextSibling();
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(Of(text), "(0,2)(3,4)");
  EXPECT_EQ(Of(tail), "(0,2)(1,4)");
  // normalize() merges them again: the tail's markers shift by the head's length.
  Run("document.getElementById('p').normalize()");
  EXPECT_EQ(text->nextSibling(), nullptr);
  EXPECT_EQ(Of(text, MarkerTypes::kTextMatch), "(5,8)");
  // Spelling additions merge what touches: (3,4) and the moved (4,6) are one again.
  EXPECT_EQ(Of(text, MarkerTypes::kSpelling), "(0,2)(3,6)");
  // A node leaving the tree takes its markers with it.
  Run("document.getElementById('p').remove()");
  EXPECT_TRUE(Markers().AllMarkers().empty());
  EXPECT_EQ(Markers().possibly_present_types(), 0u);
}

// Found text is marked per text node of the page, its rectangles lie over the words (every glyph
// a 10px square), the active flag follows a range, and a marker past its node's end has no rect.
TEST_F(DocumentMarkersTest, TextMatchesOverALaidOutPage) {
  ShowTextPage("<p id=p>ab <b id=b>cd</b> ef</p>");
  Node* p = TextOf("p");
  Node* b = TextOf("b");
  Markers().MarkFoundText(PositionRange::Make(Position::Make(p, 1), Position::Make(b, 1)), false);
  EXPECT_EQ(Of(p), "(1,3)");
  EXPECT_EQ(Of(b), "(0,1)");
  std::vector<FloatRect> rects = Markers().TextMatchRects();
  ASSERT_EQ(rects.size(), 2u);
  std::sort(rects.begin(), rects.end(),
            [](const FloatRect& a, const FloatRect& c) { return a.x < c.x; });
  EXPECT_EQ(rects[0].x, 10);
  EXPECT_EQ(rects[0].width, 20);
  EXPECT_EQ(rects[0].height, 10);
  EXPECT_EQ(rects[1].x, 30);
  EXPECT_EQ(rects[1].width, 10);

  EXPECT_TRUE(Markers().ActivateTextMatchMarkers(
      PositionRange::Make(Position::Make(b, 0), Position::Make(b, 2)), true));
  EXPECT_TRUE(Markers().MarkersFor(b, MarkerTypes::kTextMatch)[0]->active());
  EXPECT_FALSE(Markers().MarkersFor(p, MarkerTypes::kTextMatch)[0]->active());
  EXPECT_EQ(Markers()
                .MarkersInRange(PositionRange::Make(Position::Make(p, 3), Position::Make(b, 2)),
                                MarkerTypes::kTextMatch)
                .size(),
            1u);

  Add(p, MarkerType::TextMatch, 2, 40);
  rects = Markers().TextMatchRects();
  EXPECT_EQ(rects.size(), 2u);
  TextMarker* past_end = Markers().MarkersFor(p, MarkerTypes::kTextMatch)[1];
  EXPECT_EQ(past_end->rect_state(), TextMarker::kNoRect);
}

// A cancelled composition clears the composition markers and leaves the rest; ranges and words
// clear theirs.
TEST_F(DocumentMarkersTest, ClearingByTypeRangeAndWord) {
  ShowTextPage("<p id=p>one two three</p>");
  Node* text = TextOf("p");
  Markers().MarkCompositionText(Position::Make(text, 4), Position::Make(text, 7), 0xFF000000, true,
                                0);
  Add(text, MarkerType::Spelling, 0, 3);
  Add(text, MarkerType::TextMatch, 8, 13);
  EXPECT_TRUE(Markers().MarkersFor(text, MarkerTypes::kComposition)[0]->composition_style().thick);
  Markers().ClearMarkersOfTypes(MarkerTypes::kComposition);
  EXPECT_EQ(Of(text), "(0,3)(8,13)");
  EXPECT_EQ(Markers().possibly_present_types(), MarkerTypes::kSpelling | MarkerTypes::kTextMatch);

  RefString three;
  MakeRefString(&three, "three");
  Markers().ClearMarkersUnderWords({three});
  EXPECT_EQ(Of(text), "(0,3)");
  Markers().ClearMarkersInRange(
      PositionRange::Make(Position::Make(text, 2), Position::Make(text, 5)),
      MarkerTypes::kSpelling);
  EXPECT_EQ(Of(text), "");
}

// The frame's removal by words reaches the markers of every kind over those words and leaves the
// rest, in the frame's own document only.
TEST_F(DocumentMarkersTest, TheFrameRemovesMarkersUnderWords) {
  ShowTextPage("<p id=p>helo wrold helo</p>");
  Node* text = TextOf("p");
  Add(text, MarkerType::Spelling, 0, 4);
  Add(text, MarkerType::Grammar, 5, 10);
  Add(text, MarkerType::TextMatch, 11, 15);
  RefString helo;
  MakeRefString(&helo, "helo");
  frame_->RemoveSpellingMarkers({});
  EXPECT_EQ(Of(text), "(0,4)(5,10)(11,15)");
  frame_->RemoveSpellingMarkers({helo});
  EXPECT_EQ(Of(text), "(5,10)");
}

// The record is made with its document and traced through it: its markers (and the nodes they
// mark) outlive a collection; the document's teardown clears them.
TEST_F(DocumentMarkersTest, TheRecordLivesAndEndsWithItsDocument) {
  ShowTextPage("<p id=p>abc</p>");
  Add(TextOf("p"), MarkerType::Spelling, 0, 2);
  EXPECT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Of(TextOf("p")), "(0,2)");

  Document* first = frame_->document();
  DocumentMarkers* first_markers = DocumentMarkers::Of(*first);
  ShowTextPage("<p id=q>def</p>");
  ASSERT_NE(frame_->document(), first);
  EXPECT_TRUE(first_markers->AllMarkers().empty());
  EXPECT_EQ(first_markers->possibly_present_types(), 0u);
  EXPECT_NE(DocumentMarkers::Of(*frame_->document()), first_markers);
  first = nullptr;
  first_markers = nullptr;
  EXPECT_TRUE(CollectGarbageNow());
  Add(TextOf("q"), MarkerType::Grammar, 1, 3);
  EXPECT_EQ(Of(TextOf("q")), "(1,3)");
}

}  // namespace
}  // namespace engine
