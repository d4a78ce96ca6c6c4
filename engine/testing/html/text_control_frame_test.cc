// Text controls in a shown page: scripts setting an input's value, selection and range text,
// the length limits' index errors, the select event waiting for the animation frame, and a
// focused control handing its selection to the frame's selection owner.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/test/recording_selection_owner.h"
#include "engine/html/forms/test/test_text_control.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using editing_hooks::Position;

class TextControlFrameTest : public RenderedFrameTest {
 protected:
  InputElement* Input(const char* id) {
    return dynamic_cast<InputElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
};

TEST_F(TextControlFrameTest, ScriptsReplaceTheSelectedRangeOfAnInput) {
  ShowPage("<!doctype html><input id=a>");
  EXPECT_EQ(Run("var i = document.getElementById('a');"
                "i.value = 'hello'; var after_value = [i.selectionStart, i.selectionEnd].join();"
                "i.setSelectionRange(1, 3); i.setRangeText('XY');"
                "[i.value, i.selectionStart, i.selectionEnd, i.selectionDirection, after_value]"
                ".join(' ')"),
            "hXYlo 1 3 none 5,5");
  EXPECT_EQ(Run("i.setSelectionRange(5, 2); [i.selectionStart, i.selectionEnd].join()"), "2,2");
  EXPECT_EQ(Run("i.setRangeText('ab', 0, 99, 'select'); [i.value, i.selectionStart, "
                "i.selectionEnd].join()"),
            "ab,0,2");
  EXPECT_EQ(Run("i.selectionEnd = 0; [i.selectionStart, i.selectionEnd].join()"), "0,0");
  // A password field shows bullets; its range text edits the value, not what it shows.
  EXPECT_EQ(Run("var p = document.createElement('input'); p.type = 'password';"
                "p.value = 'secret'; p.setRangeText('X', 0, 1); p.value"),
            "Xecret");
  EXPECT_EQ(Input("a")->cached_selection_end(), 0u);
}

TEST_F(TextControlFrameTest, OutOfOrderRangesAndLengthsAreIndexErrors) {
  ShowPage("<!doctype html><input id=a value=abc>");
  EXPECT_EQ(Run("var i = document.getElementById('a');"
                "function name(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
                "[name(() => i.setRangeText('x', 2, 1)), name(() => { i.maxLength = -1; }),"
                " name(() => { i.minLength = 4; i.maxLength = 3; }), i.maxLength, i.minLength,"
                " name(() => { i.maxLength = 4; }), i.maxLength, i.value].join()"),
            "IndexSizeError,IndexSizeError,IndexSizeError,-1,4,none,4,abc");
  // A checkbox has no text: its value is not replaced.
  EXPECT_EQ(Run("var c = document.createElement('input'); c.type = 'checkbox';"
                "[name(() => c.setRangeText('x')), c.value, c.selectionStart].join()"),
            "InvalidStateError,on,0");
}

// The select event waits for the animation frame, and select() fires it once per change.
TEST_F(TextControlFrameTest, TheSelectEventIsQueuedForTheAnimationFrame) {
  ShowPage("<!doctype html><input id=a value=abcdef>");
  EXPECT_EQ(Run("var i = document.getElementById('a'); var selects = 0;"
                "i.addEventListener('select', () => ++selects); i.select(); i.select();"
                "[selects, i.selectionStart, i.selectionEnd].join()"),
            "0,0,6");
  AnimationFrameQueue* queue = frame_->document()->animation_frame_queue();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->event_count(), 1u);
  queue->ServiceAnimationFrame();
  EXPECT_EQ(Run("selects"), "1");
}

// A focused control sets the frame's selection with the control's options (base and extent
// swapped for a backward selection) and reads its range back from it.
TEST_F(TextControlFrameTest, AFocusedControlUsesTheFramesSelectionOwner) {
  RecordingEditingHooks editing;
  ShowPage("<!doctype html><input id=a value=abcdef>");
  view_->RunFullLifecycle();
  InputElement* input = Input("a");
  ASSERT_NE(input, nullptr);
  Run("var i = document.getElementById('a'); i.focus();");
  ASSERT_EQ(frame_->document()->focused_element(), input);
  // Focusing from script restores the field's range (a caret at its start) in the frame.
  ASSERT_EQ(editing.owner.set_calls.size(), 1u);
  EXPECT_EQ(editing.owner.set_calls[0].selection.base.offset, 0);
  editing.owner.set_calls.clear();
  editing.owner.did_change_options.clear();
  Run("i.setSelectionRange(1, 3, 'backward')");
  ASSERT_EQ(editing.owner.set_calls.size(), 1u);
  const RecordingSelectionOwner::SetCall& call = editing.owner.set_calls[0];
  EXPECT_EQ(call.options, editing_hooks::kTextControlSelectionOptions);
  Node* text = input->InnerEditorElement()->firstChild();
  ASSERT_TRUE(text != nullptr && text->IsTextNode());
  EXPECT_TRUE(call.selection.base == Position::InNode(text, 3));
  EXPECT_TRUE(call.selection.extent == Position::InNode(text, 1));
  EXPECT_TRUE(call.selection.directional);
  EXPECT_EQ(call.selection.affinity, editing_hooks::kAffinityDownstream);
  EXPECT_EQ(editing.owner.did_change_options.size(), 1u);

  // While focused the getters read the frame's selection.
  editing.owner.start = Position::InNode(text, 2);
  editing.owner.end = Position::InNode(text, 4);
  editing.owner.base = editing.owner.end;
  editing.owner.directional = true;
  EXPECT_EQ(Run("[i.selectionStart, i.selectionEnd, i.selectionDirection].join()"), "2,4,backward");
  EXPECT_EQ(editing.owner.refreshes, 0);
}

