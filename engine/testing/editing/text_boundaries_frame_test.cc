// Word and sentence boundaries on laid-out pages: word starts and ends across element edges and
// at paragraph ends, word and sentence caret movement, sentence widening, masked text read as
// 'x' runs and Thai words found with their whole Complex_Context run in view.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// A rule that never finds a boundary and keeps what it was shown first and last.
struct SeenByRule {
  std::u16string first, last;
  uint32_t first_offset = 0, last_offset = 0;
  int calls = 0;
};
SeenByRule seen;
uint32_t RecordingRule(const char16_t* characters, uint32_t length, uint32_t offset, bool, bool*) {
  std::u16string text(characters, length);
  if (seen.calls++ == 0) {
    seen.first = text;
    seen.first_offset = offset;
  }
  seen.last = text;
  seen.last_offset = offset;
  return 0;
}

// Asks for more context while it may and records the forced last call.
bool forced_call = false;
uint32_t forced_offset = 0;
uint32_t GreedyRule(const char16_t* characters, uint32_t length, uint32_t offset,
                    bool may_have_more, bool* needs_more) {
  *needs_more = may_have_more;
  if (!may_have_more) {
    forced_call = true;
    forced_offset = offset;
  }
  return may_have_more ? 0 : 1;
}

class TextBoundariesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  // The `index`-th child of the element `id`.
  Node* Child(const std::string& id, int index = 0) {
    Node* node = ById(id)->firstChild();
    for (int i = 0; node != nullptr && i < index; ++i) node = node->nextSibling();
    return node;
  }
  static DisplayPosition Caret(Node* text, int32_t offset) {
    return MakeDisplayPosition({Position::Make(text, offset), Affinity::kDownstream});
  }
  // A position as "text@offset" after making it canonical, so equivalent places read the same.
  static std::string Describe(const Position& position) {
    DisplayPosition place = MakeDisplayPosition({position, Affinity::kDownstream});
    if (place.IsNull()) return "null";
    const Position& p = place.position();
    std::ostringstream out;
    out << NodeName(p.AnchorNode()) << "@" << p.OffsetInContainer();
    return out.str();
  }
  static std::string Describe(Node* text, int32_t offset) {
    return Describe(Position::Make(text, offset));
  }
};

TEST_F(TextBoundariesTest, WordStartsAndEnds) {
  ShowTextPage(
      "<div id=w contenteditable>one two<br>a<b id=b>b</b> c</div>"
      "<p id=p>last word</p>");
  Node* first = Child("w", 0);
  Node* a = Child("w", 2);
  Node* b = Child("b", 0);
  Node* c = Child("w", 4);
  Node* last = Child("p", 0);
  struct Case {
    const char* name;
    bool start;
    WordSide side;
    Node* node;
    int32_t offset;
    Node* expected_node;
    int32_t expected_offset;
  } cases[] = {
      {"start inside a word", true, WordSide::After, first, 5, first, 4},
      {"start after a space, word before", true, WordSide::Before, first, 4, first, 3},
      {"start after a space, word after", true, WordSide::After, first, 4, first, 4},
      {"start at a paragraph end stays", true, WordSide::After, first, 7, first, 7},
      {"start across an element edge", true, WordSide::Before, b, 1, a, 0},
      {"end inside a word", false, WordSide::After, first, 1, first, 3},
      {"end at a paragraph start stays", false, WordSide::Before, first, 0, first, 0},
      {"end across an element edge", false, WordSide::After, a, 0, b, 1},
      {"end before the last word", false, WordSide::Before, c, 2, c, 2},
      {"end at the document's last word", false, WordSide::After, last, 6, last, 9},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    DisplayPosition caret = Caret(t.node, t.offset);
    Position found = t.start ? WordStart(caret, t.side) : WordEnd(caret, t.side);
    EXPECT_EQ(Describe(found), Describe(t.expected_node, t.expected_offset));
  }
}

TEST_F(TextBoundariesTest, WordCaretMovement) {
  ShowTextPage("<div id=w contenteditable>one, two<br>a<b id=b>b</b> c</div><p id=p>out</p>");
  Node* first = Child("w", 0);
  Node* a = Child("w", 2);
  Node* c = Child("w", 4);
  EXPECT_EQ(Describe(NextWordCaretPosition(Caret(first, 0)).position()), Describe(first, 5));
  EXPECT_EQ(Describe(NextWordCaretPosition(Caret(first, 5)).position()), Describe(a, 0));
  EXPECT_EQ(Describe(PreviousWordCaretPosition(Caret(c, 2)).position()), Describe(c, 1));
  EXPECT_EQ(Describe(PreviousWordCaretPosition(Caret(c, 1)).position()), Describe(a, 0));
  EXPECT_EQ(Describe(PreviousWordCaretPosition(Caret(first, 7)).position()), Describe(first, 5));
  // The editable element's last word: the search ends at the end of its editable region, not in
  // the paragraph after it.
  EXPECT_EQ(Describe(NextWordCaretPosition(Caret(c, 1)).position()), Describe(c, 2));
}

