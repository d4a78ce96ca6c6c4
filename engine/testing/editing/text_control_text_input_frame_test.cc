// Input methods over a text field in a laid-out page (text is 10px squares on 10px lines): the
// text-input state of a focused text or password field (its kind, its value and the selection's
// offsets in it) and a composition typed into the field's value.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/testing/text_input_page_fixture.h"

namespace engine {
namespace {

class TextControlTextInputTest : public TextInputPageTest {
 protected:
  static std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '*';
    return out;
  }
  std::string State() {
    InputFieldState state = Input().GetInputFieldState();
    return std::to_string(state.type) + " " + Narrow(state.value) + " " +
           std::to_string(state.selection_start) + "," + std::to_string(state.selection_end) +
           " " + std::to_string(state.composition_start) + "," +
           std::to_string(state.composition_end);
  }
};

// A focused text field is of kind 1 and a password field of kind 2; the state's value is the
// field's shown text (a password's bullets) and its offsets those of the field's selection.
TEST_F(TextControlTextInputTest, TheStateOfAFocusedField) {
  ShowTextPage("<p>x</p><input id=t value=hello><input id=p type=password value=secret>");
  Run("t.focus(); t.setSelectionRange(1, 3)");
  EXPECT_EQ(State(), "1 hello 1,3 -1,-1");
  Run("p.focus(); p.setSelectionRange(2, 2)");
  EXPECT_EQ(State(), "2 ****** 2,2 -1,-1");
}

// A composition typed at the end of a field shows in its editor with its offsets in the state;
// the committed text becomes part of the field's value, with the caret after it (the edited
// editor tells its field, which takes the editor's text as the user's value).
TEST_F(TextControlTextInputTest, ACompositionInAField) {
  ShowTextPage("<input id=t value=hello>");
  Run("t.focus(); t.setSelectionRange(5, 5)");
  Input().SetComposition(u"xy", {}, 2, 2);
  EXPECT_EQ(State(), "1 helloxy 7,7 5,7");
  ASSERT_TRUE(Input().CommitText(u"Z", {}, 0));
  EXPECT_EQ(State(), "1 helloZ 6,6 -1,-1");
  EXPECT_EQ(Run("[t.value, t.selectionStart, t.selectionEnd].join()"), "helloZ,6,6");
}

}  // namespace
}  // namespace engine
