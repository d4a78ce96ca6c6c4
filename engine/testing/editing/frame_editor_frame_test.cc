// The frame editor in laid-out pages: typing, deleting and transposing in editable content with
// the page's beforeinput and input listeners watching, the undo history replaying the edits, the
// typing style the next typed text takes, and the before-input rules (which types may be
// cancelled, target ranges only for richly editable content).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"
#include "engine/html/events/text_event.h"
#include "engine/html/window_object.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// Listeners that log every beforeinput (type, data, target range count) and input event.
constexpr char kLogScript[] =
    "window.log = [];"
    "document.addEventListener('beforeinput', e => log.push('before ' + e.inputType + ' ' +"
    "  e.data + ' ' + e.getTargetRanges().length + (e.cancelable ? ' c' : '')));"
    "document.addEventListener('input', e => log.push('input ' + e.inputType + ' ' + e.data));";

class FrameEditorTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
    SetBeforeInputEventsEnabled(true);
  }
  FrameEditor& Editor() {
    FrameEditor* editor = FrameEditor::Of(*frame_);
    EXPECT_NE(editor, nullptr);
    return *editor;
  }
  // Shows `markup` with the logging listeners.
  void ShowEditablePage(const std::string& markup) {
    ShowTextPage(markup);
    Run(kLogScript);
  }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  std::string Html(const char* id) {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  std::string Log() { return Run("log.join('|')"); }
  void ClearLog() { Run("log = []"); }
  // The caret as "text@offset" of the shown selection's start.
  std::string Caret() {
    const DisplaySelection& shown = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
    if (shown.IsNone()) return "none";
    Position start = shown.start();
    return NodeName(start.ContainerNode()) + "@" + std::to_string(start.OffsetInContainer());
  }
};