// A next word in the following block is reported at that block's start, not at the end of the
// block before it.
TEST_F(TextBoundariesTest, NextWordInTheFollowingBlock) {
  ShowTextPage("<div contenteditable><p id=a>one</p><p id=b>two</p></div>");
  EXPECT_EQ(Describe(NextWordCaretPosition(Caret(Child("a"), 0)).position()),
            Describe(Child("b"), 0));
  EXPECT_EQ(Describe(WordEnd(Caret(Child("a"), 3), WordSide::After)), Describe(Child("a"), 3));
  EXPECT_EQ(Describe(PreviousWordCaretPosition(Caret(Child("b"), 0)).position()),
            Describe(Child("a"), 0));
}

TEST_F(TextBoundariesTest, SentencesAndWidening) {
  ShowTextPage("<p id=s>First one. Second here. Third</p>");
  Node* text = Child("s", 0);
  EXPECT_EQ(Describe(SentenceStart(Caret(text, 14)).position()), Describe(text, 11));
  // At a sentence's start the search looks before it: the previous sentence's start.
  EXPECT_EQ(Describe(SentenceStart(Caret(text, 11)).position()), Describe(text, 0));
  EXPECT_EQ(Describe(NextSentenceCaretPosition(Caret(text, 2)).position()), Describe(text, 11));

  PositionRange middle = WidenRangeToSentence(
      PositionRange::Make(Position::Make(text, 14), Position::Make(text, 14)));
  EXPECT_EQ(Describe(middle.start), Describe(text, 11));
  EXPECT_EQ(Describe(middle.end), Describe(text, 24));

  // Widening never narrows: an end already past the sentence end and a start before the
  // sentence start stay where they are.
  PositionRange wide = WidenEndToSentence(
      PositionRange::Make(Position::Make(text, 12), Position::Make(text, 29)));
  EXPECT_EQ(Describe(wide.end), Describe(text, 29));
  PositionRange across = WidenRangeToSentence(
      PositionRange::Make(Position::Make(text, 3), Position::Make(text, 14)));
  EXPECT_EQ(Describe(across.start), Describe(text, 0));
  EXPECT_EQ(Describe(across.end), Describe(text, 24));
}

// A word or sentence start at a soft wrap is reported at the end of the upper line.
TEST_F(TextBoundariesTest, StartsAtASoftWrapStayOnTheUpperLine) {
  ShowTextPage(
      "<div id=w contenteditable style='width:50px'>aaa bbb</div>"
      "<div id=s contenteditable style='width:50px'>Aa. Bb.</div>");
  DisplayPosition word = NextWordCaretPosition(Caret(Child("w"), 0));
  EXPECT_EQ(Describe(word.position()), Describe(Child("w"), 4));
  EXPECT_EQ(word.affinity(), Affinity::kUpstream);
  DisplayPosition sentence = NextSentenceCaretPosition(Caret(Child("s"), 0));
  EXPECT_EQ(Describe(sentence.position()), Describe(Child("s"), 4));
  EXPECT_EQ(sentence.affinity(), Affinity::kUpstream);
  // Inside a line the affinity makes no difference and stays downstream.
  EXPECT_EQ(NextWordCaretPosition(Caret(Child("w"), 4)).affinity(), Affinity::kDownstream);
}

TEST_F(TextBoundariesTest, MaskedTextReadsAsARunOfX) {
  ShowTextPage(
      "<p id=m>ab <span id=ms style='-webkit-text-security:disc'>cd ef</span> gh</p>"
      "<p id=u>ab <span id=us>cd ef</span> gh</p>");
  EXPECT_TRUE(IsMaskedTextNode(Child("ms")));
  EXPECT_FALSE(IsMaskedTextNode(Child("us")));
  // Inside the masked run no word boundary shows: the start is the run's start.
  EXPECT_EQ(Describe(WordStart(Caret(Child("ms"), 4), WordSide::Before)),
            Describe(Child("m"), 3));
  EXPECT_EQ(Describe(WordStart(Caret(Child("us"), 4), WordSide::Before)),
            Describe(Child("us"), 3));
}

