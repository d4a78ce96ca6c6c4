// The backward text walker on laid-out pages: paragraphs read back to front with a newline
// between them, images as commas, first letters after the rest of their text, the end inside an
// element, form controls that end the walk, collapsed trailing spaces and offsets from script
// beyond a node's length; and the clipped-content stack of a zero-height clipping box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/backward_character_walker.h"
#include "engine/editing/iterators/backward_text_walker.h"
#include "engine/editing/iterators/text_buffers.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c == u'\n' ? '|' : static_cast<char>(c);
  return out;
}

class BackwardTextWalkerTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Node* Body() { return frame_->document()->Body(); }
  // Every run from `end` back to `start`, in the order read, joined by '/' ('|' for a newline).
  template <typename Walker, typename PositionType>
  static std::string Runs(const PositionType& start, const PositionType& end, uint16_t flags = 0) {
    std::string out;
    for (Walker walker = Walker::Construct(start, end, flags); !walker.AtEnd(); walker.Advance()) {
      if (!out.empty()) out += "/";
      out += Narrow(walker.RunText());
    }
    return out;
  }
  std::string RunsOverBody(uint16_t flags = 0) {
    return Runs<BackwardTextWalker>(Position::FirstInNode(Body()), Position::LastInNode(Body()),
                                    flags);
  }
};

TEST_F(BackwardTextWalkerTest, ParagraphsAndImagesReadBackwards) {
  ShowTextPage("<p id=a>one</p><p id=b>two <img id=i style='width:10px;height:10px'> three</p>");
  EXPECT_EQ(RunsOverBody(), " three/,/two /|/one/|");

  // The text reads into a backward buffer in reading order.
  BackwardTextBuffer buffer;
  for (BackwardTextWalker walker = BackwardTextWalker::Construct(Position::FirstInNode(Body()),
                                                                 Position::LastInNode(Body()), 0);
       !walker.AtEnd(); walker.Advance()) {
    walker.CopyRunTo(&buffer);
  }
  EXPECT_EQ(Narrow(std::u16string(buffer.Text())), "|one|two , three");

  // The comma covers the image in its parent; the newline lies at the start of the second
  // paragraph.
  BackwardTextWalker walker =
      BackwardTextWalker::Construct(Position::FirstInNode(Body()), Position::LastInNode(Body()), 0);
  walker.Advance();
  ASSERT_EQ(walker.single_character(), u',');
  EXPECT_EQ(walker.run_container(), ById("b"));
  EXPECT_EQ(walker.run_start_offset(), 1);
  EXPECT_EQ(walker.run_end_offset(), 2);
  walker.Advance();
  walker.Advance();
  ASSERT_EQ(walker.single_character(), u'\n');
  EXPECT_EQ(walker.run_container(), ById("b"));
  EXPECT_EQ(walker.run_start_offset(), 0);

  // The flat-tree walk reads the same.
  EXPECT_EQ((Runs<FlatTreeBackwardTextWalker>(FlatPosition::FirstInNode(Body()),
                                              FlatPosition::LastInNode(Body()))),
            " three/,/two /|/one/|");
}

// Line breaks and later table cells read as newlines (a tab needs no other treatment when only
// boundaries are looked for); the flat-tree walk reads a host's shadow tree, the node-tree walk
// its own children.
TEST_F(BackwardTextWalkerTest, LineBreaksCellsAndShadowTrees) {
  ShowTextPage(
      "<div>a<br>b</div><table><tr><td>c</td><td>d</td></tr></table>"
      "<div id=h><i>light</i></div>");
  Run("document.getElementById('h').attachShadow({mode: 'open'}).innerHTML = '<b>dark</b>'");
  Relayout();
  // The host's own children are not rendered: only the newline at its start is read. The second
  // cell starts with a newline, the first does not; row, row group and table each end a block.
  EXPECT_EQ(RunsOverBody(), "|/d/|/c/|/|/|/b/|/a/|");
  EXPECT_EQ((Runs<FlatTreeBackwardTextWalker>(FlatPosition::FirstInNode(Body()),
                                              FlatPosition::LastInNode(Body()))),
            "dark/|/d/|/c/|/|/|/b/|/a/|");
}