TEST_F(FrameEditorTest, EveryFrameHasOneEditorLinkedToItsSelection) {
  ShowTextPage("<p id=p>abc</p>");
  FrameEditor* editor = FrameEditor::Of(*frame_);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->frame(), frame_);
  EXPECT_EQ(SelectionOwner::Of(*frame_)->editor().listener, editor);
  EXPECT_FALSE(editor->CanUndo());
  // Outside editable content nothing can be edited or inserted.
  CaretAt(TextOf("p"), 1);
  EXPECT_FALSE(editor->CanEdit());
  EXPECT_FALSE(editor->InsertTextSilently(Str("x"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("p"), "abc");
}

// Typing in a contenteditable: beforeinput then input reach the page, the text lands at the
// caret, one typing run is one undo step, and undo and redo fire their own input types.
TEST_F(FrameEditorTest, TypedTextGoesInAtTheCaretAndUndoesAsOneStep) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  CaretAt(TextOf("e"), 1);
  ASSERT_TRUE(Editor().CanEdit());
  EXPECT_TRUE(Editor().CanEditRichly());
  EXPECT_TRUE(Editor().InsertTextSilently(Str("X"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("e"), "aXbc");
  EXPECT_EQ(Caret(), "\"aXbc\" in e@2");
  EXPECT_EQ(Log(), "before insertText X 1 c|input insertText X");
  EXPECT_TRUE(Editor().InsertTextSilently(Str("Y"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("e"), "aXYbc");
  ClearLog();

  ASSERT_TRUE(Editor().CanUndo());
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_EQ(Caret(), "\"abc\" in e@1");
  EXPECT_TRUE(Editor().Redo());
  EXPECT_EQ(Html("e"), "aXYbc");
  // One input event per root for each, with no data.
  EXPECT_EQ(Log(), "input historyUndo null|input historyRedo null");
  EXPECT_FALSE(Editor().Redo());

  // A caret moved by the user ends the typing run: the next text is a step of its own.
  CaretAt(TextOf("e"), 0);
  EXPECT_TRUE(Editor().InsertTextSilently(Str("Z"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("e"), "ZaXYbc");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "aXYbc");
  EXPECT_TRUE(Editor().CanUndo());
}

// Composed text goes in through the typing edit without a before-input of its own, and its input
// event says it is composing.
TEST_F(FrameEditorTest, ComposedTextSendsNoBeforeInputAndComposingInput) {
  ShowEditablePage("<div id=e contenteditable>ab</div>");
  Run("document.addEventListener('input', e => log.push('composing ' + e.isComposing))");
  CaretAt(TextOf("e"), 1);
  EXPECT_TRUE(Editor().TypingInsertText(Str("k"), true, 1, kInputTypeInsertCompositionText));
  EXPECT_EQ(Html("e"), "akb");
  EXPECT_EQ(Log(), "input insertCompositionText k|composing true");
}

TEST_F(FrameEditorTest, CancelledBeforeInputLeavesTheTextAlone) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  Run("document.addEventListener('beforeinput', e => e.preventDefault())");
  CaretAt(TextOf("e"), 2);
  EXPECT_TRUE(Editor().InsertTextSilently(Str("X"), false, nullptr, kInputTypeInsertText));
  Editor().Transpose();
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_EQ(Log(), "before insertText X 1 c|before insertTranspose cb 1 c");
  EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(FrameEditorTest, DeletionByDirectionAndOfARange) {
  ShowEditablePage("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 2);
  EXPECT_TRUE(Editor().DeleteInDirection(kDeleteBackward, kCharacterGranularity, false, true));
  EXPECT_EQ(Html("e"), "acd");
  EXPECT_EQ(Caret(), "\"acd\" in e@1");
  EXPECT_TRUE(Editor().DeleteInDirection(kDeleteForward, kCharacterGranularity, false, true));
  EXPECT_EQ(Html("e"), "ad");
  EXPECT_EQ(Log(), "input deleteContentBackward null|input deleteContentForward null");
  // Forward at the end of the region deletes nothing and says so.
  CaretAt(TextOf("e"), 2);
  EXPECT_FALSE(Editor().DeleteInDirection(kDeleteForward, kCharacterGranularity, false, true));
  EXPECT_EQ(Html("e"), "ad");

  // A range across elements: wholly selected nodes go, the end texts are trimmed.
  ShowEditablePage("<div id=e contenteditable>ab<b id=b>cd</b>ef<i id=i>gh</i></div>");
  Select(TextOf("e"), 1, TextOf("i"), 1);
  EXPECT_TRUE(Editor().CanDelete());
  EXPECT_TRUE(Editor().DeleteInDirection(kDeleteBackward, kCharacterGranularity, false, false));
  EXPECT_EQ(Html("e"), "a<i id=\"i\">h</i>");
  EXPECT_EQ(Log(), "input deleteContentBackward null");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "ab<b id=\"b\">cd</b>ef<i id=\"i\">gh</i>");
}

TEST_F(FrameEditorTest, TransposeSwapsTheCharactersAroundTheCaret) {
  struct Case {
    int32_t caret;
    const char* expected;
  };
  const Case cases[] = {
      {1, "bacd"},  // inside: the characters on both sides
      {4, "abdc"},  // at the paragraph's end: the two before the caret
      {0, "abcd"},  // at its start: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    ShowEditablePage("<div id=e contenteditable>abcd</div>");
    CaretAt(TextOf("e"), c.caret);
    Editor().Transpose();
    EXPECT_EQ(Run("document.getElementById('e').textContent"), c.expected);
  }
  ShowEditablePage("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 2);
  Editor().Transpose();
  EXPECT_EQ(Log(), "before insertTranspose cb 1 c|input insertTranspose cb");
}

// A style applied at a caret waits for the next typed text; a paragraph property goes to the
// paragraph at once; a range gets the style around its text.
TEST_F(FrameEditorTest, TypingStyleAppliesToTheNextTypedText) {
  // The paragraph has a block of its own, so a paragraph property needs no new block.
  ShowEditablePage("<div contenteditable><div id=e>abc</div></div>");
  CaretAt(TextOf("e"), 3);
  MutablePropertySet* bold = MutablePropertySet::Create(1);
  bold->ParseAndSetProperty(kPropertyFontWeight, Str("bold"), false, nullptr);
  Editor().ApplyStyle(bold, kInputTypeNone);
  ASSERT_NE(Editor().typing_style(), nullptr);
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_TRUE(Editor().InsertTextSilently(Str("X"), false, nullptr, kInputTypeInsertText));
  EXPECT_TRUE(Editor().InsertTextSilently(Str("Y"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("e"), "abc<span style=\"font-weight: bold;\">XY</span>");
  EXPECT_NE(Run("getComputedStyle(document.querySelector('span')).fontWeight"),
            Run("getComputedStyle(document.getElementById('e')).fontWeight"));

  // Alignment at a caret styles the paragraph and stays out of the typing style; the caret now
  // sits in the bold text, so bold, which the text there shows, leaves the typing style too.
  MutablePropertySet* centred = MutablePropertySet::Create(1);
  centred->ParseAndSetProperty(kPropertyTextAlign, Str("center"), false, nullptr);
  centred->ParseAndSetProperty(kPropertyFontStyle, Str("italic"), false, nullptr);
  Editor().ApplyStyle(centred, kInputTypeNone);
  EXPECT_EQ(Run("document.getElementById('e').style.textAlign"), "center");
  ASSERT_NE(Editor().typing_style(), nullptr);
  EXPECT_TRUE(Editor().typing_style()->AsText().EqualsCString("font-style: italic;"));
  // An empty set clears the typing style; moving the caret does too.
  Editor().ApplyStyle(MutablePropertySet::Create(1), kInputTypeNone);
  EXPECT_EQ(Editor().typing_style(), nullptr);

  // A range: its text goes into the element that means the style, as one undo step.
  ShowEditablePage("<div id=e contenteditable>abcd</div>");
  Select(TextOf("e"), 1, TextOf("e"), 3);
  Editor().ApplyStyle(bold, kInputTypeNone);
  EXPECT_EQ(Html("e"), "a<b>bc</b>d");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abcd");
}

// Styles applied one after another at a caret: each overrides the stored typing style property by
// property, and what the text at the caret already shows drops out (in plain text a normal
// weight, in bold text bold itself).
TEST_F(FrameEditorTest, TypingStyleOverridesPropertyByProperty) {
  struct Step {
    const char* property_text;
    int32_t id;
    const char* value;
    const char* typing_style;  // null for none
  };
  struct Case {
    const char* in;  // the id of the element whose text holds the caret
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"e",
       {{"bold", kPropertyFontWeight, "bold", "font-weight: bold;"},
        {"italic", kPropertyFontStyle, "italic", "font-weight: bold; font-style: italic;"},
        // A later value of a stored property replaces it; the normal weight is what the text
        // shows, so it leaves the typing style.
        {"normal", kPropertyFontWeight, "normal", "font-style: italic;"},
        {"upright", kPropertyFontStyle, "normal", nullptr}}},
      {"b",
       {{"bold", kPropertyFontWeight, "bold", nullptr},
        {"normal", kPropertyFontWeight, "normal", "font-weight: normal;"},
        {"bold again", kPropertyFontWeight, "bold", nullptr}}},
  };
  for (const Case& c : cases) {
    ShowEditablePage("<div contenteditable><div id=e>abc<b id=b>def</b></div></div>");
    CaretAt(TextOf(c.in), 1);
    for (const Step& step : c.steps) {
      MutablePropertySet* set = MutablePropertySet::Create(1);
      set->ParseAndSetProperty(step.id, Str(step.value), false, nullptr);
      Editor().ApplyStyle(set, kInputTypeNone);
      EditStyle* typing = Editor().typing_style();
      if (step.typing_style == nullptr) {
        EXPECT_EQ(typing, nullptr) << c.in << " " << step.property_text;
      } else {
        ASSERT_NE(typing, nullptr) << c.in << " " << step.property_text;
        EXPECT_EQ(RefStringToUtf8(typing->AsText()), step.typing_style)
            << c.in << " " << step.property_text;
      }
    }
    // Nothing was applied to the document: a caret's inline style waits for typing.
    EXPECT_FALSE(Editor().CanUndo()) << c.in;
    EXPECT_EQ(Html("e"), "abc<b id=\"b\">def</b>") << c.in;
  }
}

// Applied to a range, a style's block-level properties go to the paragraph and only the rest
// wraps the text; a caret's paragraph property does not wait for typing, and the caret keeps its
// place.
TEST_F(FrameEditorTest, BlockPropertiesOfAStyleGoToTheParagraph) {
  MutablePropertySet* mixed = MutablePropertySet::Create(1);
  mixed->ParseAndSetProperty(kPropertyTextAlign, Str("center"), false, nullptr);
  mixed->ParseAndSetProperty(kPropertyFontWeight, Str("bold"), false, nullptr);
  ShowEditablePage("<div contenteditable><div id=e>abcd</div></div>");
  Select(TextOf("e"), 1, TextOf("e"), 3);
  Editor().ApplyStyle(mixed, kInputTypeNone);
  EXPECT_EQ(Run("document.getElementById('e').style.textAlign"), "center");
  EXPECT_EQ(Html("e"), "a<b>bc</b>d");
  // One step undoes both.
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Run("document.getElementById('e').outerHTML"), "<div id=\"e\">abcd</div>");

  MutablePropertySet* centred = MutablePropertySet::Create(1);
  centred->ParseAndSetProperty(kPropertyTextAlign, Str("right"), false, nullptr);
  CaretAt(TextOf("e"), 2);
  Editor().ApplyStyle(centred, kInputTypeNone);
  EXPECT_EQ(Run("document.getElementById('e').style.textAlign"), "right");
  EXPECT_EQ(Editor().typing_style(), nullptr);
  EXPECT_EQ(Html("e"), "abcd");
  EXPECT_EQ(Caret(), "\"abcd\" in e@2");

  // Text straight inside the editable root gets a block of its own to carry the property.
  ShowEditablePage("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 2);
  Editor().ApplyStyle(centred, kInputTypeNone);
  EXPECT_EQ(Html("e"), "<div style=\"text-align: right;\">abcd</div>");
  EXPECT_EQ(Run("document.getElementById('e').style.textAlign"), "");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abcd");
}

// Whether the selection's start, and the whole selection, show a property's value.
TEST_F(FrameEditorTest, SelectionCarriesStyle) {
  ShowEditablePage(
      "<div id=e contenteditable>ab<b id=b>cd</b><sub><i id=i>gh</i></sub>"
      "<div style='background-color: rgb(255, 255, 0)'><span id=s>ef</span></div></div>");
  struct Case {
    const char* from;
    int32_t from_offset;
    const char* to;
    int32_t to_offset;
    int32_t id;
    const char* value;
    bool start_carries;
    int32_t carries;
  };
  const Case cases[] = {
      {"b", 1, "b", 1, kPropertyFontWeight, "bold", true, 1},
      {"e", 1, "e", 1, kPropertyFontWeight, "bold", false, 0},
      {"b", 0, "b", 2, kPropertyFontWeight, "bold", true, 1},
      // From plain text into bold: the start is plain, the range is bold in part.
      {"e", 1, "b", 1, kPropertyFontWeight, "bold", false, 2},
      {"e", 1, "e", 1, kPropertyFontWeight, "normal", true, 1},
      // The italic text is a subscript through its parent; the whole-selection answer for a
      // caret reads the caret's own style only, as it does for backgrounds.
      {"i", 1, "i", 1, kPropertyVerticalAlign, "sub", true, 0},
      {"i", 0, "i", 2, kPropertyVerticalAlign, "sub", true, 1},
      {"i", 1, "i", 1, kPropertyVerticalAlign, "super", false, 0},
      // A background colour counts where an ancestor paints it.
      {"s", 1, "s", 1, kPropertyBackgroundColor, "rgb(255, 255, 0)", true, 0},
      {"e", 1, "e", 1, kPropertyBackgroundColor, "rgb(255, 255, 0)", false, 0},
  };
  for (const Case& c : cases) {
    Select(TextOf(c.from), c.from_offset, TextOf(c.to), c.to_offset);
    EXPECT_EQ(Editor().SelectionStartCarriesStyle(c.id, Str(c.value)), c.start_carries)
        << c.from << c.from_offset << " " << c.value;
    EXPECT_EQ(Editor().SelectionCarriesStyle(c.id, Str(c.value)), c.carries)
        << c.from << c.from_offset << "-" << c.to << c.to_offset << " " << c.value;
  }
  // The typing style counts at a caret.
  CaretAt(TextOf("e"), 1);
  MutablePropertySet* bold = MutablePropertySet::Create(1);
  bold->ParseAndSetProperty(kPropertyFontWeight, Str("bold"), false, nullptr);
  Editor().ApplyStyle(bold, kInputTypeNone);
  EXPECT_TRUE(Editor().SelectionStartCarriesStyle(kPropertyFontWeight, Str("bold")));
  EXPECT_FALSE(Editor().SelectionStartCarriesStyle(kPropertyFontWeight, Str("normal")));
}

TEST_F(FrameEditorTest, ParagraphDirection) {
  ShowEditablePage(
      "<div contenteditable><p id=e>abc</p></div><div id=t contenteditable=plaintext-only>"
      "def</div>");
  CaretAt(TextOf("e"), 1);
  Editor().SetParagraphWritingDirection(kWritingDirectionRightToLeft);
  EXPECT_EQ(Run("document.getElementById('e').style.direction"), "rtl");
  // Plain-text-only content keeps its direction.
  CaretAt(TextOf("t"), 1);
  Editor().SetParagraphWritingDirection(kWritingDirectionRightToLeft);
  EXPECT_EQ(Run("document.getElementById('t').style.direction"), "");
}

// A focused text field takes the direction as its dir attribute and hears an input event each
// time, even when the attribute already says so; the natural direction changes nothing.
TEST_F(FrameEditorTest, DirectionOfAFocusedTextField) {
  ShowTextPage("<input id=f value=abc>");
  Run("window.heard = 0; f.addEventListener('input', e => ++heard); f.focus();");
  struct Case {
    int32_t direction;
    const char* dir;
    const char* heard;
  };
  const Case cases[] = {
      {kWritingDirectionNatural, "null", "0"},    {kWritingDirectionRightToLeft, "rtl", "1"},
      {kWritingDirectionRightToLeft, "rtl", "2"}, {kWritingDirectionLeftToRight, "ltr", "3"},
      {kWritingDirectionNatural, "ltr", "3"},
  };
  for (const Case& c : cases) {
    Editor().SetParagraphWritingDirection(c.direction);
    EXPECT_EQ(Run("String(f.getAttribute('dir'))"), c.dir) << c.direction;
    EXPECT_EQ(Run("String(heard)"), c.heard) << c.direction;
  }
}

// Target ranges come only for richly editable content: a caret gives one collapsed range at
// its place.
TEST_F(FrameEditorTest, TargetRangesOnlyForRichlyEditableContent) {
  ShowTextPage(
      "<div id=e contenteditable>abc</div><div id=t contenteditable=plaintext-only>"
      "def</div>");
  CaretAt(TextOf("e"), 2);
  std::vector<StaticRange*> ranges = InputEventTargetRanges(ById("e"));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0]->start_container(), TextOf("e"));
  EXPECT_EQ(ranges[0]->start_offset(), 2);
  EXPECT_EQ(ranges[0]->end_offset(), 2);
  EXPECT_EQ(ranges[0]->owner_document(), frame_->document());
  CaretAt(TextOf("t"), 1);
  EXPECT_TRUE(InputEventTargetRanges(ById("t")).empty());
  // Typing there sends its beforeinput without ranges.
  Run(kLogScript);
  EXPECT_TRUE(Editor().InsertTextSilently(Str("X"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Log(), "before insertText X 0 c|input insertText X");
}

TEST_F(FrameEditorTest, CommandBeforeInputCancelabilityAndTheSwitch) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  struct Case {
    int32_t input_type;
    bool cancelable;
  };
  const Case cases[] = {
      {kInputTypeInsertText, false},
      {kInputTypeInsertReplacementText, false},
      {kInputTypeInsertLineBreak, false},
      {kInputTypeInsertParagraph, false},
      {kInputTypeInsertCompositionText, false},
      {kInputTypeDeleteWordBackward, false},
      {kInputTypeDeleteContentForward, false},
      {kInputTypeInsertFromPaste, true},
      {kInputTypeInsertTranspose, true},
      {kInputTypeDeleteByCut, true},
      {kInputTypeHistoryUndo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(InputTypeName(c.input_type));
    EXPECT_EQ(IsCancelableForCommand(c.input_type), c.cancelable);
    ClearLog();
    FireBeforeInputForCommand(ById("e"), c.input_type, nullptr);
    EXPECT_EQ(Log(), std::string("before ") + InputTypeName(c.input_type) + " null 0" +
                         (c.cancelable ? " c" : ""));
  }
  // A listener's cancel of a cancelable type comes back as the dispatch result.
  Run("document.addEventListener('beforeinput', e => e.preventDefault())");
  EXPECT_EQ(FireBeforeInputForCommand(ById("e"), kInputTypeInsertTranspose, nullptr),
            kDispatchCanceledByListener);
  // Switched off, no event is made at all.
  SetBeforeInputEventsEnabled(false);
  const uint64_t made = BeforeInputEventsCreated();
  ClearLog();
  EXPECT_EQ(FireBeforeInputForCommand(ById("e"), kInputTypeInsertTranspose, nullptr),
            kDispatchNotCanceled);
  EXPECT_EQ(FireBeforeInputForCommand(nullptr, kInputTypeInsertTranspose, nullptr),
            kDispatchNotCanceled);
  EXPECT_EQ(BeforeInputEventsCreated(), made);
  EXPECT_EQ(Log(), "");
}

TEST(DeletionInputKindTest, DirectionAndGranularity) {
  struct Case {
    int32_t direction;
    int32_t granularity;
    int32_t expected;
  };
  const Case cases[] = {
      {kDeleteBackward, kWordGranularity, kInputTypeDeleteWordBackward},
      {kDeleteForward, kWordGranularity, kInputTypeDeleteWordForward},
      {kDeleteBackward, kLineBoundary, kInputTypeDeleteSoftLineBackward},
      {kDeleteForward, kLineBoundary, kInputTypeDeleteSoftLineForward},
      {kDeleteBackward, kParagraphBoundary, kInputTypeDeleteHardLineBackward},
      {kDeleteForward, kParagraphBoundary, kInputTypeDeleteHardLineForward},
      {kDeleteBackward, kCharacterGranularity, kInputTypeDeleteContentBackward},
      {kDeleteForward, kSentenceGranularity, kInputTypeDeleteContentForward},
      {2, kWordGranularity, kInputTypeNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.granularity);
    EXPECT_EQ(DeletionInputKind(c.direction, c.granularity), c.expected);
  }
  EXPECT_STREQ(InputTypeName(kInputTypeDeleteSoftLineForward), "deleteSoftLineForward");
  EXPECT_STREQ(InputTypeName(kInputTypeDeleteByDrag), "deleteByDrag");
  EXPECT_STREQ(InputTypeName(kInputTypeInsertTranspose), "insertTranspose");
}

// The drop that follows a deletion by drag joins that deletion's undo step: one undo puts both
// back.
TEST_F(FrameEditorTest, ADropJoinsTheStepOfItsDrag) {
  ShowEditablePage("<div id=e contenteditable>abcdef</div>");
  Select(TextOf("e"), 1, TextOf("e"), 3);
  Document* document = frame_->document();
  RangeDeletionEdit* drag = CreateDeleteSelectionCommand(document, false, true, false, true,
                                                         kInputTypeDeleteByDrag, Position());
  drag->set_drag_and_drop(true);
  ASSERT_TRUE(drag->Apply());
  EXPECT_EQ(Html("e"), "adef");
  CaretAt(TextOf("e"), 3);
  FragmentInsertionEdit* drop = FragmentInsertionEdit::Create(
      document, FragmentFromPlainText(document, Str("bc")), 0, kInputTypeInsertFromDrop);
  ASSERT_TRUE(drop->Apply());
  EXPECT_EQ(Html("e"), "adebcf");
  EXPECT_EQ(Log(), "input deleteByDrag null|input insertFromDrop bc");
  EXPECT_EQ(Editor().last_command(), drag);
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abcdef");
  EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(FrameEditorTest, LineBreaksAndReplacement) {
  ShowEditablePage("<div id=e contenteditable>abcd</div>");
  CaretAt(TextOf("e"), 2);
  EXPECT_TRUE(Editor().InsertLineBreak());
  EXPECT_EQ(Html("e"), "ab<br>cd");
  Select(ById("e")->lastChild(), 0, ById("e")->lastChild(), 2);
  Editor().ReplaceSelection(Str("XY"));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "abXY");
  EXPECT_EQ(Log(), "input insertLineBreak null|input insertReplacementText XY");
}

// The default handling of textInput events: typed text, a line break of either kind, a paste;
// drops and incremental insertions are left to other code.
TEST_F(FrameEditorTest, TextEventsTypeBreakAndPaste) {
  ShowEditablePage("<div id=e contenteditable>ab</div>");
  CaretAt(TextOf("e"), 1);
  EXPECT_TRUE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str("x"), 0)));
  EXPECT_EQ(Html("e"), "axb");
  EXPECT_TRUE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str("\n"), 1)));
  EXPECT_EQ(Html("e"), "ax<br>b");
  EXPECT_TRUE(
      Editor().ProcessTextEvent(TextEvent::CreateForPlainTextPaste(nullptr, Str("PQ"), false)));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "axPQb");
  EXPECT_FALSE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str("z"), 4)));
  EXPECT_FALSE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str("z"), 5)));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "axPQb");
  EXPECT_EQ(Log(),
            "before insertText x 1 c|input insertText x|input insertLineBreak null|"
            "input insertFromPaste PQ");
}

