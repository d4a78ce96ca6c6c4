// The frame selection's queries and user operations over laid-out pages (text is 10px squares on
// 10px lines): selected text and markup, the clipboard's forms through data transfer, bounds,
// containment, reveal, the current form, extending and selecting all with `selectstart`, word
// selection, and focus giving an editing host the caret.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/html/forms/form_element.h"
#include "engine/layout/hit_test_result.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SelectionQueriesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void Select(const Position& base, const Position& extent) {
    SelectionEndpoints endpoints;
    endpoints.base = base;
    endpoints.extent = extent;
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void SelectContents(const char* id) {
    Node* node = ById(id);
    Select(node, 0, node, static_cast<int32_t>(node->CountChildren()));
  }
  static std::string Text(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) {
      char16_t c = text[i];
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    }
    return out;
  }
  std::string Shown() {
    const DisplaySelection& s = Owner().DisplaySelectionAfterUpdate();
    auto at = [](const Position& p) {
      if (p.IsNull()) return std::string("null");
      return NodeName(p.AnchorNode()) + "@" + std::to_string(p.OffsetInContainer());
    };
    return std::to_string(s.kind()) + " " + at(s.start()) + " " + at(s.end());
  }
};

// Selected text never holds U+0000, even from a text node that does; a caret selects nothing.
TEST_F(SelectionQueriesTest, SelectedTextDropsNulCharacters) {
  Node* text = ShowText("<p id=p>x</p>", "p", "a\\0b\\0\\0c");
  Select(text, 0, text, 6);
  EXPECT_EQ(Text(Owner().SelectedText(RangeTextWalkerFlags())), "abc");
  EXPECT_EQ(Text(Owner().SelectedTextForClipboard()), "abc");
  Select(text, 1, text, 1);
  EXPECT_EQ(Text(Owner().SelectedText(RangeTextWalkerFlags())), "");
}

// The clipboard forms reach data transfer: text with CR LF line ends and plain spaces, markup
// with the document's address.
TEST_F(SelectionQueriesTest, WriteSelectionTakesTheClipboardForms) {
  // The plain walk of the selected nodes, as written where no styled serializer is installed
  // (the styled one has tests of its own).
  SetSelectedMarkupSerializer(nullptr);
  ShowTextPage("<div id=d><p>a</p><p class=x>b</p></div><div id=t>a<br>b<br>c&nbsp;d</div>");
  SelectContents("d");
  EXPECT_EQ(Text(Owner().SelectedMarkupForClipboard()), "<p>a</p><p class=\"x\">b</p>");
  DataTransfer* transfer = DataTransfer::CreateWritable();
  transfer->WriteSelection(Owner());
  EXPECT_EQ(transfer->GetData(u"text/html"), u"<p>a</p><p class=\"x\">b</p>");
  EXPECT_EQ(transfer->data_object()->items()[0]->base_url(), "https://a.example/");

  SelectContents("t");
  DataTransfer* lines = DataTransfer::CreateWritable();
  lines->WriteSelection(Owner());
  EXPECT_EQ(lines->GetData(u"text/plain"), u"a\r\nb\r\nc d");
  EXPECT_EQ(lines->GetData(u"text/html"), u"a<br>b<br>c&nbsp;d");

  // A partly selected text gives its selected part; whole elements their markup.
  Select(TextOf("t"), 0, ById("t")->lastChild(), 1);
  EXPECT_EQ(Text(Owner().SelectedMarkupForClipboard()), "a<br>b<br>c");
  // A partly selected element keeps its tags around its selected inside.
  ShowTextPage("<div id=n>a<b id=b title='t&amp;'>b<i>cd</i></b>e &lt;</div>");
  Node* cd = ById("b")->lastChild()->firstChild();
  Select(TextOf("n"), 0, cd, 1);
  EXPECT_EQ(Text(Owner().SelectedMarkupForClipboard()),
            "a<b id=\"b\" title=\"t&amp;\">b<i>c</i></b>");
  Select(cd, 1, ById("n")->lastChild(), 3);
  EXPECT_EQ(Text(Owner().SelectedMarkupForClipboard()),
            "<b id=\"b\" title=\"t&amp;\"><i>d</i></b>e &lt;");

  // A selection inside a text field writes its text only (text_control_selection_frame_test.cc).
}

