// The page view's editing commands on laid-out pages: select all takes the document's (or the
// editing host's) whole text, deselect clears it, copy writes the selected text to the clipboard
// and nothing at all without a range, the commands the page does not run do nothing, and the
// page's text finder counts matches and goes on from the active one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/page_commands.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/ui/clipboard.h"

namespace engine {
namespace {

using runtime_base::PageEditCommand;

class PageCommandsTest : public LaidOutPageTest {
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
  void Command(PageEditCommand command) {
    EXPECT_TRUE(RunPageEditCommand(*frame_, command)) << PageEditCommandName(command);
  }
  void PlaceCaret(Node* node, int32_t offset) {
    SelectionEndpoints caret;
    caret.SetCollapsed(Position::Make(node, offset));
    SelectionOwner::Of(*frame_)->SetSelection(caret, SelectionOptions::Programmatic, 0, 0);
  }
  std::u16string SelectedText() {
    const RefString text = SelectionOwner::Of(*frame_)->SelectedTextForClipboard();
    std::u16string units;
    for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
    return units;
  }
  static std::u16string ClipboardText() {
    std::u16string text;
    runtime_base::Clipboard::ReadText(runtime_base::kClipboardBufferStandard, &text);
    return text;
  }
  static void SetClipboardText(const std::u16string& text) {
    runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
    writer.WriteText(text);
  }
};

TEST_F(PageCommandsTest, SelectAllThenCopyPutsThePagesTextOnTheClipboard) {
  ShowTextPage("<p>ab <b>cd</b></p><div>ef</div>");
  EXPECT_EQ(FrameForPageCommands(*frame_), frame_) << "no other frame has the focus";
  SetClipboardText(u"before");
  // Nothing selected yet: the copy writes nothing, not an empty text.
  Command(PageEditCommand::kCopy);
  EXPECT_EQ(ClipboardText(), u"before");
  const uint64_t before = runtime_base::Clipboard::GetSequenceNumber(0);
  Command(PageEditCommand::kSelectAll);
  EXPECT_EQ(SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate().kind(), kRangeSelection);
  EXPECT_EQ(SelectedText(), u"ab cd\n\nef");
  EXPECT_EQ(runtime_base::Clipboard::GetSequenceNumber(0), before) << "select all copies nothing";
  Command(PageEditCommand::kCopy);
  EXPECT_EQ(ClipboardText(), u"ab cd\n\nef");
  // After deselect a copy leaves the clipboard as it was.
  SetClipboardText(u"kept");
  Command(PageEditCommand::kDeselect);
  EXPECT_TRUE(SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate().IsNone());
  Command(PageEditCommand::kCopy);
  EXPECT_EQ(ClipboardText(), u"kept");
}

TEST_F(PageCommandsTest, SelectAllInAnEditingHostTakesTheHostsTextAndCopyDropsNulls) {
  ShowTextPage("<p>outside</p><div id=host contenteditable>in side</div>");
  PlaceCaret(ById("host")->firstChild(), 2);
  Command(PageEditCommand::kSelectAll);
  EXPECT_EQ(SelectedText(), u"in side");
  // A U+0000 in the document's text does not reach the copied text.
  Node* text = ShowText("<p id=p>x</p>", "p", std::string("a\0b", 3));
  ASSERT_NE(text, nullptr);
  Command(PageEditCommand::kSelectAll);
  EXPECT_EQ(SelectedText(), u"ab");
  // A caret copies nothing.
  PlaceCaret(text, 1);
  EXPECT_EQ(SelectedText(), u"");
}

// Undo and redo replay the frame editor's history; with nothing left to replay they do nothing.
TEST_F(PageCommandsTest, UndoAndRedoReplayTheFramesEdits) {
  ShowTextPage("<div id=host contenteditable>ab</div>");
  const std::string read = "document.getElementById('host').innerHTML";
  Command(PageEditCommand::kUndo);
  PlaceCaret(ById("host")->firstChild(), 1);
  SetClipboardText(u"XY");
  Command(PageEditCommand::kPaste);
  EXPECT_EQ(Run(read), "aXYb");
  Command(PageEditCommand::kUndo);
  EXPECT_EQ(Run(read), "ab");
  Command(PageEditCommand::kUndo);
  EXPECT_EQ(Run(read), "ab");
  Command(PageEditCommand::kRedo);
  EXPECT_EQ(Run(read), "aXYb");
  Command(PageEditCommand::kRedo);
  EXPECT_EQ(Run(read), "aXYb");
}

// Paste takes the clipboard's markup without what would run script, its relative URLs completed
// against the page it came from; paste without format takes its text only, through the same
// paste edit.
TEST_F(PageCommandsTest, PasteTakesMarkupAndPasteWithoutFormatItsText) {
  ShowTextPage("<div id=host contenteditable>ab</div>");
  const std::string read = "document.getElementById('host').innerHTML";
  struct Case {
    const char* name;
    PageEditCommand command;
    const char* after;
  } cases[] = {
      {"paste", PageEditCommand::kPaste,
       "a<b>X</b><a>Y</a><img src=\"https://other.example/no.png\">b"},
      {"paste without format", PageEditCommand::kPasteWithoutFormat, "aXYb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("document.getElementById('host').innerHTML = 'ab'");
    PlaceCaret(ById("host")->firstChild(), 1);
    {
      runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
      writer.WriteHtml(
          u"<b>X</b><script>window.ran = 1</script>"
          u"<a href='javascript:window.ran = 2'>Y</a><img src=no.png onerror='x()'>",
          "https://other.example/");
      writer.WriteText(u"XY");
    }
    Command(c.command);
    EXPECT_EQ(Run(read), c.after);
    EXPECT_EQ(Run("String(window.ran)"), "undefined");
  }
}

TEST_F(PageCommandsTest, CommandsThePageDoesNotRunDoNothing) {
  ShowTextPage("<p>ab</p>");
  Command(PageEditCommand::kSelectAll);
  SetClipboardText(u"kept");
  for (PageEditCommand command : {PageEditCommand::kRemove}) {
    SCOPED_TRACE(std::string(PageEditCommandName(command)));
    EXPECT_FALSE(runtime_base::IsPageEditCommandRunInPage(command));
    EXPECT_FALSE(RunPageEditCommand(*frame_, command));
  }
  EXPECT_EQ(ClipboardText(), u"kept");
  EXPECT_EQ(SelectedText(), u"ab");
}

TEST_F(PageCommandsTest, TheFinderCountsMatchesAndGoesOnFromTheActiveOne) {
  ShowTextPage("<div>ab cd</div><div>AB ab</div>");
  PageTextFinder finder;
  struct Case {
    PageTextQuery query;
    int32_t matches;
    int32_t ordinal;
    IntRect bounds;
  };
  // Every glyph is a 10px square on 10px lines.
  const Case kCases[] = {
      {{u"ab"}, 3, 1, {0, 0, 20, 10}},
      {{u"ab", true, false, /*repeated=*/true}, 3, 2, {0, 10, 20, 10}},
      {{u"ab", true, false, true}, 3, 3, {30, 10, 20, 10}},
      // Past the last match the search wraps around to the first.
      {{u"ab", true, false, true}, 3, 1, {0, 0, 20, 10}},
      {{u"ab", true, /*exact_case=*/true, false}, 2, 1, {0, 0, 20, 10}},
      {{u"ab", true, true, true}, 2, 2, {30, 10, 20, 10}},
      // A new search backwards starts from the document's end.
      {{u"ab", /*onwards=*/false}, 3, 3, {30, 10, 20, 10}},
      {{u"AB", false, false, true}, 3, 2, {0, 10, 20, 10}},
      {{u"none"}, 0, 0, {}},
      {{u""}, 0, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(&c - kCases));
    const PageTextQueryAnswer answer = finder.Find(*frame_, c.query);
    EXPECT_EQ(answer.matches, c.matches);
    EXPECT_EQ(answer.active_ordinal, c.ordinal);
    EXPECT_EQ(answer.active_bounds, c.bounds);
  }
  // The selection is the page's own: searching leaves it alone.
  EXPECT_TRUE(SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate().IsNone());
}

// What a find leaves painted: the active match over its characters (here the space inside it,
// where no glyph covers the highlight); the other matches too while the editor highlights
// matches; a misspelling underlined at the foot of its text. A new search takes the old marks.
TEST_F(PageCommandsTest, FindMatchesAndMisspellingsArePainted) {
  // The paragraph's text lies on its line at 10..20 below the paragraph's top margin.
  ShowTextPage("<p id=p>a b x a b</p>");
  PageTextFinder finder;
  PaintView();
  const uint32_t plain = Pixel(15, 15);
  EXPECT_EQ(Pixel(75, 15), plain);
  struct Case {
    const char* name;
    bool highlight_all;
    const char16_t* text;
    uint32_t first_space;   // the space of "a b" at 10..20
    uint32_t second_space;  // the space of the second "a b" at 70..80
  };
  const Case kCases[] = {
      {"active match only", false, u"a b", runtime_base::kActiveFindMatchColour, plain},
      {"every match", true, u"a b", runtime_base::kActiveFindMatchColour,
       runtime_base::kFindMatchColour},
      {"no match clears", true, u"zzz", plain, plain},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FrameEditor::Of(*frame_)->SetTextMatchHighlighting(c.highlight_all);
    PageTextQuery query;
    query.text = c.text;
    (void)finder.Find(*frame_, query);
    PaintView();
    EXPECT_EQ(Pixel(15, 15), c.first_space);
    EXPECT_EQ(Pixel(75, 15), c.second_space);
  }
  // A misspelled "b x": a line along the foot of the line, under the space after "b".
  Node* text = ById("p") != nullptr ? ById("p")->firstChild() : nullptr;
  ASSERT_NE(text, nullptr);
  DocumentMarkers::Of(*frame_->document())
      ->AddMarkerWithDescription(Position::Make(text, 2), Position::Make(text, 5),
                                 MarkerType::Spelling, RefString());
  PaintView();
  EXPECT_EQ(Pixel(35, 19), runtime_base::kSpellingMarkColour);
  EXPECT_EQ(Pixel(35, 15), plain);
  EXPECT_EQ(Pixel(55, 19), plain);
}

// The selected text a copy writes reads as the page shows it: text-transform applied.
TEST_F(PageCommandsTest, CopiedTextReadsAsThePageShowsIt) {
  ShowTextPage(
      "<p style='text-transform:uppercase'>shout <span style='text-transform:none'>quiet</span>"
      "</p><p style='text-transform:capitalize'>two words</p>");
  Command(PageEditCommand::kSelectAll);
  EXPECT_EQ(SelectedText(), u"SHOUT quiet\n\nTwo Words");
  Command(PageEditCommand::kCopy);
  EXPECT_EQ(ClipboardText(), u"SHOUT quiet\n\nTwo Words");
}

// The matches of a search mark the vertical scrollbar's track where they lie in the page: one
// near its top, one near its foot, and none once a search matches nothing. The embedder's own
// marks stand in for the matches while it has set some.
TEST_F(PageCommandsTest, FindMatchesMarkTheScrollbarTrack) {
  ShowTextPage(
      "<p>needle at the top</p><div style='height:2800px'></div><p>needle at the foot</p>"
      "<div style='height:100px'></div>");
  Scrollbar* bar = view_->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  const IntRect frame = bar->frame_rect();
  ASSERT_GT(frame.height, 0);
  const int32_t x = frame.x + frame.width / 2;
  // The rows of the bar's middle column in the tick colour.
  auto marked_rows = [&] {
    PaintView();
    std::vector<int32_t> rows;
    for (int32_t y = frame.y; y < frame.y + frame.height; ++y) {
      if (Pixel(x, y) == kFindTickmarkColour) rows.push_back(y);
    }
    return rows;
  };
  EXPECT_TRUE(marked_rows().empty());
  PageTextFinder finder;
  PageTextQuery query;
  query.text = u"needle";
  ASSERT_EQ(finder.Find(*frame_, query).matches, 2);
  std::vector<int32_t> rows = marked_rows();
  ASSERT_EQ(rows.size(), 4u) << "two marks of two rows";
  EXPECT_LT(rows[0] - frame.y, frame.height / 8);
  EXPECT_GT(rows[3] - frame.y, frame.height * 7 / 8);
  EXPECT_LT(rows[3] - frame.y, frame.height);
  // The embedder's marks, halfway down the contents.
  view_->SetTickmarks({{0, 1500, 10, 10}});
  rows = marked_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0] - frame.y, frame.height / 2, frame.height / 8);
  view_->SetTickmarks({});
  query.text = u"haystack";
  EXPECT_EQ(finder.Find(*frame_, query).matches, 0);
  EXPECT_TRUE(marked_rows().empty());
}

// Matches are counted forwards without overlapping, across the runs of elements, and at most
// PageTextFinder::kMaxCountedMatches of them; the active match beyond the counted ones has no
// ordinal.
TEST_F(PageCommandsTest, TheFinderCountsMatchesAcrossRunsUpToItsBound) {
  std::string many;
  for (int i = 0; i < 1005; ++i) many += "ab ";
  struct Case {
    std::string markup;
    PageTextQuery query;
    int32_t matches;
    int32_t ordinal;
    IntRect bounds;
  };
  // The paragraphs' margins put their first line at y 10.
  const Case kCases[] = {
      {"<p>a<b>b</b>c</p>", {u"abc"}, 1, 1, {0, 10, 30, 10}},
      {"<p>aaaa</p>", {u"aa"}, 2, 1, {0, 10, 20, 10}},
      {"<p>xa<i>a</i>a<i>a</i></p>", {u"aa"}, 2, 1, {10, 10, 20, 10}},
      {"<p>" + many + "</p>", {u"ab"}, PageTextFinder::kMaxCountedMatches, 1, {0, 10, 20, 10}},
      // A new search backwards starts at the last match, past the ones counted.
      {"<p>" + many + "</p>",
       {u"ab", /*onwards=*/false},
       PageTextFinder::kMaxCountedMatches,
       0,
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.markup.substr(0, 40));
    ShowTextPage(c.markup);
    PageTextFinder finder;
    const PageTextQueryAnswer answer = finder.Find(*frame_, c.query);
    EXPECT_EQ(answer.matches, c.matches);
    EXPECT_EQ(answer.active_ordinal, c.ordinal);
    if (c.ordinal != 0) {
      EXPECT_EQ(answer.active_bounds, c.bounds);
    }
  }
  // On the long page the next searches go on through the first matches in order.
  ShowTextPage("<p>" + many + "</p>");
  PageTextFinder finder;
  for (int32_t ordinal = 1; ordinal <= 3; ++ordinal) {
    SCOPED_TRACE(ordinal);
    const PageTextQueryAnswer answer = finder.Find(*frame_, {u"ab", true, false, ordinal > 1});
    EXPECT_EQ(answer.matches, PageTextFinder::kMaxCountedMatches);
    EXPECT_EQ(answer.active_ordinal, ordinal);
    EXPECT_EQ(answer.active_bounds, (IntRect{30 * (ordinal - 1), 10, 20, 10}));
  }
}

}  // namespace
}  // namespace engine