// A trusted textInput event dispatched at editable content inserts its text as the event's
// default action: after a cancelable beforeinput (a cancel inserts nothing), unless a textInput
// listener cancels it; the event is then marked handled, so running the handling again inserts
// nothing twice. A paste-kind event with a fragment replaces the selection with it.
TEST_F(FrameEditorTest, TextInputEventsInsertAsTheirDefaultAction) {
  ShowEditablePage("<div id=e contenteditable>abc</div><p id=p>plain</p>");
  Run("document.addEventListener('textInput', e => log.push('textInput ' + e.data));");
  auto dispatch = [&](TextEvent* event, const char* id) {
    event->SetTrusted();
    ById(id)->DispatchTrustedEvent(event);
    return event;
  };
  CaretAt(TextOf("e"), 1);
  TextEvent* typed = dispatch(TextEvent::Create(frame_->window(), Str("X"), 0), "e");
  EXPECT_EQ(Html("e"), "aXbc");
  EXPECT_EQ(Caret(), "\"aXbc\" in e@2");
  EXPECT_EQ(Log(), "textInput X|before insertText X 1 c|input insertText X");
  EXPECT_TRUE(typed->HasFlag(kEventDefaultHandled));
  EXPECT_FALSE(Editor().ProcessTextEvent(typed));
  EXPECT_EQ(Html("e"), "aXbc");

  // A cancelled beforeinput, then a cancelled textInput, leave the text alone.
  ClearLog();
  Run("var stop = e => e.preventDefault();"
      "document.addEventListener('beforeinput', stop);");
  dispatch(TextEvent::Create(frame_->window(), Str("Y"), 0), "e");
  Run("document.removeEventListener('beforeinput', stop);"
      "document.addEventListener('textInput', stop);");
  dispatch(TextEvent::Create(frame_->window(), Str("Z"), 0), "e");
  EXPECT_EQ(Html("e"), "aXbc");
  EXPECT_EQ(Log(), "textInput Y|before insertText Y 1 c|textInput Z");
  Run("document.removeEventListener('textInput', stop);");

  // A fragment pasted over "Xb".
  Select(TextOf("e"), 1, TextOf("e"), 3);
  Document* document = frame_->document();
  DocumentFragment* fragment = document->CreateDocumentFragment();
  BindingErrorState errors;
  Element* bold = document->CreateElement(Str("b"), &errors);
  bold->AppendChild(document->CreateTextNode(Str("B")), &errors);
  fragment->AppendChild(bold, &errors);
  dispatch(TextEvent::CreateForFragmentPaste(frame_->window(), fragment, false, false), "e");
  EXPECT_EQ(Html("e"), "a<b>B</b>c");

  // Outside editable content the event does nothing by default.
  CaretAt(TextOf("p"), 2);
  TextEvent* outside = dispatch(TextEvent::Create(frame_->window(), Str("Q"), 0), "p");
  EXPECT_EQ(Html("p"), "plain");
  EXPECT_FALSE(outside->HasFlag(kEventDefaultHandled));
}

