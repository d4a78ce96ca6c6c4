// Deleting text around the selection for an input method, and what it learns of the focused
// field, in laid-out pages (text is 10px squares on 10px lines): units, code points and whole
// characters deleted, the field kinds and flags, the input mode and the field's value and offsets.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/text_input_page_fixture.h"

namespace engine {
namespace {

class TextInputStateTest : public TextInputPageTest {
 protected:
  // An editable `e` whose text is set from script (any units reach it), focused, the caret at
  // `caret`.
  void ShowEditable(const std::string& script_text, int32_t caret) {
    ShowTextPage("<div id=e contenteditable>x</div><p id=n>plain</p>");
    Run("e.firstChild.data = " + script_text +
        "; var log = [];"
        "e.addEventListener('beforeinput', ev => log.push(ev.inputType + ',' + ev.cancelable));"
        "e.focus();");
    Relayout();
    Caret(caret);
  }
  void Caret(int32_t offset) {
    ASSERT_TRUE(Input().SetSelectionOffsets(TextOffsetRange::Make(offset, offset), 0));
  }
  static TextControlElement* DynamicTextControl(Element* element) {
    if (!element->IsTextControl()) return nullptr;
    auto* control = static_cast<TextControlElement*>(element);
    return control->InnerEditorElement() != nullptr ? control : nullptr;
  }
  std::string Selection() {
    TextOffsetRange r = Input().SelectionOffsetsInRoot();
    if (r.IsNotFound()) return "not found";
    return std::to_string(r.start) + "," + std::to_string(r.end);
  }
  std::string Units() {
    return Run(
        "Array.from(e.textContent, c => c.length == 1 ? c : '<pair>').join('') + ' ' +"
        "e.textContent.length");
  }
};

// Units before and after the caret go, clamped to the field's start; the caret stays where the
// deleted text was.
TEST_F(TextInputStateTest, DeleteSurroundingText) {
  ShowEditable("'abcdef'", 3);
  Input().DeleteSurroundingText(2, 1);
  EXPECT_EQ(Run("e.textContent"), "aef");
  EXPECT_EQ(Selection(), "1,1");
  Input().DeleteSurroundingText(9, 0);
  EXPECT_EQ(Run("e.textContent"), "ef");
  EXPECT_EQ(Selection(), "0,0");
  Input().DeleteSurroundingText(0, 99);
  EXPECT_EQ(Run("e.textContent"), "");
}

// In code points a surrogate pair before the caret is one; a lone low surrogate stops the
// deletion. Widening deletes a whole pair for one unit, after a beforeinput no handler cancels.
TEST_F(TextInputStateTest, CodePointsAndWidening) {
  ShowEditable("'a\\uD83D\\uDE00b'", 3);
  Input().DeleteSurroundingTextInCodePoints(1, 0);
  EXPECT_EQ(Units(), "ab 2");
  EXPECT_EQ(Selection(), "1,1");

  ShowEditable("'a\\uDE00b'", 2);
  Input().DeleteSurroundingTextInCodePoints(1, 0);
  EXPECT_EQ(Run("e.textContent.length"), "3");

  ShowEditable("'a\\uD83D\\uDE00b'", 3);
  Input().WidenSelectionAndDelete(1, 0);
  EXPECT_EQ(Units(), "ab 2");
  EXPECT_EQ(Run("log.join()"), "deleteContentBackward,false");
  // At the field's start nothing goes, but the event is still sent.
  Caret(0);
  Input().WidenSelectionAndDelete(1, 0);
  EXPECT_EQ(Units(), "ab 2");
  EXPECT_EQ(Run("log.length"), "2");
}

// The focused field's kind, flags and input mode.
// FIXME: a focused multi-line text control gives 14 once textarea is built with its editor.
TEST_F(TextInputStateTest, FieldKindsFlagsAndModes) {
  ShowTextPage(
      "<input id=t value=v><input id=p type=password value=v>"
      "<input id=r type=password readonly value=v><input id=c type=checkbox>"
      "<p id=n>plain</p>"
      "<div id=d contenteditable inputmode=KANA autocomplete=off spellcheck=true>d</div>"
      "<div id=u contenteditable inputmode=swahili>u</div>");
  struct Case {
    const char* id;
    int32_t kind;
  } cases[] = {{"t", 1}, {"p", 2}, {"r", 0}, {"c", 0}, {"d", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Run(std::string(c.id) + ".focus()");
    // The selection goes into a text control's editor, where the input method works.
    if (auto* control = DynamicTextControl(ById(c.id))) {
      SelectionEndpoints caret;
      caret.SetCollapsed(Position::FirstInNode(control->InnerEditorElement()));
      SelectionOwner::Of(*frame_)->SetSelection(caret, SelectionOptions::Programmatic, 0, 0);
    }
    EXPECT_EQ(Input().GetInputFieldState().type, c.kind);
  }
  Run("d.focus()");
  InputFieldState state = Input().GetInputFieldState();
  EXPECT_EQ(state.input_mode, 6);
  EXPECT_EQ(state.flags, InputFieldFlagBits::kAutocompleteOff | InputFieldFlagBits::kSpellcheckOn);
  Run("u.focus()");
  EXPECT_EQ(Input().GetInputFieldState().input_mode, 0);
  EXPECT_EQ(InputModeAttributeOf(ById("n")).IsNull(), true);
}

// The state's value and offsets: the selection and the composition in the field's text; nothing in
// a document that is not editable; defaults in an empty editable element.
TEST_F(TextInputStateTest, ValueAndOffsets) {
  ShowEditable("'ab\\u00A0cd'", 1);
  Input().SetComposition(u"xy", {}, 2, 2);
  InputFieldState state = Input().GetInputFieldState();
  EXPECT_EQ(state.type, 15);
  EXPECT_EQ(std::string(state.value.begin(), state.value.end()), "axyb cd");
  EXPECT_EQ(state.selection_start, 3);
  EXPECT_EQ(state.selection_end, 3);
  EXPECT_EQ(state.composition_start, 1);
  EXPECT_EQ(state.composition_end, 3);

  ShowTextPage("<p id=p>plain</p>");
  state = Input().GetInputFieldState();
  EXPECT_EQ(state.type, 0);
  EXPECT_TRUE(state.value.empty());

  ShowTextPage("<div id=e contenteditable style='height:10px'></div>");
  Run("e.focus()");
  state = Input().GetInputFieldState();
  EXPECT_EQ(state.type, 15);
  EXPECT_TRUE(state.value.empty());
  EXPECT_EQ(state.selection_start, InputFieldState::kNoOffset);
  EXPECT_EQ(state.composition_start, InputFieldState::kNoOffset);
}

}  // namespace
}  // namespace engine
