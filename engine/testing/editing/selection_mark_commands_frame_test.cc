// The commands that replace the selection as a whole, work with the mark, scroll, find and switch
// the caret's shape, run through the command table on laid-out pages.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/commands/selection_commands.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/editor/mark_commands.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SelectionMarkCommandsTest : public LaidOutPageTest {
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
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void Caret(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  // Runs `name` as the user's menu would; whether it reported success.
  bool Command(const char* name, const char* value = nullptr) {
    RefString text;
    if (value != nullptr) MakeRefString(&text, value);
    EditingCommand command = CreateCommand(Editor(), name);
    EXPECT_NE(command.record(), nullptr) << name;
    return command.Execute(text, nullptr);
  }
  // The selection as "start-end" offsets in their containers, or "none".
  std::string Shown() {
    const DisplaySelection& shown = Owner().DisplaySelectionAfterUpdate();
    if (shown.IsNone()) return "none";
    return std::to_string(shown.start().OffsetInContainer()) + "-" +
           std::to_string(shown.end().OffsetInContainer());
  }
};

// Selecting by a unit widens a caret inside a word, sentence or paragraph to the whole unit; where
// widening covers nothing (an empty editable element) the command answers false and the caret
// stays.
TEST_F(SelectionMarkCommandsTest, SelectByUnitWidensTheCaret) {
  ShowTextPage(
      "<p id=p contenteditable>alpha beta. Gamma delta.</p><div id=e contenteditable><br></div>");
  struct Case {
    const char* command;
    int32_t caret;
    const char* selected;
  };
  const Case cases[] = {
      {"SelectWord", 2, "0-5"},       {"SelectWord", 8, "6-10"}, {"SelectSentence", 14, "12-24"},
      {"SelectParagraph", 3, "0-24"}, {"SelectLine", 3, "0-24"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.command) + " at " + std::to_string(test.caret));
    Caret(TextOf("p"), test.caret);
    EXPECT_TRUE(Command(test.command));
    EXPECT_EQ(Shown(), test.selected);
  }
  Caret(ById("e"), 0);
  EXPECT_FALSE(SelectByGranularity(*frame_, 1));
  EXPECT_FALSE(Command("SelectWord"));
  const DisplaySelection& shown = Owner().DisplaySelectionAfterUpdate();
  EXPECT_TRUE(shown.IsCaret());
  EXPECT_EQ(shown.start().ContainerNode(), ById("e"));
}