// An input of the image type supplies alternative text: like an image it reads as a comma,
// whatever box it lays out as.
TEST_F(BackwardTextWalkerTest, ElementsWithAlternativeTextReadAsCommas) {
  ShowTextPage("<div>ab<input type=image alt=go>cd</div>");
  EXPECT_EQ(RunsOverBody(), "cd/,/ab/|");
  EXPECT_EQ((Runs<FlatTreeBackwardTextWalker>(FlatPosition::FirstInNode(Body()),
                                              FlatPosition::LastInNode(Body()))),
            "cd/,/ab/|");
}

// Text inside a box that clips away all of it (no height, or no width, with overflow hidden)
// is not read backwards, just as it is not read forwards; the block's own newline still is.
TEST_F(BackwardTextWalkerTest, TextInAFullyClippedBoxIsNotRead) {
  ShowTextPage(
      "<p>one</p><div style='height: 0; overflow: hidden'>flat</div>"
      "<div style='width: 0; overflow: hidden'>thin</div><p>two</p>");
  const std::string backward = RunsOverBody();
  EXPECT_EQ(backward.find("flat"), std::string::npos) << backward;
  EXPECT_EQ(backward.find("thin"), std::string::npos) << backward;
  EXPECT_NE(backward.find("two"), std::string::npos) << backward;
  EXPECT_NE(backward.find("one"), std::string::npos) << backward;
}

// A line break or an image that ends the walked content is read first, not skipped.
TEST_F(BackwardTextWalkerTest, TrailingLineBreaksAndImagesAreRead) {
  struct Case {
    const char* markup;
    const char* runs;
  } cases[] = {
      {"<div id=d>ab<img style='width: 10px; height: 10px'></div>", ",/ab/|"},
      {"<div id=d>ab<br></div>", "|/ab/|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(c.markup);
    EXPECT_EQ(RunsOverBody(), c.runs);
    // Ending right after the element inside the block: the element is still read, first.
    const std::string inside = std::string(c.runs).substr(0, std::string(c.runs).rfind('/'));
    EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(ById("d"), 0), Position::Make(ById("d"), 2)),
              inside);
  }
}

TEST_F(BackwardTextWalkerTest, FirstLetterComesAfterTheRestOfItsText) {
  ShowTextPage("<style>p::first-letter { color: red }</style><p id=p>Hello</p>");
  BackwardTextWalker walker =
      BackwardTextWalker::Construct(Position::FirstInNode(Body()), Position::LastInNode(Body()), 0);
  ASSERT_FALSE(walker.AtEnd());
  EXPECT_EQ(Narrow(walker.RunText()), "ello");
  EXPECT_EQ(walker.run_start_offset(), 1);
  EXPECT_EQ(walker.run_end_offset(), 5);
  walker.Advance();
  ASSERT_FALSE(walker.AtEnd());
  EXPECT_EQ(Narrow(walker.RunText()), "H");
  EXPECT_EQ(walker.run_start_offset(), 0);
  EXPECT_EQ(walker.run_end_offset(), 1);
  walker.Advance();  // the paragraph's start
  EXPECT_EQ(walker.single_character(), u'\n');
  walker.Advance();
  EXPECT_TRUE(walker.AtEnd());
}

// Ends inside an element start at its child n - 1 at that child's end; ends and starts inside
// text read only between them; offsets past a node's length are clamped.
TEST_F(BackwardTextWalkerTest, EndsInsideElementsAndText) {
  ShowTextPage("<div id=d><span>ab</span><span>cd</span><span>ef</span></div>");
  Element* d = ById("d");
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(d, 0), Position::Make(d, 2)), "cd/ab");
  Node* cd = d->firstChild()->nextSibling()->firstChild();
  Node* ef = d->lastChild()->firstChild();
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(cd, 1), Position::Make(ef, 1)), "e/d");
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(cd, 1), Position::Make(ef, 99)), "ef/d");
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(cd, -5), Position::Make(ef, 1)), "e/cd");
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(d, 0), Position::Make(d, 42)), "ef/cd/ab");
  EXPECT_EQ(Runs<BackwardTextWalker>(Position(), Position::Make(d, 2)), "");
  // A start the walk never meets (a node outside the document) ends the walk at the top of the
  // tree, after the newlines of the blocks it leaves.
  Element* detached =
      frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("b")).get());
  EXPECT_EQ(Runs<BackwardTextWalker>(Position::Make(detached, 0), Position::Make(d, 1)), "ab/|/|");
}