// The frame's selection changing inside a laid-out control updates its record; a user's range
// selection dispatches a select event at once, and an edit of the inner editor marks the change
// as the user's. The record the control gives its frame holds the cached range.
TEST_F(TextControlFrameTest, SelectionChangesOfTheFrameReachTheControl) {
  RecordingEditingHooks editing;
  ShowPage("<!doctype html><input id=a value=abcdef>");
  view_->RunFullLifecycle();
  InputElement* input = Input("a");
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->GetLayoutNode(), nullptr);
  Node* text = input->InnerEditorElement()->firstChild();
  Run("var i = document.getElementById('a'); var selects = 0;"
      "i.addEventListener('select', () => ++selects); i.focus();");
  editing.owner.start = Position::InNode(text, 1);
  editing.owner.end = Position::InNode(text, 4);
  editing.owner.type = editing_hooks::kRangeSelection;
  input->SelectionChanged(/*user_triggered=*/false);
  EXPECT_EQ(Run("selects"), "0");
  input->SelectionChanged(/*user_triggered=*/true);
  EXPECT_EQ(Run("selects"), "1");
  EXPECT_EQ(input->cached_selection_start(), 1u);
  EXPECT_EQ(input->cached_selection_end(), 4u);

  editing.owner.start = editing.owner.end = Position::InNode(text, 6);
  RefString type;
  MakeRefString(&type, "editablecontentchanged");
  input->DefaultEventHandler(Event::CreateWithCurrentTime(type, false, false));
  EXPECT_TRUE(input->last_change_was_user_edit());
  EXPECT_EQ(input->cached_selection_start(), 6u);

  editing_hooks::SelectionRecord record = input->Selection();
  EXPECT_TRUE(record.base == Position::InNode(text, 6));
  EXPECT_TRUE(record.extent == Position::InNode(text, 6));
  EXPECT_FALSE(record.directional);
}

// The placeholder element shows (display block, important) while the value is empty and hides
// once there is a value; :placeholder-shown is invalidated at each change.
TEST_F(TextControlFrameTest, ThePlaceholderElementShowsOnlyForAnEmptyValue) {
  ShowPage("<!doctype html><body></body>");
  Document* document = frame_->document();
  TestTextControl* control = TestTextControl::Create(*document);
  BindingErrorState errors;
  document->Body()->AppendChild(control, &errors);
  ASSERT_FALSE(errors.HadError());
  RefString placeholder_text;
  MakeRefString(&placeholder_text, "Name");
  control->SetAttribute(AttributeName("placeholder"), placeholder_text);
  HtmlElement* placeholder = control->PlaceholderElement();
  ASSERT_NE(placeholder, nullptr);
  DomStyleHooks* style = DomServices::Current().style;
  auto display = [&] {
    RefString name;
    MakeRefString(&name, "display");
    PropertySet* set = placeholder->InlineStyle();
    if (set == nullptr) return std::string("(none)");
    return RefStringToUtf8(style->PropertyTextOf(set, kPropertyDisplay)) + " " +
           RefStringToUtf8(style->DeclarationPriorityOf(set, name));
  };
  EXPECT_EQ(display(), "block important");
  RefString value;
  MakeRefString(&value, "x");
  control->SetValue(value, ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kSetSelectionToEnd);
  control->UpdatePlaceholderVisibility();
  EXPECT_EQ(display(), "none important");
  EXPECT_EQ(control->SelectionStart(), 1u);
}

// With a directional editing behaviour a selection given no direction is forward.
TEST_F(TextControlFrameTest, ADirectionalEditingBehaviourMakesNoDirectionForward) {
  RecordingEditingHooks editing;
  editing.editing_behavior = 1;
  ShowPage("<!doctype html><input id=a value=abcdef>");
  EXPECT_EQ(Run("var i = document.getElementById('a'); i.setSelectionRange(1, 2);"
                "i.selectionDirection"),
            "forward");
}

}  // namespace
}  // namespace engine