// Select-to-mark spans both the mark and the selection: the earlier start and the later end,
// whichever of the two comes first; without a mark it answers false and changes nothing.
TEST_F(SelectionMarkCommandsTest, SelectToMarkSpansMarkAndSelection) {
  ShowTextPage("<p id=p>one two three four</p>");
  Node* text = TextOf("p");
  struct Case {
    const char* label;
    int32_t mark_from, mark_to;
    int32_t from, to;
    const char* spanned;
  };
  const Case cases[] = {
      {"mark before the selection", 4, 7, 8, 13, "4-13"},
      {"mark after the selection", 8, 13, 4, 7, "4-13"},
      {"mark inside the selection", 5, 6, 0, 18, "0-18"},
      {"mark before a caret", 0, 3, 10, 10, "0-10"},
      {"mark after a caret", 14, 18, 2, 2, "2-18"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    Select(text, test.mark_from, text, test.mark_to);
    ASSERT_TRUE(Command("SetMark"));
    Select(text, test.from, text, test.to);
    EXPECT_TRUE(Command("SelectToMark"));
    EXPECT_EQ(Shown(), test.spanned);
  }
  Editor().set_mark(DisplaySelection());
  Select(text, 1, text, 2);
  EXPECT_FALSE(Command("SelectToMark"));
  EXPECT_EQ(Shown(), "1-2");
}

// Swapping selects the mark, and the mark then holds the same place as before; with no mark it
// answers false.
TEST_F(SelectionMarkCommandsTest, SwapWithMarkSelectsTheMark) {
  ShowTextPage("<p id=p>one two three</p>");
  Node* text = TextOf("p");
  EXPECT_FALSE(Command("SwapWithMark"));
  Select(text, 0, text, 3);
  ASSERT_TRUE(Command("SetMark"));
  Select(text, 8, text, 13);
  EXPECT_TRUE(Command("SwapWithMark"));
  EXPECT_EQ(Shown(), "0-3");
  EXPECT_EQ(Editor().mark().start().OffsetInContainer(), 0);
  EXPECT_EQ(Editor().mark().end().OffsetInContainer(), 3);
}

// Delete-to-mark deletes from the mark through the selection in editable content; outside it,
// the range is selected, nothing is deleted, and the mark moves to the new selection.
TEST_F(SelectionMarkCommandsTest, DeleteToMarkDeletesTheSpan) {
  ShowTextPage("<p id=e contenteditable>one two three four</p><p id=r>one two three four</p>");
  Node* editable = TextOf("e");
  Caret(editable, 4);
  ASSERT_TRUE(Command("SetMark"));
  Select(editable, 8, editable, 13);
  EXPECT_TRUE(Command("DeleteToMark"));
  // The deletion keeps the two spaces apart as a space and a non-breaking space.
  EXPECT_EQ(Run("document.getElementById('e').textContent.replace(/\\u00a0/g, '_')"), "one _four");

  Node* fixed = TextOf("r");
  Select(fixed, 8, fixed, 13);
  ASSERT_TRUE(Command("SetMark"));
  Caret(fixed, 2);
  EXPECT_TRUE(Command("DeleteToMark"));
  EXPECT_EQ(Run("document.getElementById('r').textContent"), "one two three four");
  EXPECT_EQ(Shown(), "2-13");
  EXPECT_EQ(Editor().mark().start().OffsetInContainer(), 2);
  EXPECT_EQ(Editor().mark().end().OffsetInContainer(), 13);
}

// Toggling the block caret sets the caret's block-caret bit alone and a second toggle restores
// the thin caret.
TEST_F(SelectionMarkCommandsTest, ToggleBlockCaretTwiceRestoresTheThinCaret) {
  ShowTextPage("<p id=p contenteditable>ab</p>");
  Caret(TextOf("p"), 1);
  const uint8_t before = Owner().caret().phase_flags();
  EXPECT_EQ(before & CaretKeeper::kBlockCaret, 0);
  EXPECT_TRUE(Command("ToggleBlockCaret"));
  EXPECT_TRUE(Editor().block_caret());
  EXPECT_EQ(Owner().caret().phase_flags(), before | CaretKeeper::kBlockCaret);
  EXPECT_TRUE(Command("ToggleBlockCaret"));
  EXPECT_FALSE(Editor().block_caret());
  EXPECT_EQ(Owner().caret().phase_flags(), before);
}

// The scroll commands never touch the selection; on a page with nothing to scroll they answer
// false, on a tall one the page moves.
TEST_F(SelectionMarkCommandsTest, ScrollCommandsLeaveTheSelection) {
  ShowTextPage("<p id=p>short</p>");
  Select(TextOf("p"), 1, TextOf("p"), 3);
  for (const char* name :
       {"ScrollPageBackward", "ScrollPageForward", "ScrollLineUp", "ScrollLineDown",
        "ScrollToBeginningOfDocument", "ScrollToEndOfDocument"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Command(name));
    EXPECT_EQ(Shown(), "1-3");
  }
  ShowTextPage("<p id=p>tall</p><div style='height:5000px'></div>");
  Select(TextOf("p"), 1, TextOf("p"), 3);
  EXPECT_TRUE(Command("ScrollToEndOfDocument"));
  EXPECT_GT(frame_->view()->FlooredScrollOffset().y, 0);
  EXPECT_EQ(Shown(), "1-3");
  EXPECT_TRUE(Command("ScrollLineUp"));
  EXPECT_TRUE(Command("ScrollToBeginningOfDocument"));
  EXPECT_EQ(frame_->view()->FlooredScrollOffset().y, 0);
  EXPECT_FALSE(Command("ScrollPageBackward"));
  EXPECT_EQ(Shown(), "1-3");
}

// Find selects the next match ignoring case and wraps around; an empty text or no match answers
// false and leaves the selection.
TEST_F(SelectionMarkCommandsTest, FindStringSelectsTheNextMatch) {
  ShowTextPage("<p id=p>Apple pie and apple tart</p>");
  Node* text = TextOf("p");
  Caret(text, 1);
  EXPECT_TRUE(Command("FindString", "apple"));
  EXPECT_EQ(Shown(), "14-19");
  EXPECT_TRUE(Command("FindString", "APPLE"));
  EXPECT_EQ(Shown(), "0-5");
  EXPECT_FALSE(Command("FindString", "pear"));
  EXPECT_EQ(Shown(), "0-5");
  EXPECT_FALSE(Command("FindString", ""));
  EXPECT_FALSE(Command("FindString"));
}

// Select none clears the selection, select all takes the whole document; the page client that
// answers nothing makes the request false.
TEST_F(SelectionMarkCommandsTest, SelectAllNoneAndTheClientRequest) {
  ShowTextPage("<p id=p>one two</p>");
  Caret(TextOf("p"), 1);
  EXPECT_TRUE(Command("SelectNone"));
  EXPECT_EQ(Shown(), "none");
  EXPECT_TRUE(Command("SelectAll"));
  EXPECT_TRUE(Owner().DisplaySelectionAfterUpdate().IsRange());
  EXPECT_FALSE(Command("RequestFromPageClient"));
}

}  // namespace
}  // namespace engine
