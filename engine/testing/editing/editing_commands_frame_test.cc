// The style and content-changing commands of the editing command table over laid-out pages: the
// availability predicates for each kind of selection and source, the toggles under both editing
// behaviour kinds, the decoration toggle beside another decoration, the format-block value text,
// the history commands on empty lists, and the commands reached by name through the frame
// editor's handles and by a page script's command queries.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/command_availability.h"
#include "engine/editing/editor/content_commands.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/editor/style_commands.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// The input kinds the commands and edits pass are the input types of the events, by number: each
// number the editing code uses reads as its name, and every name finds its number again.
TEST(EditingCommandInputTypesTest, InputKindsAreTheEventsInputTypes) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""},
      {1, "insertText"},
      {2, "insertLineBreak"},
      {3, "insertParagraph"},
      {4, "insertOrderedList"},
      {6, "insertHorizontalRule"},
      {7, "insertFromPaste"},
      {8, "insertFromDrop"},
      {9, "insertFromYank"},
      {10, "insertTranspose"},
      {11, "insertReplacementText"},
      {12, "insertCompositionText"},
      {13, "deleteWordBackward"},
      {15, "deleteSoftLineBackward"},
      {17, "deleteHardLineBackward"},
      {19, "deleteContentBackward"},
      {20, "deleteContentForward"},
      {21, "deleteByCut"},
      {22, "deleteByDrag"},
      {23, "historyUndo"},
      {24, "historyRedo"},
      {25, "formatBold"},
      {28, "formatStrikeThrough"},
      {30, "formatSubscript"},
      {31, "formatJustifyFull"},
      {34, "formatJustifyLeft"},
      {35, "formatIndent"},
      {36, "formatOutdent"},
      {37, "formatRemove"},
      {38, "formatSetBlockTextDirection"},
      {39, ""},
      {-1, ""},
  };
  for (const auto& [number, name] : cases) {
    SCOPED_TRACE(number);
    EXPECT_STREQ(InputTypeName(number), name);
  }
  for (int32_t number = 1; number < kInputTypeCount; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(InputTypeFromName(Str(InputTypeName(number))), number);
  }
  // A command's before-input event may be cancelled except for typed text, line breaks,
  // paragraphs, replacement and composition text and the deletions by unit.
  for (int32_t number = 0; number <= 39; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(IsCancelableForCommand(number),
              !((number >= 1 && number <= 3) || (number >= 11 && number <= 20)));
  }
}