// The copied markup of ranges whose ends lie at several depths: what comes before the start and
// after the end is left out at every level between them and their common ancestor, partly
// selected elements keep their tags, wholly selected ones come whole.
TEST_F(SelectionQueriesTest, CopiedMarkupLeavesOutWhatLiesOutsideTheEndsAtEveryDepth) {
  // The plain walk of the selected nodes, as written where no styled serializer is installed
  // (the styled one has tests of its own).
  SetSelectedMarkupSerializer(nullptr);
  ShowTextPage(
      "<div id=n><p id=p1>ab<b id=b>cd<i id=i>ef</i>gh</b>ij</p>"
      "<p id=p2>kl<u id=u>mn</u>qr</p><p id=p3>op</p></div>");
  auto text_in = [this](const char* id, int child) {
    Node* node = ById(id)->firstChild();
    for (int i = 0; i < child; ++i) node = node->nextSibling();
    return node;
  };
  struct Case {
    const char* what;
    Node* start;
    int32_t start_offset;
    Node* end;
    int32_t end_offset;
    const char* markup;
  } cases[] = {
      {"from a text of the first paragraph to the last", text_in("p1", 0), 1, text_in("p3", 0), 1,
       "<p id=\"p1\">b<b id=\"b\">cd<i id=\"i\">ef</i>gh</b>ij</p>"
       "<p id=\"p2\">kl<u id=\"u\">mn</u>qr</p><p id=\"p3\">o</p>"},
      {"from three levels down to two levels down", text_in("i", 0), 1, text_in("u", 0), 1,
       "<p id=\"p1\"><b id=\"b\"><i id=\"i\">f</i>gh</b>ij</p>"
       "<p id=\"p2\">kl<u id=\"u\">m</u></p>"},
      // The selection's end moves to the start of the next paragraph's text.
      {"between children of elements", ById("b"), 1, ById("n"), 2,
       "<p id=\"p1\"><b id=\"b\"><i id=\"i\">ef</i>gh</b>ij</p>"
       "<p id=\"p2\">kl<u id=\"u\">mn</u>qr</p><p id=\"p3\"></p>"},
      {"inside one paragraph", text_in("p1", 0), 0, text_in("b", 2), 1,
       "ab<b id=\"b\">cd<i id=\"i\">ef</i>g</b>"},
      {"the second paragraph's inside", text_in("p2", 0), 1, text_in("p2", 2), 1,
       "l<u id=\"u\">mn</u>q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.start, c.start_offset, c.end, c.end_offset);
    EXPECT_EQ(Text(Owner().SelectedMarkupForClipboard()), c.markup);
  }
}

// Bounds: the rectangle of a selected word, cut to the visible content; scrolled out of view the
// visible part is empty while the unclipped bounds keep the whole rectangle.
TEST_F(SelectionQueriesTest, BoundsAreClippedToTheVisibleContent) {
  ShowTextPage("<p id=p>abc def</p><div style='height:2000px'></div><p id=q>far</p>");
  Select(TextOf("p"), 4, TextOf("p"), 7);
  EXPECT_EQ(RectText(Owner().UnclippedBounds()), "40,10 30x10");
  EXPECT_EQ(RectText(Owner().Bounds()), "40,10 30x10");
  Select(TextOf("q"), 0, TextOf("q"), 3);
  EXPECT_EQ(RectText(Owner().UnclippedBounds()), "0,2040 30x10");
  EXPECT_EQ(RectText(Owner().Bounds()), "0,0 0x0");

  // Revealing the selection scrolls it into view; the bounds then show it.
  Owner().RevealSelection(ScrollAlignment::kToEdgeIfNeeded, 1);
  Relayout();
  EXPECT_EQ(RectText(Owner().Bounds()), "0,2040 30x10");
  // A caret's bounds are its caret rectangle.
  Select(TextOf("p"), 1, TextOf("p"), 1);
  gfx2d::IntRect caret = Owner().CaretBoundsInDocument();
  EXPECT_EQ(caret.x, 10);
  EXPECT_EQ(caret.height, 10);
}

// Reveal mode 0 scrolls the extent's caret into view, not the start.
TEST_F(SelectionQueriesTest, RevealShowsTheExtent) {
  ShowTextPage(
      "<div id=d>a<div style='height:2000px'></div>b</div><div id=h style='display:none'>x</div>");
  Node* first = TextOf("d");
  Node* last = ById("d")->lastChild();
  Select(first, 0, last, 1);
  EXPECT_FALSE(frame_->loader().was_scrolled_by_user);
  Owner().RevealSelection(ScrollAlignment::kToEdgeIfNeeded, 0);
  Relayout();
  EXPECT_EQ(Run("String(window.scrollY)"), "1420");
  // The same range made from its end: the extent is at the top now.
  Select(last, 1, first, 0);
  Owner().RevealSelection(ScrollAlignment::kToEdgeIfNeeded, 0);
  Relayout();
  EXPECT_EQ(Run("String(window.scrollY)"), "0");
  // Revealing the user's selection counts as the user scrolling the document.
  EXPECT_TRUE(frame_->loader().was_scrolled_by_user);
}

// Contains: false for a caret, true on the exact ends of a range, false beyond them. A hit
// result made at the point answers the same through the frame's selection, with the paragraph
// as the node hit.
TEST_F(SelectionQueriesTest, ContainsHoldsTheEndsOfARange) {
  ShowTextPage("<p id=p>abcdefgh</p>");
  Select(TextOf("p"), 2, TextOf("p"), 5);
  Node* paragraph = TextOf("p")->parentNode();
  auto hit_at = [paragraph](int32_t x) {
    const runtime_base::SubpixelPair point{runtime_base::SubpixelLength::FromInt(x),
                                           runtime_base::SubpixelLength::FromInt(5)};
    HitTestResult result;
    result.FinishAreaTest(paragraph, point);
    return result;
  };
  struct Case {
    int32_t x;
    bool inside;
  } cases[] = {{21, true}, {35, true}, {49, true}, {5, false}, {75, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Owner().Contains({c.x, 5}), c.inside);
    HitTestResult result = hit_at(c.x);
    EXPECT_EQ(result.inner_node(), paragraph);
    EXPECT_EQ(result.IsSelected(), c.inside);
  }
  Select(TextOf("p"), 3, TextOf("p"), 3);
  EXPECT_FALSE(Owner().Contains({30, 5}));
  EXPECT_FALSE(hit_at(30).IsSelected());
  // Nothing hit, nothing selected.
  EXPECT_FALSE(HitTestResult().IsSelected());
}

// The current form: the focused input's form through its form attribute; without focus the
// form found after the selection's start, in a child frame's document too.
TEST_F(SelectionQueriesTest, CurrentFormFollowsFocusAndTreeOrder) {
  ShowTextPage(
      "<form id=f1></form><p id=p>x</p><form id=f2><input id=i form=f1></form>"
      "<div id=after>y</div><form id=f3></form>");
  Run("document.getElementById('i').focus()");
  EXPECT_EQ(Owner().CurrentForm(), ById("f1"));
  Run("document.activeElement.blur()");
  Select(TextOf("p"), 0, TextOf("p"), 0);
  EXPECT_EQ(Owner().CurrentForm(), ById("f2"));
  Select(TextOf("after"), 0, TextOf("after"), 0);
  EXPECT_EQ(Owner().CurrentForm(), ById("f3"));
  Owner().Clear();
  EXPECT_EQ(Owner().CurrentForm(), nullptr);
}

// A user's extension of a caret fires selectstart at the extent's container; a listener that
// cancels it keeps the caret. Extending a range fires nothing; a programmatic move fires nothing.
TEST_F(SelectionQueriesTest, SelectStartCancelsAUserExtension) {
  ShowTextPage("<p id=p>abcdef</p>");
  Run("window.starts = 0; window.cancel = true;"
      "document.addEventListener('selectstart', e => {"
      "  starts++; if (cancel) e.preventDefault(); })");
  Node* text = TextOf("p");
  Select(text, 2, text, 2);
  EXPECT_FALSE(Owner().Modify(SelectionOwner::kAlterationExtend, kMoveForward,
                              kCharacterGranularity, SelectionOwner::kSetByUser));
  EXPECT_EQ(Run("String(starts)"), "1");
  EXPECT_EQ(Shown(), "1 \"abcdef\" in p@2 \"abcdef\" in p@2");

  Run("cancel = false");
  EXPECT_TRUE(Owner().Modify(SelectionOwner::kAlterationExtend, kMoveForward, kCharacterGranularity,
                             SelectionOwner::kSetByUser));
  EXPECT_EQ(Shown(), "2 \"abcdef\" in p@2 \"abcdef\" in p@3");
  EXPECT_TRUE(Owner().Modify(SelectionOwner::kAlterationExtend, kMoveForward, kCharacterGranularity,
                             SelectionOwner::kSetByUser));
  EXPECT_EQ(Shown(), "2 \"abcdef\" in p@2 \"abcdef\" in p@4");
  EXPECT_EQ(Run("String(starts)"), "2");

  Select(text, 1, text, 1);
  EXPECT_TRUE(Owner().Modify(SelectionOwner::kAlterationExtend, kMoveBackward,
                             kCharacterGranularity, SelectionOwner::kSetProgrammatically));
  EXPECT_EQ(Run("String(starts)"), "2");
  // A listener that takes the text away leaves no selection on removed nodes.
  Run("document.addEventListener('selectstart', () => document.getElementById('p').remove())");
  Select(text, 2, text, 2);
  EXPECT_FALSE(Owner().Modify(SelectionOwner::kAlterationExtend, kMoveForward,
                              kCharacterGranularity, SelectionOwner::kSetByUser));
  EXPECT_NE(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
  ShowTextPage("<p id=p>abcdef</p>");
  text = TextOf("p");
  // At the document's start nothing moves: false for script, true for the user.
  Select(text, 0, text, 0);
  EXPECT_FALSE(Owner().Modify(SelectionOwner::kAlterationMove, kMoveBackward, kCharacterGranularity,
                              SelectionOwner::kSetProgrammatically));
  EXPECT_TRUE(Owner().Modify(SelectionOwner::kAlterationMove, kMoveBackward, kCharacterGranularity,
                             SelectionOwner::kSetByUser));
}

// A user's extension from inside an editable region stays in the base's region.
TEST_F(SelectionQueriesTest, ASelectionStaysInTheBasesEditingRegion) {
  ShowTextPage("<div id=e contenteditable>ab</div><p id=p>cd</p>");
  Node* text = TextOf("e");
  Select(text, 1, text, 1);
  for (int i = 0; i < 3; ++i) {
    Owner().Modify(SelectionOwner::kAlterationExtend, kMoveForward, kCharacterGranularity,
                   SelectionOwner::kSetByUser);
  }
  EXPECT_EQ(Shown(), "2 \"ab\" in e@1 \"ab\" in e@2");
  // Ends set across the region's edge are held inside it too.
  Select(text, 0, TextOf("p"), 1);
  EXPECT_EQ(Shown(), "2 \"ab\" in e@0 \"ab\" in e@2");
}

// Select-all: the document from its body's listeners' view, the editable region from inside
// one; a cancelled selectstart, or a listener that takes the region out, selects nothing.
TEST_F(SelectionQueriesTest, SelectAllSelectsTheRegionAfterSelectStart) {
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>cd<b>ef</b></div><p id=q>gh</p>");
  Run("window.targets = []; window.mode = '';"
      "document.addEventListener('selectstart', e => {"
      "  targets.push(e.target.id || e.target.localName);"
      "  if (mode == 'cancel') e.preventDefault();"
      "  if (mode == 'remove') document.getElementById('e').remove(); })");
  Owner().SelectAll();
  EXPECT_EQ(Run("targets.join()"), "body");
  EXPECT_EQ(Shown(), "2 \"ab\" in p@0 \"gh\" in q@2");

  Select(TextOf("e"), 1, TextOf("e"), 1);
  Owner().SelectAll();
  EXPECT_EQ(Run("targets.join()"), "body,e");
  EXPECT_EQ(Shown(), "2 \"cd\" in e@0 \"ef\" in b@2");

  Run("mode = 'cancel'");
  Select(TextOf("e"), 1, TextOf("e"), 1);
  Owner().SelectAll();
  EXPECT_EQ(Shown(), "1 \"cd\" in e@1 \"cd\" in e@1");

  Run("mode = 'remove'");
  Select(TextOf("p"), 1, TextOf("p"), 1);
  Node* editable_text = TextOf("e");
  Select(editable_text, 1, editable_text, 1);
  Owner().SelectAll();
  EXPECT_EQ(Run("String(document.getElementById('e'))"), "null");
  EXPECT_NE(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
}

// Select-all takes the whole document whether an editing host ends it, starts it, is all of it
// or sits between other content (the text walker ends a paragraph with a blank line), though the
// document's ends then have no caret place of their own; a character move then collapses the
// selection to the document's end or start.
TEST_F(SelectionQueriesTest, SelectAllTakesEditingHostsAtTheDocumentsEdges) {
  struct Case {
    const char* page;
    const char* text;
    const char* after_forward;
    const char* after_backward;
  };
  const Case cases[] = {
      {"<p id=p>ab</p><div id=e contenteditable>typed</div>", "ab\n\ntyped",
       "1 \"typed\" in e@5 \"typed\" in e@5", "1 \"ab\" in p@0 \"ab\" in p@0"},
      {"<div id=e contenteditable>typed</div>", "typed", "1 \"typed\" in e@5 \"typed\" in e@5",
       "1 \"typed\" in e@0 \"typed\" in e@0"},
      {"<div id=e contenteditable>typed</div><p id=p>ab</p>", "typed\nab",
       "1 \"ab\" in p@2 \"ab\" in p@2", "1 \"typed\" in e@0 \"typed\" in e@0"},
      {"<div contenteditable>x</div><div id=e contenteditable>typed</div>", "x\ntyped",
       "1 \"typed\" in e@5 \"typed\" in e@5", "1 \"x\" in div@0 \"x\" in div@0"},
      {"<p id=p>ab</p><div id=e contenteditable>typed</div><p id=q>cd</p>", "ab\n\ntyped\ncd",
       "1 \"cd\" in q@2 \"cd\" in q@2", "1 \"ab\" in p@0 \"ab\" in p@0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ShowTextPage(c.page);
    Owner().SelectAll();
    EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
    EXPECT_EQ(Text(Owner().SelectedText(RangeTextWalkerFlags())), c.text);
    Owner().Modify(SelectionOwner::kAlterationMove, kMoveForward, kCharacterGranularity, 1);
    EXPECT_EQ(Shown(), c.after_forward);
    ShowTextPage(c.page);
    Owner().SelectAll();
    Owner().Modify(SelectionOwner::kAlterationMove, kMoveBackward, kCharacterGranularity, 1);
    EXPECT_EQ(Shown(), c.after_backward);
  }
  // Inside the last host select-all still selects the host alone.
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>typed</div>");
  Select(TextOf("e"), 2, TextOf("e"), 2);
  Owner().SelectAll();
  EXPECT_EQ(Shown(), "2 \"typed\" in e@0 \"typed\" in e@5");
}

// Only a range keeps an end that has no caret place beside an editing host: a caret there is no
// selection, two such ends with nothing between them make none, and the editing boundaries still
// hold a range made by hand.
TEST_F(SelectionQueriesTest, OnlyRangesKeepEndsBesideEditingHosts) {
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>typed</div>");
  auto selected = [&] { return Text(Owner().SelectedText(RangeTextWalkerFlags())); };
  const Position after_host = Position::Make(frame_->document()->Body(), 2);
  const Position document_end(frame_->document()->documentElement(), AnchorKind::AfterChildren);
  Select(after_host, after_host);
  EXPECT_EQ(Shown(), "0 null null");
  Select(after_host, document_end);
  EXPECT_EQ(Shown(), "0 null null");
  // From the page into the host: cut back at the host.
  Select(Position::Make(TextOf("p"), 1), Position::Make(TextOf("e"), 2));
  EXPECT_EQ(selected(), "b");
  // From the host to the document's end: held inside the host.
  Select(Position::Make(TextOf("e"), 2), document_end);
  EXPECT_EQ(selected(), "ped");
  // From the page to past the host: the host is taken in whole.
  Select(Position::Make(TextOf("p"), 1), after_host);
  EXPECT_EQ(selected(), "b\n\ntyped");
}

// A word is selected at a place inside it or next to it; on the space between words a neighbour
// is taken, never the space.
TEST_F(SelectionQueriesTest, SelectWordAtTakesAWordNotTheSpace) {
  ShowTextPage("<p id=p>abc def</p>");
  Node* text = TextOf("p");
  auto at = [&](int32_t offset) {
    return MakeDisplayPosition({Position::Make(text, offset), Affinity::kDownstream});
  };
  ASSERT_TRUE(Owner().SelectWordAt(at(1)));
  EXPECT_EQ(Shown(), "2 \"abc def\" in p@0 \"abc def\" in p@3");
  ASSERT_TRUE(Owner().SelectWordAt(at(3)));
  EXPECT_EQ(Text(Owner().SelectedText(RangeTextWalkerFlags())).find(' '), std::string::npos);
  EXPECT_EQ(Owner().granularity(), kWordGranularity);
}

// Focusing a contenteditable element gives it the caret at its start; focusing it again with
// the caret already inside leaves the caret where it is.
TEST_F(SelectionQueriesTest, FocusingAnEditingHostPlacesTheCaret) {
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>cd</div><p id=f tabindex=0>x</p>");
  Select(TextOf("p"), 1, TextOf("p"), 1);
  Run("document.getElementById('e').focus()");
  EXPECT_EQ(Shown(), "1 \"cd\" in e@0 \"cd\" in e@0");
  Select(TextOf("e"), 2, TextOf("e"), 2);
  Run("document.getElementById('f').focus(); document.getElementById('e').focus()");
  EXPECT_EQ(Shown(), "1 \"cd\" in e@2 \"cd\" in e@2");
  // Focusing an element that edits nothing moves no selection.
  Run("document.getElementById('f').focus()");
  EXPECT_EQ(Shown(), "1 \"cd\" in e@2 \"cd\" in e@2");
}

// The frame's focus shows and hides the caret; an editable document without a selection gets a
// caret at its body's start when its frame gains focus.
TEST_F(SelectionQueriesTest, FrameFocusFollowsTheCaret) {
  ShowTextPage("<p id=p>ab</p>");
  FocusController& focus = frame_->page()->focus_controller();
  focus.SetFocusedFrame(frame_);
  EXPECT_TRUE(Owner().focused());
  EXPECT_EQ(Owner().caret().hidden(), 0);
  focus.SetFocusedFrame(nullptr);
  EXPECT_FALSE(Owner().focused());
  EXPECT_EQ(Owner().caret().hidden(), 1);
  focus.SetFocusedFrame(frame_);
  EXPECT_TRUE(Owner().IsFocusedAndActive());
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kNoSelection);

  focus.SetFocusedFrame(nullptr);
  Run("document.designMode = 'on'");
  focus.SetFocusedFrame(frame_);
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kCaretSelection);
  Owner().SuspendCaretBlinking(true);
  EXPECT_NE(Owner().caret().phase_flags() & CaretKeeper::kKeepShown, 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The pointer's operations: a caret placed at a point only while the selection is in editable
// content, and a range's extent dragged to a point (with the handle shown); the mover steps by
// words and to the document's ends.
TEST_F(SelectionQueriesTest, PointerAndMoverOperations) {
  ShowTextPage("<div id=e contenteditable>abc def</div><p id=p>ghi</p>");
  Node* editable = TextOf("e");
  Select(TextOf("p"), 1, TextOf("p"), 1);
  Owner().MoveCaretToPoint({28, 5});
  EXPECT_EQ(Shown(), "1 \"ghi\" in p@1 \"ghi\" in p@1");
  Select(editable, 0, editable, 0);
  Owner().MoveCaretToPoint({28, 5});
  EXPECT_EQ(Shown(), "1 \"abc def\" in e@3 \"abc def\" in e@3");
  EXPECT_TRUE(Owner().HandleVisible());

  Owner().MoveRangeExtent({61, 5});
  EXPECT_EQ(Shown(), "2 \"abc def\" in e@3 \"abc def\" in e@6");
  EXPECT_EQ(Owner().ExtentStrategy().type(), ExtentUpdateStrategy::kPlain);

  struct Case {
    int32_t alteration;
    int32_t direction;
    int32_t granularity;
    const char* shown;
  } cases[] = {
      // A word move stops at the word's end (the space after it is not skipped).
      {SelectionOwner::kAlterationMove, kMoveForward, kWordGranularity,
       "1 \"abc def\" in e@3 \"abc def\" in e@3"},
      {SelectionOwner::kAlterationExtend, kMoveForward, kWordGranularity,
       "2 \"abc def\" in e@1 \"abc def\" in e@3"},
      {SelectionOwner::kAlterationMove, kMoveForward, kCharacterGranularity,
       "1 \"abc def\" in e@2 \"abc def\" in e@2"},
      {SelectionOwner::kAlterationExtend, kMoveForward, kDocumentBoundary,
       "2 \"abc def\" in e@1 \"abc def\" in e@7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Select(editable, 1, editable, 1);
    EXPECT_TRUE(Owner().Modify(c.alteration, c.direction, c.granularity,
                               SelectionOwner::kSetProgrammatically));
    EXPECT_EQ(Shown(), c.shown);
  }
  EXPECT_FALSE(Owner().ModifyByDistance(SelectionOwner::kAlterationMove, 0, kMoveForward));
}

// Select-all in a shadow tree selects that tree's top node below its root, after a selectstart
// at the host.
TEST_F(SelectionQueriesTest, SelectAllInAShadowTreeSelectsItsContent) {
  ShowTextPage("<p id=p>ab</p><div id=h></div>");
  Run("window.targets = [];"
      "document.addEventListener('selectstart', e => targets.push(e.target.id));"
      "document.getElementById('h').attachShadow({mode: 'open'}).innerHTML ="
      "    '<p id=s>cd</p><p>ef</p>'");
  Relayout();
  Node* inner = ById("h")->OpenOrClosedShadowRoot()->firstChild()->firstChild();
  Select(inner, 1, inner, 1);
  Owner().SelectAll();
  EXPECT_EQ(Run("targets.join()"), "h");
  EXPECT_EQ(Shown(), "2 \"cd\" in s@0 \"cd\" in s@2");
}

}  // namespace
}  // namespace engine