// A textInput event a script made, however it is dispatched, reaches its listeners but inserts
// nothing and sends no beforeinput: only the user's own text input types.
TEST_F(FrameEditorTest, UntrustedTextInputEventsInsertNothing) {
  ShowEditablePage("<div id=e contenteditable>abc</div>");
  Run("document.addEventListener('textInput', e => log.push('textInput ' + e.isTrusted));");
  CaretAt(TextOf("e"), 1);
  Run("var made = document.createEvent('TextEvent');"
      "made.initEvent('textInput', true, true);"
      "document.getElementById('e').dispatchEvent(made);");
  TextEvent* event = TextEvent::Create(frame_->window(), Str("Q"), 0);
  ById("e")->DispatchEventInternal(event);
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_EQ(Log(), "textInput false|textInput false");
  EXPECT_FALSE(event->HasFlag(kEventDefaultHandled));
  EXPECT_EQ(Caret(), "\"abc\" in e@1");
}

// The frame's text input goes to the focused element as a trusted textInput event whose default
// action inserts it; text whose source sent the beforeinput already gets none of the editor's.
TEST_F(FrameEditorTest, FrameTextInputReachesTheFocusedEditable) {
  ShowEditablePage("<div id=e contenteditable>ab</div>");
  Run("document.addEventListener('textInput', e => log.push('textInput ' + e.data + ' ' +"
      "  e.isTrusted + ' ' + (e.target === document.getElementById('e'))));"
      "document.getElementById('e').focus();");
  CaretAt(TextOf("e"), 1);
  EXPECT_TRUE(frame_->event_handler().HandleTextInput(Str("x"), nullptr, 0, false));
  EXPECT_EQ(Html("e"), "axb");
  EXPECT_EQ(Log(), "textInput x true true|before insertText x 1 c|input insertText x");
  ClearLog();
  EXPECT_TRUE(frame_->event_handler().HandleTextInput(Str("y"), nullptr, 0, true));
  EXPECT_EQ(Html("e"), "axyb");
  EXPECT_EQ(Log(), "textInput y true true|input insertText y");
}