class EditingCommandsTest : public LaidOutPageTest {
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
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // The `index`-th text node inside the element e, in tree order.
  Node* TextAt(int index) {
    Node* root = ById("e");
    for (Node* node = TreeTraversal::NextWithin(root, root); node != nullptr;
         node = TreeTraversal::NextWithin(node, root)) {
      if (node->IsTextNode() && index-- == 0) return node;
    }
    return nullptr;
  }
  void SelectPositions(const Position& base, const Position& extent) {
    SelectionEndpoints endpoints;
    endpoints.base = base;
    endpoints.extent = extent;
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void Select(int from_text, int from, int to_text, int to) {
    SelectPositions(Position::Make(TextAt(from_text), from), Position::Make(TextAt(to_text), to));
  }
  bool Exec(const char* name, const char* value = "") {
    return CreateCommand(Editor(), name).Execute(Str(value), nullptr);
  }
};

// How a case puts the selection: none, a caret or a range over e's text nodes, or a caret in the
// element e itself (for empty elements).
enum class Where { kNone, kCaret, kRange, kCaretInElement };

// Every predicate against the selections that tell them apart; the sources matter to delete only.
TEST_F(EditingCommandsTest, AvailabilityPredicatesReadTheSelection) {
  using Predicate = bool (*)(InProcessFrame&, Event*, uint32_t);
  struct Case {
    const char* name;
    const char* markup;
    Where where;
    int from, to;
    Predicate predicate;
    uint32_t source;
    bool expected;
  } cases[] = {
      {"caret in non-editable text: no visible selection", "<p id=e>abc</p>", Where::kCaret, 1, 1,
       &EnabledWithVisibleSelection, kCommandOriginUser, false},
      {"range in non-editable text: a visible selection", "<p id=e>abc</p>", Where::kRange, 0, 2,
       &EnabledWithVisibleSelection, kCommandOriginUser, true},
      {"range in non-editable text: not a range in editable content", "<p id=e>abc</p>",
       Where::kRange, 0, 2, &EnabledRangeInEditableContent, kCommandOriginUser, false},
      {"caret in editable text: visible", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1,
       &EnabledWithVisibleSelection, kCommandOriginUser, true},
      {"caret in editable text: no mark yet", "<p id=e contenteditable>abc</p>", Where::kCaret, 1,
       1, &EnabledWithVisibleSelectionAndMark, kCommandOriginUser, false},
      {"caret in editable text: caret in editable content", "<p id=e contenteditable>abc</p>",
       Where::kCaret, 1, 1, &EnabledCaretInEditableContent, kCommandOriginUser, true},
      {"range in editable text: not a caret", "<p id=e contenteditable>abc</p>", Where::kRange, 0,
       2, &EnabledCaretInEditableContent, kCommandOriginUser, false},
      {"delete from the user on a caret", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1,
       &EnabledDelete, kCommandOriginUser, false},
      {"delete from a script on a caret", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1,
       &EnabledDelete, kCommandOriginScript, true},
      {"delete from the user on a range", "<p id=e contenteditable>abc</p>", Where::kRange, 0, 2,
       &EnabledDelete, kCommandOriginUser, true},
      {"delete from another source", "<p id=e contenteditable>abc</p>", Where::kRange, 0, 2,
       &EnabledDelete, 5, false},
      {"delete from a script outside editable content", "<p id=e>abc</p>", Where::kCaret, 1, 1,
       &EnabledDelete, kCommandOriginScript, false},
      {"plain-text-only content is editable", "<p id=e contenteditable=plaintext-only>abc</p>",
       Where::kCaret, 1, 1, &EnabledInEditableContent, kCommandOriginUser, true},
      {"plain-text-only content is not richly editable",
       "<p id=e contenteditable=plaintext-only>abc</p>", Where::kCaret, 1, 1,
       &EnabledInRichlyEditableContent, kCommandOriginUser, false},
      {"rich content with a caret", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1,
       &EnabledInRichlyEditableContent, kCommandOriginUser, true},
      {"no selection is not rich content", "<p id=e contenteditable>abc</p>", Where::kNone, 0, 0,
       &EnabledInRichlyEditableContent, kCommandOriginUser, false},
      {"a rich range", "<p id=e contenteditable>abc</p>", Where::kRange, 0, 2,
       &EnabledRangeInRichlyEditableContent, kCommandOriginUser, true},
      {"select all in an empty editable root",
       "<div id=e contenteditable style='height:20px'></div>", Where::kCaretInElement, 0, 0,
       &EnabledSelectAll, kCommandOriginUser, false},
      {"select all in an editable root with a child", "<div id=e contenteditable>a</div>",
       Where::kCaret, 0, 0, &EnabledSelectAll, kCommandOriginUser, true},
      {"select all without a selection", "<div id=e contenteditable></div>", Where::kNone, 0, 0,
       &EnabledSelectAll, kCommandOriginUser, true},
      {"select all outside editable content", "<p id=e>abc</p>", Where::kCaret, 1, 1,
       &EnabledSelectAll, kCommandOriginUser, true},
      {"nothing to undo", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1, &EnabledUndo,
       kCommandOriginUser, false},
      {"nothing to redo", "<p id=e contenteditable>abc</p>", Where::kCaret, 1, 1, &EnabledRedo,
       kCommandOriginScript, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(c.markup);
    switch (c.where) {
      case Where::kNone:
        Owner().Clear();
        break;
      case Where::kCaret:
        Select(0, c.from, 0, c.from);
        break;
      case Where::kRange:
        Select(0, c.from, 0, c.to);
        break;
      case Where::kCaretInElement:
        SelectPositions(Position::Make(ById("e"), 0), Position::Make(ById("e"), 0));
        break;
    }
    EXPECT_EQ(c.predicate(*frame_, nullptr, c.source), c.expected);
  }
}

// The list states: a caret in an item of the list's tag; a range only when both ends lie in the
// same list and that list holds no list of the other tag.
TEST_F(EditingCommandsTest, ListStatesNeedOneListOfTheTag) {
  struct Case {
    const char* name;
    const char* markup;
    int from_text, from, to_text, to;
    int32_t ordered, unordered;
  } cases[] = {
      {"caret in an ordered item", "<ol><li>ab</li></ol>", 0, 1, 0, 1, 1, 0},
      {"caret in an unordered item inside an ordered list",
       "<ol><li>a<ul><li>bc</li></ul></li></ol>", 1, 1, 1, 1, 1, 1},
      {"range over two items of one list", "<ul><li>ab</li><li>cd</li></ul>", 0, 1, 1, 1, 0, 1},
      {"range across two lists", "<ul><li>ab</li></ul><ul><li>cd</li></ul>", 0, 1, 1, 1, 0, 0},
      {"range in a list holding a list of the other tag",
       "<ul><li>ab<ol><li>x</li></ol></li><li>cd</li></ul>", 0, 1, 2, 1, 0, 0},
      {"caret outside any list", "<p>ab</p>", 0, 1, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    Select(c.from_text, c.from, c.to_text, c.to);
    EXPECT_EQ(StateInOrderedList(*frame_, nullptr), c.ordered);
    EXPECT_EQ(StateInUnorderedList(*frame_, nullptr), c.unordered);
  }
  Owner().Clear();
  EXPECT_EQ(StateInOrderedList(*frame_, nullptr), 0);
}

// Toggling bold on a selection bold only at its start: kind 0 reads the start (bold, so all of it
// becomes normal); any other kind reads the whole selection (not all bold, so all of it becomes
// bold). The states say the same: kind 0 never answers mixed.
TEST_F(EditingCommandsTest, ToggleFollowsTheStartUnderKindZeroAndTheWholeSelectionOtherwise) {
  for (int32_t kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    ShowTextPage("<p id=e contenteditable><b>ab</b>cd</p>");
    Select(0, 1, 1, 1);
    EXPECT_EQ(StyleStateForBehaviorKind(*frame_, kPropertyFontWeight, "bold", kind),
              kind == 0 ? kCommandStateTrue : kCommandStateMixed);
    EXPECT_TRUE(ToggleStyleForBehaviorKind(*frame_, kCommandOriginScript, kInputTypeFormatBold,
                                           kPropertyFontWeight, "normal", "bold", kind));
    if (kind == 0) {
      // Only "a" keeps its weight; "b" and "c" are normal.
      EXPECT_EQ(Html(), "<b>a</b>bcd");
    } else {
      // "b" and "c" are bold, "d" is not.
      EXPECT_EQ(Html(), "<b>abc</b>d");
    }
  }
}

// A decoration toggle keeps the other decorations the start shows: the single keyword
// line-through stays beside a new underline (it was dropped before), a single underline goes, no
// decoration gets one, and a list loses only the toggled item.
TEST_F(EditingCommandsTest, DecorationToggleKeepsAnotherSingleDecoration) {
  struct Case {
    const char* name;
    const char* style;
    int32_t toggled;
    int32_t underline, line_through;
  } cases[] = {
      {"underline on line-through text keeps both", "text-decoration:line-through",
       kKeywordUnderline, 1, 1},
      {"underline on underlined text removes it", "text-decoration:underline", kKeywordUnderline, 0,
       0},
      {"underline on plain text adds it", "", kKeywordUnderline, 1, 0},
      {"line-through on underlined text keeps both", "text-decoration:underline",
       kKeywordLineThrough, 1, 1},
      {"underline on both removes underline only", "text-decoration:underline line-through",
       kKeywordUnderline, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<p id=e contenteditable><span style='") + c.style +
                 "'>abc</span></p>");
    Select(0, 0, 0, 3);
    EXPECT_TRUE(ToggleTextDecorationForSource(*frame_, kCommandOriginScript,
                                              kInputTypeFormatUnderline, c.toggled));
    Select(0, 1, 0, 1);
    EXPECT_EQ(
        StyleStateForBehaviorKind(*frame_, kPropertyWebkitTextDecorationsInEffect, "underline", 0),
        c.underline)
        << Html();
    EXPECT_EQ(StyleStateForBehaviorKind(*frame_, kPropertyWebkitTextDecorationsInEffect,
                                        "line-through", 0),
              c.line_through)
        << Html();
  }
}

// At a caret the toggles go to the typing style. A decoration held as one keyword (not a list)
// stays beside the toggled one: underline after line-through keeps both.
TEST_F(EditingCommandsTest, DecorationTogglesAtACaretKeepASingleOtherDecoration) {
  auto typing = [this]() {
    EditStyle* style = Editor().typing_style();
    return style != nullptr && style->properties() != nullptr
               ? RefStringToUtf8(
                     style->properties()->GetPropertyText(kPropertyWebkitTextDecorationsInEffect))
               : std::string("(none)");
  };
  struct Case {
    const char* name;
    int32_t held;
    int32_t toggled;
    const char* expected;
  } cases[] = {
      {"another single decoration stays", kKeywordLineThrough, kKeywordUnderline,
       "line-through underline"},
      {"the same single decoration goes", kKeywordUnderline, kKeywordUnderline, "none"},
      {"no decoration gets the toggled one", kKeywordNone, kKeywordLineThrough, "line-through"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage("<p id=e contenteditable>abc</p>");
    Select(0, 1, 0, 1);
    MutablePropertySet* held = MutablePropertySet::Create(1);
    ASSERT_TRUE(held->SetIdentifierValue(kPropertyWebkitTextDecorationsInEffect, c.held, false));
    Editor().SetTypingStyle(EditStyle::FromPropertySet(held));
    ASSERT_TRUE(ToggleTextDecorationForSource(*frame_, kCommandOriginScript,
                                              kInputTypeFormatUnderline, c.toggled));
    EXPECT_EQ(typing(), c.expected);
  }
}

// The writing direction: an embedding around a caret decides; nested embeddings and a range
// holding an override give no decisive answer, so no direction state is on; a direction command
// at a caret goes to the typing style, which then decides.
TEST_F(EditingCommandsTest, WritingDirectionStates) {
  struct Case {
    const char* name;
    const char* markup;
    int from_text, from, to_text, to;
    int32_t direction;
    bool decisive;
  } cases[] = {
      {"a caret in plain text", "abc", 0, 1, 0, 1, kSelectionDirectionNatural, true},
      {"a caret in a right-to-left embedding",
       "<span style='unicode-bidi:isolate;direction:rtl'>abc</span>", 0, 1, 0, 1,
       kSelectionDirectionRightToLeft, true},
      {"a caret in nested embeddings",
       "<span style='unicode-bidi:isolate;direction:ltr'>a<span "
       "style='unicode-bidi:isolate;direction:rtl'>bc</span></span>",
       1, 1, 1, 1, kSelectionDirectionNatural, false},
      {"a range holding an override",
       "ab<span style='unicode-bidi:bidi-override;direction:rtl'>cd</span>ef", 0, 1, 2, 1,
       kSelectionDirectionNatural, false},
      {"an override around a caret", "<span style='unicode-bidi:bidi-override'>abc</span>", 0, 1, 0,
       1, kSelectionDirectionNatural, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<p id=e contenteditable>") + c.markup + "</p>");
    Select(c.from_text, c.from, c.to_text, c.to);
    bool not_decisive = false;
    EXPECT_EQ(SelectionTextDirection(Owner().DisplaySelectionAfterUpdate(), nullptr, &not_decisive),
              c.direction);
    EXPECT_EQ(!not_decisive, c.decisive);
    const int32_t states[3] = {StateDirectionNatural(*frame_, nullptr),
                               StateDirectionLeftToRight(*frame_, nullptr),
                               StateDirectionRightToLeft(*frame_, nullptr)};
    for (int32_t d = 0; d < 3; ++d) EXPECT_EQ(states[d], c.decisive && d == c.direction ? 1 : 0);
  }
  ShowTextPage("<p id=e contenteditable>abc</p>");
  Select(0, 1, 0, 1);
  EXPECT_TRUE(ExecuteDirectionRightToLeft(*frame_, nullptr, kCommandOriginUser, RefString()));
  EXPECT_EQ(StateDirectionRightToLeft(*frame_, nullptr), 1);
  EXPECT_EQ(StateDirectionNatural(*frame_, nullptr), 0);
  EXPECT_FALSE(ExecuteDirectionNatural(*frame_, nullptr, 2, RefString()));
}

// The user's style commands change nothing in plain-text-only content and still report true;
// other sources report false.
TEST_F(EditingCommandsTest, StyleCommandsBySource) {
  ShowTextPage("<p id=e contenteditable=plaintext-only>abc</p>");
  Select(0, 0, 0, 2);
  const std::string before = Html();
  EXPECT_TRUE(ExecuteToggleBold(*frame_, nullptr, kCommandOriginUser, RefString()));
  EXPECT_EQ(Html(), before);
  EXPECT_FALSE(ExecuteToggleBold(*frame_, nullptr, 3, RefString()));
  EXPECT_FALSE(ExecuteJustifyCenter(*frame_, nullptr, 3, RefString()));
  // A legacy font size needs digits.
  ShowTextPage("<p id=e contenteditable>abc</p>");
  Select(0, 0, 0, 2);
  EXPECT_FALSE(ExecuteFontSize(*frame_, nullptr, kCommandOriginScript, Str("big")));
  EXPECT_TRUE(ExecuteFontSize(*frame_, nullptr, kCommandOriginScript, Str("+2")));
  EXPECT_EQ(Html(), "<font size=\"5\">ab</font>c");
  // The value is the legacy size of the computed size at the selection's start.
  ShowTextPage("<p id=e contenteditable><span style='font-size:24px'>abc</span></p>");
  Select(0, 1, 0, 1);
  EXPECT_EQ(RefStringToUtf8(ValueFontSize(EditingCommandRecord{}, *frame_, nullptr)), "5");
}

// Format block with the tag in angle brackets formats as the bare tag; a name that is no
// qualified name (a leading digit, an empty name) changes nothing and reports false. The value
// names the block around the selection.
TEST_F(EditingCommandsTest, FormatBlockTakesATagNameWithOrWithoutBrackets) {
  std::string formatted[2];
  const char* values[2] = {"<h1>", "h1"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(values[i]);
    ShowTextPage("<div id=e contenteditable><p>abc</p></div>");
    Select(0, 1, 0, 1);
    EXPECT_EQ(RefStringToUtf8(ValueFormatBlock(EditingCommandRecord{}, *frame_, nullptr)), "p");
    EXPECT_TRUE(ExecuteFormatBlock(*frame_, nullptr, kCommandOriginScript, Str(values[i])));
    formatted[i] = Html();
    Select(0, 1, 0, 1);
    EXPECT_EQ(RefStringToUtf8(ValueFormatBlock(EditingCommandRecord{}, *frame_, nullptr)), "h1");
  }
  EXPECT_EQ(formatted[0], formatted[1]);
  for (const char* bad : {"1h", "<1h>", "", "<>", "a:b:c"}) {
    SCOPED_TRACE(bad);
    ShowTextPage("<div id=e contenteditable><p>abc</p></div>");
    Select(0, 1, 0, 1);
    EXPECT_FALSE(ExecuteFormatBlock(*frame_, nullptr, kCommandOriginScript, Str(bad)));
    EXPECT_EQ(Html(), "<p>abc</p>");
  }
  // Outside editable content there is no value.
  ShowTextPage("<div id=e><p>abc</p></div>");
  Select(0, 1, 0, 1);
  EXPECT_EQ(RefStringToUtf8(ValueFormatBlock(EditingCommandRecord{}, *frame_, nullptr)), "");
}

// Undo and redo with empty lists report true and change nothing; after a typed edit undo takes
// it back and redo puts it in again.
TEST_F(EditingCommandsTest, HistoryCommandsReportTrueOnEmptyLists) {
  ShowTextPage("<p id=e contenteditable>abc</p>");
  Select(0, 3, 0, 3);
  EXPECT_TRUE(ExecuteUndo(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_TRUE(ExecuteRedo(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_EQ(Html(), "abc");
  EXPECT_TRUE(ExecuteInsertText(*frame_, nullptr, kCommandOriginScript, Str("d")));
  EXPECT_EQ(Html(), "abcd");
  EXPECT_TRUE(EnabledUndo(*frame_, nullptr, kCommandOriginScript));
  EXPECT_TRUE(ExecuteUndo(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_EQ(Html(), "abc");
  EXPECT_TRUE(EnabledRedo(*frame_, nullptr, kCommandOriginScript));
  EXPECT_TRUE(ExecuteRedo(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_EQ(Html(), "abcd");
}

// The deletion and insertion executors' results: a script's forward delete reports whether it
// went through where the user's reports true; an empty link URL makes no edit; an image and a
// rule go in with their attribute only when given one.
TEST_F(EditingCommandsTest, ContentCommandResults) {
  ShowTextPage("<p id=e contenteditable>abc</p>");
  Select(0, 3, 0, 3);
  EXPECT_TRUE(ExecuteDeleteForward(*frame_, nullptr, kCommandOriginUser, RefString()));
  EXPECT_TRUE(ExecuteDeleteBackward(*frame_, nullptr, kCommandOriginUser, RefString()));
  EXPECT_EQ(Html(), "ab");
  EXPECT_FALSE(ExecuteForwardDelete(*frame_, nullptr, 4, RefString()));
  EXPECT_FALSE(ExecuteDelete(*frame_, nullptr, 4, RefString()));
  EXPECT_FALSE(ExecuteCreateLink(*frame_, nullptr, kCommandOriginScript, Str("")));
  EXPECT_FALSE(ExecuteCreateLink(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_EQ(Html(), "ab");
  Select(0, 1, 0, 1);
  EXPECT_TRUE(ExecuteInsertHorizontalRule(*frame_, nullptr, kCommandOriginScript, Str("")));
  EXPECT_NE(Html().find("<hr>"), std::string::npos) << Html();
  EXPECT_TRUE(ExecuteInsertImage(*frame_, nullptr, kCommandOriginScript, Str("x.png")));
  EXPECT_NE(Html().find("<img src=\"x.png\">"), std::string::npos) << Html();
  // A script's delete on a caret acts as backspace.
  ShowTextPage("<p id=e contenteditable>abc</p>");
  Select(0, 2, 0, 2);
  EXPECT_TRUE(ExecuteDelete(*frame_, nullptr, kCommandOriginScript, RefString()));
  EXPECT_EQ(Html(), "ac");
}

// The commands by name through the frame editor's handles, as a menu runs them: bold wraps the
// selected word and a second run takes it out; a user command's before-input event carries the
// engine's input type for the command.
TEST_F(EditingCommandsTest, CommandsByNameThroughTheFrameEditor) {
  ShowTextPage("<p id=e contenteditable>one two</p>");
  Run("document.getElementById('e').focus(); window.types = [];"
      "addEventListener('beforeinput', e => types.push(e.inputType));");
  Select(0, 4, 0, 7);
  EXPECT_TRUE(CreateCommand(Editor(), "bold").IsEnabled(nullptr));
  EXPECT_TRUE(Exec("Bold"));
  EXPECT_EQ(Html(), "one <b>two</b>");
  EXPECT_EQ(CreateCommand(Editor(), "Bold").State(nullptr), kCommandStateTrue);
  EXPECT_EQ(RefStringToUtf8(CreateCommand(Editor(), "Bold").Value(nullptr)), "true");
  EXPECT_TRUE(Exec("ToggleBold"));
  EXPECT_EQ(Html(), "one two");
  EXPECT_TRUE(Exec("Italic"));
  EXPECT_TRUE(Exec("Undo"));
  EXPECT_EQ(Html(), "one two");
  EXPECT_EQ(Run("types.join()"), "formatBold,formatBold,formatItalic,historyUndo");
  // A menu-only command is not a script's.
  EXPECT_FALSE(CreateScriptCommand(*frame_->document(), "ToggleBold").IsSupported());
  EXPECT_TRUE(CreateScriptCommand(*frame_->document(), "bold").IsSupported());
}

// The user's commands name what they do in their events: the before-input event of a command's
// own kind (none for the commands without one), and the input event of the edit it ran.
TEST_F(EditingCommandsTest, UserCommandsNameTheirInputTypes) {
  struct Case {
    const char* command;
    bool range;
    const char* before_input;
    const char* input;
  } cases[] = {
      {"MakeTextWritingDirectionRightToLeft", true, "", "formatSetBlockTextDirection"},
      {"MakeTextWritingDirectionNatural", true, "", "formatSetBlockTextDirection"},
      {"Strikethrough", true, "formatStrikeThrough", "formatStrikeThrough"},
      {"Superscript", true, "formatSuperscript", "formatSuperscript"},
      {"Subscript", true, "formatSubscript", "formatSubscript"},
      {"Underline", true, "formatUnderline", "formatUnderline"},
      {"JustifyCenter", true, "", "formatJustifyCenter"},
      {"JustifyLeft", true, "", "formatJustifyLeft"},
      {"Indent", true, "", "formatIndent"},
      {"RemoveFormat", true, "", "formatRemove"},
      {"InsertOrderedList", false, "insertOrderedList", "insertOrderedList"},
      {"InsertUnorderedList", false, "insertUnorderedList", "insertUnorderedList"},
      {"InsertParagraph", false, "insertParagraph", "insertParagraph"},
      {"InsertLineBreak", false, "insertLineBreak", "insertLineBreak"},
      {"DeleteWordBackward", false, "deleteWordBackward", "deleteWordBackward"},
      {"DeleteToEndOfParagraph", false, "deleteHardLineForward", "deleteHardLineForward"},
      {"Transpose", false, "insertTranspose", "insertTranspose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ShowTextPage("<p id=e contenteditable>one two three</p>");
    Run("document.getElementById('e').focus(); window.types = [];"
        "addEventListener('beforeinput', e => types.push('before:' + e.inputType));"
        "addEventListener('input', e => types.push('input:' + e.inputType));");
    if (c.range) {
      Select(0, 4, 0, 7);
    } else {
      Select(0, 6, 0, 6);
    }
    EXPECT_TRUE(Exec(c.command));
    std::string expected = std::string("input:") + c.input;
    if (*c.before_input != 0) expected = std::string("before:") + c.before_input + "," + expected;
    EXPECT_EQ(Run("types.join()"), expected) << Html();
  }
}

// A page script's command queries answer through the table.
TEST_F(EditingCommandsTest, ScriptQueriesAnswerThroughTheTable) {
  ShowTextPage("<p id=e contenteditable><b>ab</b>cd</p><p id=n>plain</p>");
  Run("const t = document.getElementById('e').firstChild.firstChild;"
      "getSelection().setBaseAndExtent(t, 1, t, 1);");
  EXPECT_EQ(
      Run("[document.queryCommandSupported('bold'), document.queryCommandEnabled('bold'),"
          " document.queryCommandState('bold'), document.queryCommandEnabled('delete'),"
          " document.queryCommandEnabled('undo'), document.queryCommandSupported('ToggleBold'),"
          " document.queryCommandValue('bold'), document.queryCommandState('italic')"
          "].join()"),
      "true,true,true,true,false,false,true,false");
  Run("const u = document.getElementById('n').firstChild;"
      "getSelection().setBaseAndExtent(u, 1, u, 3);");
  EXPECT_EQ(Run("[document.queryCommandEnabled('bold'), document.queryCommandState('bold'),"
                " document.queryCommandEnabled('delete')].join()"),
            "false,false,false");
}

}  // namespace
}  // namespace engine