// A rule still asking for context when the editable region's text runs out gets one last call
// with the same offset and must decide there.
TEST_F(TextBoundariesTest, TheLastCallIsForced) {
  ShowTextPage("<p>out</p><div id=e contenteditable>ab</div>");
  forced_call = false;
  Position found = FindTextBoundaryBackward(Position::Make(Child("e"), 2), &GreedyRule);
  EXPECT_TRUE(forced_call);
  EXPECT_EQ(forced_offset, 2u);
  EXPECT_EQ(Describe(found), Describe(Child("e"), 1));
}

// A place with no document element above it has nowhere to search.
TEST_F(TextBoundariesTest, DetachedTextHasNoBoundaries) {
  ShowTextPage("<p id=gone>ab cd</p>");
  Node* text = Child("gone");
  Run("window.kept = document.getElementById('gone'); kept.remove()");
  EXPECT_TRUE(FindTextBoundaryBackward(Position::Make(text, 4), &WordStartRule).IsNull());
  EXPECT_TRUE(FindTextBoundaryForward(Position::Make(text, 1), &WordEndRule).IsNull());
}

TEST_F(TextBoundariesTest, ThaiWordsSeeTheirWholeRun) {
  // "x " then the Thai for "Thai language", split over two text nodes inside the second word's
  // first letters.
  ShowTextPage("<p id=t>x <span id=a>\u0E20\u0E32\u0E29\u0E32\u0E44</span>\u0E17\u0E22 y</p>");
  Node* tail = Child("t", 2);
  EXPECT_EQ(CodePointBefore(Position::Make(tail, 1)), U'\u0E17');
  EXPECT_EQ(CodePointAfter(Position::Make(tail, 1)), U'\u0E22');
  // The word around the caret is the second Thai word, which starts at the span's last letter.
  EXPECT_EQ(Describe(WordStart(Caret(tail, 1), WordSide::Before)), Describe(Child("a"), 4));
  EXPECT_EQ(Describe(WordEnd(Caret(Child("a"), 4), WordSide::After)), Describe(tail, 2));

  // Backwards the text after the caret is gathered up to the end of the Thai run, not into " y";
  // forwards the text before it back to the start of the run, not into "x ".
  seen = SeenByRule();
  FindTextBoundaryBackward(Position::Make(tail, 1), &RecordingRule);
  EXPECT_EQ(seen.first, u"\u0E17\u0E22");
  EXPECT_EQ(seen.first_offset, 1u);
  EXPECT_EQ(seen.last.substr(seen.last.size() - 3), u"\u0E44\u0E17\u0E22");
  EXPECT_EQ(seen.last_offset, seen.last.size() - 1);
  seen = SeenByRule();
  // A boundary the rule places inside the prefix is no boundary after the caret.
  EXPECT_EQ(Describe(FindTextBoundaryForward(Position::Make(tail, 1), &RecordingRule)),
            Describe(tail, 1));
  // The prefix (six letters) and then the first run read from the caret on.
  EXPECT_EQ(seen.first, u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 y");
  EXPECT_EQ(seen.first_offset, 6u);
}

// The flat-tree forms read shadow content where the host's children are slotted: a word runs on
// from the shadow tree's text into the slotted text; the node-tree forms see the light text only.
TEST_F(TextBoundariesTest, FlatTreeWordsRunThroughSlots) {
  ShowTextPage("<div id=host><b id=light>cd ef</b></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<i>ab</i><slot></slot>'");
  Relayout();
  Node* shadow_text = ById("host")->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  Node* light = Child("light");
  auto flat_caret = [](Node* node, int32_t offset) {
    return MakeDisplayPositionInFlatTree({FlatPosition::Make(node, offset), Affinity::kDownstream});
  };
  auto flat = [](const FlatPosition& p) {
    return MakeDisplayPositionInFlatTree({p, Affinity::kDownstream}).position();
  };
  EXPECT_EQ(flat(WordStartInFlatTree(flat_caret(light, 2), WordSide::Before)),
            flat(FlatPosition::Make(shadow_text, 0)));
  EXPECT_EQ(flat(WordEndInFlatTree(flat_caret(shadow_text, 1), WordSide::After)),
            flat(FlatPosition::Make(light, 2)));
  EXPECT_EQ(Describe(WordStart(Caret(light, 2), WordSide::Before)), Describe(light, 0));
  EXPECT_EQ(CodePointBeforeInFlatTree(FlatPosition::Make(light, 0)), U'b');
}

}  // namespace
}  // namespace engine