TEST_F(BackwardTextWalkerTest, StopsAtFormControlsWhenAsked) {
  ShowTextPage("<div>ab<input id=i value=xy>cd</div>");
  EXPECT_EQ(RunsOverBody(BackwardTextWalker::kStopsAtFormControls), "cd");
  EXPECT_NE(RunsOverBody(), "cd");
}

// Spaces that collapse after the text belong to the end of the run read first.
TEST_F(BackwardTextWalkerTest, CollapsedTrailingSpacesJoinTheFirstRun) {
  ShowTextPage("<div id=d>ab   </div><pre id=p>cd   </pre>");
  Node* ab = ById("d")->firstChild();
  EXPECT_EQ(BackwardsWalkEndOffset(ab), 5);
  BackwardTextWalker walker =
      BackwardTextWalker::Construct(Position::Make(ab, 0), Position::LastInNode(ById("d")), 0);
  ASSERT_FALSE(walker.AtEnd());
  EXPECT_EQ(walker.run_end_offset(), 5);
  EXPECT_EQ(Narrow(walker.RunText()), "ab   ");
  // Preserved spaces are shown, not collapsed: nothing is added beyond the text's end.
  EXPECT_EQ(BackwardsWalkEndOffset(ById("p")->firstChild()), 5);
  EXPECT_EQ(CollapsedSpaceLength(ById("p")->firstChild()->GetLayoutNode(), 2), 0);
  EXPECT_LT(CollapsedSpaceLength(ab->GetLayoutNode(), 9), 0);
}

TEST_F(BackwardTextWalkerTest, ClippedStackInsideZeroHeightClippingBox) {
  ShowTextPage(
      "<div id=c style='height:0; overflow:hidden'><p id=p>in<span id=s>x</span></p>"
      "<div id=a style='position:absolute'>out</div></div>");
  ClippedContentStack stack;
  stack.SetUpForNode(ById("s"));
  // document, html, body, the clipping box, p, span.
  EXPECT_EQ(stack.Count(), 6);
  EXPECT_TRUE(stack.Top());
  EXPECT_TRUE(FullyClipsContents(ById("c")));
  EXPECT_FALSE(FullyClipsContents(ById("p")));
  ClippedContentStack escaping;
  escaping.SetUpForNode(ById("a"));
  EXPECT_FALSE(escaping.Top());
  escaping.Pop();
  EXPECT_TRUE(escaping.Top());
  for (int i = 0; i < 10; ++i) escaping.Pop();
  EXPECT_FALSE(escaping.Top());
  EXPECT_EQ(escaping.Count(), 0);
  // Deep pushes grow the stack past one word.
  for (int i = 0; i < 70; ++i) stack.Push(ById("s"));
  EXPECT_EQ(stack.Count(), 76);
  EXPECT_TRUE(stack.Top());
}

// Counting back characters: within a run, across a run's end onto the next, over the newline
// between paragraphs, and beyond the start.
TEST_F(BackwardTextWalkerTest, CharacterWalkerCountsBack) {
  ShowTextPage("<p id=a>one</p><p id=b>two</p>");
  Node* one = ById("a")->firstChild();
  Node* two = ById("b")->firstChild();
  BackwardCharacterWalker walker =
      BackwardCharacterWalker::Construct(Position::Make(one, 0), Position::Make(two, 3), 0);
  EXPECT_TRUE(walker.at_break());
  EXPECT_EQ(walker.CurrentCharacter(), u'o');
  EXPECT_EQ(walker.EndPosition(), Position::Make(two, 3));
  walker.Advance(2);
  EXPECT_EQ(walker.CurrentCharacter(), u't');
  EXPECT_EQ(walker.EndPosition(), Position::Make(two, 1));
  EXPECT_FALSE(walker.at_break());
  walker.Advance(1);  // exactly the rest of the run: the newline at the second paragraph's start
  EXPECT_EQ(walker.CurrentCharacter(), u'\n');
  EXPECT_EQ(walker.EndPosition(), Position::Make(ById("b"), 0));
  walker.Advance(2);
  EXPECT_EQ(walker.CurrentCharacter(), u'n');
  EXPECT_EQ(walker.EndPosition(), Position::Make(one, 2));
  EXPECT_EQ(walker.total(), 5);
  walker.Advance(50);
  EXPECT_TRUE(walker.AtEnd());
  EXPECT_TRUE(walker.at_break());
  EXPECT_EQ(walker.run_offset(), 0);
  EXPECT_EQ(walker.EndPosition(), Position::Make(one, 0));
}

}  // namespace
}  // namespace engine