// A space typed at the start of a wrapped line of plain-text content breaks the line first, so
// it does not hang at the end of the line above.
TEST_F(FrameEditorTest, SpaceAtTheStartOfAWrappedPlainTextLine) {
  ShowEditablePage("<div id=e contenteditable=plaintext-only style='width:40px'>abc def</div>");
  CaretAt(TextOf("e"), 4);
  EXPECT_TRUE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str(" "), 0)));
  EXPECT_EQ(Html("e"), "abc <br> def");
  // Inside a line the space goes in alone.
  ShowEditablePage("<div id=e contenteditable=plaintext-only style='width:40px'>abc def</div>");
  CaretAt(TextOf("e"), 2);
  EXPECT_TRUE(Editor().ProcessTextEvent(TextEvent::Create(nullptr, Str(" "), 0)));
  EXPECT_EQ(Html("e"), "ab c def");
}

// An edit whose end lies in a subtree the page removed while its events ran leaves no
// selection behind it.
TEST_F(FrameEditorTest, AnEndInARemovedSubtreeLeavesNoSelection) {
  ShowEditablePage("<div id=e contenteditable><span id=s>ab</span></div>");
  Run("document.addEventListener('input', () => document.getElementById('s').remove())");
  CaretAt(TextOf("s"), 1);
  EXPECT_TRUE(Editor().InsertTextSilently(Str("x"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Html("e"), "");
  EXPECT_EQ(Caret(), "none");
}

// The first line's rectangle of a range: between its carets on one line; from its start to the
// end of that line when it wraps (every glyph 10px square, the lines 10px apart).
TEST_F(FrameEditorTest, FirstRectOfRange) {
  ShowTextPage("<div id=d style='width:40px'>abc def</div>");
  Node* text = TextOf("d");
  auto rect = [&](int32_t start, int32_t end) {
    gfx2d::IntRect r = Editor().FirstRectOfRange(
        PositionRange::Make(Position::Make(text, start), Position::Make(text, end)));
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  };
  EXPECT_EQ(rect(1, 2), "10,0 10x10");
  // The caret at the end of a line stands inside it, one pixel short of the glyph's edge.
  EXPECT_EQ(rect(1, 3), "10,0 19x10");
  // Wrapped: to the end of the first line, whatever the range's end.
  EXPECT_EQ(rect(1, 6), "10,0 20x10");
  EXPECT_EQ(rect(2, 7), "20,0 10x10");
}

TEST_F(FrameEditorTest, RepairRootStructureMovesAnEditableRootUnderHtmlAndBody) {
  ShowTextPage("<p>x</p>");
  Run("const d = document.createElement('div'); d.contentEditable = 'true'; d.id = 'r';"
      "document.documentElement.remove(); document.appendChild(d);");
  FrameEditor::RepairRootStructure(*frame_->document());
  EXPECT_EQ(Run("document.documentElement.outerHTML"),
            "<html><body><div contenteditable=\"true\" id=\"r\"></div></body></html>");
  // Once repaired, nothing more happens.
  FrameEditor::RepairRootStructure(*frame_->document());
  EXPECT_EQ(Run("document.documentElement.tagName"), "HTML");
}

}  // namespace
}  // namespace engine
