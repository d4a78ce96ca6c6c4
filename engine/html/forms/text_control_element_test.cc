#include "engine/html/forms/text_control_element.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/shadow_part_names.h"
#include "engine/html/forms/test/form_test_support.h"
#include "engine/html/forms/test/test_text_control.h"
#include "engine/html/forms/text_field_parts.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

using editing_hooks::Position;

class TextControlElementTest : public FormTest {
 protected:
  TestTextControl* NewControl(const char* value = "") {
    TestTextControl* control = Append(Root(), TestTextControl::Create(*document()));
    control->SetValue(Str(value), ValueChangeEventBehavior::kNone,
                      TextFieldSelectionBehavior::kDoNotSetSelection);
    return control;
  }
  // The inner editor's children, each a text node's data in quotes or a tag name.
  static std::string Shape(TextControlElement* control) {
    std::string out;
    for (Node* child = control->InnerEditorElement()->firstChild(); child != nullptr;
         child = child->nextSibling()) {
      if (!out.empty()) out += " ";
      out += child->IsTextNode() ? "\"" + Utf8Of(static_cast<Text*>(child)->data()) + "\""
                                 : Utf8Of(static_cast<Element*>(child)->localName().string());
    }
    return out;
  }
  // The inner editor's children replaced by text nodes and line breaks ("\n" is a br).
  void BuildEditor(TextControlElement* control, std::initializer_list<const char*> parts) {
    HtmlElement* editor = control->InnerEditorElement();
    editor->RemoveChildren();
    for (const char* part : parts) {
      if (std::string(part) == "\n") {
        Append(editor, LineBreakElement::Create(*document()));
      } else {
        Append(editor, NewText(part));
      }
    }
  }
  size_t QueuedEvents() {
    AnimationFrameQueue* queue = document()->animation_frame_queue();
    return queue != nullptr ? queue->event_count() : 0;
  }
  std::string Range(TextControlElement* control) {
    return std::to_string(control->SelectionStart()) + "," +
           std::to_string(control->SelectionEnd());
  }
};

// The length setters refuse, with the index-size code and no change, a negative value and one
// on the wrong side of the other limit; a value equal to the other limit is taken.
TEST_F(TextControlElementTest, LengthLimitsRefuseNegativeAndCrossedValues) {
  struct Case {
    const char* existing_name;
    const char* existing_value;
    bool set_max;
    int32_t value;
    const char* message;  // null: accepted
  } cases[] = {
      {nullptr, nullptr, true, -1, "The maxLength -1 is negative: it must be 0 or more."},
      {nullptr, nullptr, false, -1, "The minLength -1 is negative: it must be 0 or more."},
      {"minlength", "5", true, 3, "The maxLength 3 is below the minLength 5."},
      {"minlength", "5", true, 5, nullptr},
      {"maxlength", "5", false, 6, "The minLength 6 is above the maxLength 5."},
      {"maxlength", "5", false, 5, nullptr},
      // A limit written as non-digits is no limit.
      {"minlength", "x", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    TestTextControl* control = NewControl();
    if (c.existing_name != nullptr) SetAttr(control, c.existing_name, c.existing_value);
    BindingErrorState errors;
    if (c.set_max) {
      control->SetMaxLength(c.value, &errors);
    } else {
      control->SetMinLength(c.value, &errors);
    }
    if (c.message == nullptr) {
      EXPECT_FALSE(errors.HadError());
      EXPECT_EQ(c.set_max ? control->maxLength() : control->minLength(), c.value);
    } else {
      EXPECT_EQ(errors.code(), kIndexSizeError);
      EXPECT_EQ(Utf8Of(errors.message()), c.message);
      EXPECT_TRUE(control
                      ->GetStoredAttribute(c.set_max ? GetFormNames().maxlength_attr
                                                     : GetFormNames().minlength_attr)
                      .IsNull() ||
                  c.existing_name != nullptr);
    }
  }
  // The texts name the limit that was set and the one it crossed.
  EXPECT_EQ(Utf8Of(IndexExceedsMinimumBoundMessage("maxLength", 2, 9)),
            "The maxLength 2 is below the minLength 9.");
}

TEST_F(TextControlElementTest, ALengthLimitAttributeReadsAsAnHtmlIntegerOrMinusOne) {
  struct Case {
    const char* text;  // null: absent
    int32_t limit;
  } cases[] = {{nullptr, -1}, {"12", 12}, {"  7px", 7}, {"-3", -1}, {"abc", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(absent)");
    TestTextControl* control = NewControl();
    if (c.text != nullptr) SetAttr(control, "maxlength", c.text);
    EXPECT_EQ(control->maxLength(), c.limit);
  }
}

// Text nodes give their data and line breaks line feeds, except the trailing line break that
// only holds the caret.
TEST_F(TextControlElementTest, TheInnerEditorValueLeavesOutATrailingLineBreak) {
  struct Case {
    std::initializer_list<const char*> parts;
    const char* value;
  } cases[] = {
      {{"abc", "\n"}, "abc"}, {{"ab", "\n", "cd"}, "ab\ncd"}, {{"ab", "\n", "cd", "\n"}, "ab\ncd"},
      {{"\n"}, ""},           {{"\n", "\n"}, "\n"},           {{}, ""},
  };
  TestTextControl* control = NewControl();
  for (const Case& c : cases) {
    BuildEditor(control, c.parts);
    EXPECT_EQ(Utf8Of(control->InnerEditorValue()), c.value);
  }
  control->acts_as_text_control = false;
  EXPECT_EQ(Utf8Of(control->InnerEditorValue()), "");
}

// Setting a value replaces the editor's children by one text node, with a line break after a
// value that ends in one; setting it again changes nothing; the empty value leaves no children.
TEST_F(TextControlElementTest, SettingTheInnerEditorValueKeepsALineBreakForACaretOnTheLastLine) {
  TestTextControl* control = NewControl("one");
  EXPECT_EQ(Shape(control), "\"one\"");
  control->SetInnerEditorValue(Str("two\n"));
  EXPECT_EQ(Shape(control), "\"two\n\" br");
  EXPECT_EQ(Utf8Of(control->InnerEditorValue()), "two\n");
  Node* text = control->InnerEditorElement()->firstChild();
  control->SetInnerEditorValue(Str("two\n"));
  EXPECT_EQ(control->InnerEditorElement()->firstChild(), text);
  control->SetInnerEditorValue(Str(""));
  EXPECT_EQ(Shape(control), "");
}

// A control whose shadow root a script made keeps that tree as it is, even where the tree has an
// element carrying the inner editor's id.
TEST_F(TextControlElementTest, AScriptMadeShadowRootBlocksSettingTheInnerEditorValue) {
  auto* control = Append(Root(), MakeNode<TestTextControl>(document()));
  ShadowRoot* root = control->CreateShadowRootOfKind(kShadowRootLegacy, &errors_);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(control->ShadowRootForScript(), root);
  Element* fake_editor = Append(root, NewElement("div"));
  SetAttr(fake_editor, "id", "inner-editor");
  Append(fake_editor, NewText("script's"));
  ASSERT_EQ(control->InnerEditorElement(), fake_editor);
  control->SetInnerEditorValue(Str("lost"));
  ASSERT_TRUE(fake_editor->firstChild()->IsTextNode());
  EXPECT_EQ(Utf8Of(static_cast<Text*>(fake_editor->firstChild())->data()), "script's");
  EXPECT_EQ(fake_editor->firstChild()->nextSibling(), nullptr);
  // Nor does the selection move, and range text changes nothing.
  EXPECT_FALSE(control->SetSelectionRange(1, 2, kSelectionHasNoDirection));
  control->SetRangeText(Str("X"), 0, 1, Str("select"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(Utf8Of(static_cast<Text*>(fake_editor->firstChild())->data()), "script's");
}

// The placeholder shows only while the value is empty and the attribute has a character other
// than line breaks; line breaks are dropped from the stripped text.
TEST_F(TextControlElementTest, ThePlaceholderShowsOnlyForAnEmptyValue) {
  TestTextControl* control = NewControl();
  SetAttr(control, "placeholder", "Na\nme");
  EXPECT_GE(control->placeholder_text_updates, 1);
  EXPECT_EQ(Utf8Of(control->StrippedPlaceholder()), "Name");
  EXPECT_TRUE(control->IsPlaceholderVisible());
  control->SetValue(Str("x"), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  control->UpdatePlaceholderVisibility();
  EXPECT_FALSE(control->IsPlaceholderVisible());
  control->SetValue(Str(""), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  control->UpdatePlaceholderVisibility();
  EXPECT_TRUE(control->IsPlaceholderVisible());
  SetAttr(control, "placeholder", "\r\n\n");
  EXPECT_FALSE(control->IsPlaceholderVisible());
  EXPECT_FALSE(control->PlaceholderShouldBeVisible());
}

TEST_F(TextControlElementTest, AutocapitalizeKeywordsIgnoreCaseAndFallBackToTheDefault) {
  struct Case {
    const char* value;  // null: absent
    const char* keyword;
  } cases[] = {{"OFF", "none"},       {"None", "none"},           {"characters", "characters"},
               {"Words", "words"},    {"sentences", "sentences"}, {"shout", "sentences"},
               {nullptr, "sentences"}};
  TestTextControl* control = NewControl();
  control->default_autocapitalize = InternedString("sentences");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
    if (c.value != nullptr) {
      SetAttr(control, "autocapitalize", c.value);
    } else {
      RemoveAttr(control, "autocapitalize");
    }
    EXPECT_EQ(Utf8Of(control->Autocapitalize().string()), c.keyword);
  }
}

// The submitted direction is the nearest dir attribute's keyword as written; none gives ltr.
TEST_F(TextControlElementTest, TheFormDataDirectionComesFromTheNearestDirAttribute) {
  Element* outer = Append(Root(), NewElement("div"));
  Element* inner = Append(outer, NewElement("span"));
  TestTextControl* control = Append(inner, TestTextControl::Create(*document()));
  EXPECT_EQ(Utf8Of(control->DirectionForFormData()), "ltr");
  SetAttr(outer, "dir", "RTL");
  EXPECT_EQ(Utf8Of(control->DirectionForFormData()), "RTL");
  // A value that is no keyword passes the question on to the next ancestor.
  SetAttr(inner, "dir", "sideways");
  EXPECT_EQ(Utf8Of(control->DirectionForFormData()), "RTL");
  SetAttr(control, "dir", "ltr");
  EXPECT_EQ(Utf8Of(control->DirectionForFormData()), "ltr");
}

// One change event when the value differs from the one before the first user edit; none after
// reverting to it.
TEST_F(TextControlElementTest, AChangeEventFollowsOnlyARealChangeSinceTheFirstEdit) {
  TestTextControl* control = NewControl("start");
  DomLog log;
  RecordEvents(control, &log, {"change"});
  auto changes_heard = [&log] { return static_cast<int>(log.size()); };
  control->SetValueBeforeFirstUserEditIfNotSet();
  control->SetValue(Str("edited"), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  control->DispatchFormControlChangeEvent();
  EXPECT_EQ(changes_heard(), 1);
  EXPECT_TRUE(control->value_before_first_user_edit().IsNull());

  control->SetValueBeforeFirstUserEditIfNotSet();
  control->SetValue(Str("other"), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  control->CheckIfValueWasReverted(Str("edited"));
  control->SetValue(Str("edited"), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  control->DispatchFormControlChangeEvent();
  EXPECT_EQ(changes_heard(), 1);

  // The queued form waits on the animation-frame queue.
  control->SetValueBeforeFirstUserEditIfNotSet();
  control->SetValue(Str("queued"), ValueChangeEventBehavior::kNone,
                    TextFieldSelectionBehavior::kDoNotSetSelection);
  size_t before = QueuedEvents();
  control->EnqueueChangeEvent();
  EXPECT_EQ(QueuedEvents(), before + 1);
  EXPECT_EQ(changes_heard(), 1);
}

TEST_F(TextControlElementTest, TheHostOfANodeInTheBuiltInTreeIsTheTextControl) {
  TestTextControl* control = NewControl("abc");
  Node* text = control->InnerEditorElement()->firstChild();
  EXPECT_EQ(TextControlHostOf(text), control);
  EXPECT_EQ(TextControlHostOf(control), nullptr);
  EXPECT_EQ(TextControlHostOf(nullptr), nullptr);
  control->acts_as_text_control = false;
  EXPECT_EQ(TextControlHostOf(text), nullptr);
}

// Selection ---------------------------------------------------------------------------------

// setSelectionRange clamps the end to the length and the start to the end; the setters of one
// end keep start <= end; a control that is not a text control answers 0.
TEST_F(TextControlElementTest, SelectionRangesAreClampedToTheValue) {
  TestTextControl* control = NewControl("abcdef");
  control->SetSelectionRangeForBinding(5, 2, RefString());
  EXPECT_EQ(Range(control), "2,2");
  control->SetSelectionRangeForBinding(1, 99, Str("backward"));
  EXPECT_EQ(Range(control), "1,6");
  EXPECT_EQ(Utf8Of(control->SelectionDirection().string()), "backward");
  control->SetSelectionDirection(Str("Forward"));  // exact comparison: none
  EXPECT_EQ(Utf8Of(control->SelectionDirection().string()), "none");
  control->SetSelectionEnd(0);
  EXPECT_EQ(Range(control), "0,0");
  control->SetSelectionStart(4);
  EXPECT_EQ(Range(control), "4,4");
  control->acts_as_text_control = false;
  EXPECT_EQ(Range(control), "0,0");
}

// select() selects everything and queues a select event only when the range changed; script
// changes of an unfocused control's selection are queued on the animation-frame queue, which a
// frameless document keeps suspended.
TEST_F(TextControlElementTest, SelectSelectsEverythingAndQueuesOneSelectEventPerChange) {
  TestTextControl* control = NewControl("abcdef");
  size_t before = QueuedEvents();
  control->Select();
  EXPECT_EQ(Range(control), "0,6");
  EXPECT_EQ(QueuedEvents(), before + 1);
  control->Select();
  EXPECT_EQ(QueuedEvents(), before + 1);
  control->SetSelectionRangeForBinding(0, 6, RefString());
  EXPECT_EQ(QueuedEvents(), before + 1);
  control->SetSelectionRangeForBinding(1, 2, RefString());
  EXPECT_EQ(QueuedEvents(), before + 2);
  ASSERT_NE(document()->animation_frame_queue(), nullptr);
  EXPECT_GT(document()->animation_frame_queue()->suspension_count(), 0);
}

TEST_F(TextControlElementTest, SetRangeTextWithStartAboveEndIsAnIndexError) {
  TestTextControl* control = NewControl("abcdef");
  BindingErrorState errors;
  control->SetRangeText(Str("XY"), 4, 2, RefString(), &errors);
  EXPECT_EQ(errors.code(), kIndexSizeError);
  std::string message = Utf8Of(errors.message());
  EXPECT_EQ(message, "The start 4 is after the end 2.");
  EXPECT_EQ(Utf8Of(control->Value()), "abcdef");
}

// The four selection modes, with the replaced range and the selection before it. A selection
// end inside the replaced range goes to the end of the new text (so [2, 2) becomes [1, 3)).
TEST_F(TextControlElementTest, SetRangeTextSelectsByMode) {
  struct Case {
    const char* mode;
    uint32_t start, end;          // the replaced range
    uint32_t sel_start, sel_end;  // the selection before
    const char* value;
    const char* selection;
  } cases[] = {
      {"select", 1, 3, 0, 0, "aXYdef", "1,3"},
      {"start", 1, 3, 5, 6, "aXYdef", "1,1"},
      {"end", 1, 3, 0, 0, "aXYdef", "3,3"},
      {"preserve", 1, 3, 4, 6, "aXYdef", "4,6"},
      {"preserve", 1, 3, 2, 2, "aXYdef", "1,3"},
      {"preserve", 1, 3, 0, 1, "aXYdef", "0,1"},
      // Past the replaced range offsets move by the change in length.
      {"preserve", 1, 2, 4, 5, "aXYcdef", "5,6"},
      {"other", 0, 0, 1, 2, "XYabcdef", "3,4"},
      // The range is clamped to the value.
      {"end", 4, 99, 0, 0, "abcdXY", "6,6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.start) + "," + std::to_string(c.end) +
                 " from " + std::to_string(c.sel_start) + "," + std::to_string(c.sel_end));
    TestTextControl* control = NewControl("abcdef");
    control->SetSelectionRangeForBinding(c.sel_start, c.sel_end, RefString());
    BindingErrorState errors;
    control->SetRangeText(Str("XY"), c.start, c.end, Str(c.mode), &errors);
    EXPECT_FALSE(errors.HadError());
    EXPECT_EQ(Utf8Of(control->Value()), c.value);
    EXPECT_EQ(Range(control), c.selection);
  }
}

// Indexes count text lengths and 1 per line break, in both directions.
TEST_F(TextControlElementTest, IndexesAndPositionsCountALineBreakAsOneCharacter) {
  TestTextControl* control = NewControl();
  BuildEditor(control, {"ab", "\n", "cde"});
  HtmlElement* editor = control->InnerEditorElement();
  Node* first = editor->firstChild();
  Node* br = first->nextSibling();
  Node* second = br->nextSibling();
  struct Case {
    uint32_t index;
    Position position;
  } cases[] = {
      {0, Position::InNode(first, 0)},   {1, Position::InNode(first, 1)},
      {2, Position::BeforeNode(br)},     {3, Position::InNode(second, 0)},
      {5, Position::InNode(second, 2)},  {6, Position::InNode(second, 3)},
      {99, Position::InNode(second, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_TRUE(TextControlElement::PositionForIndex(editor, c.index) == c.position);
    EXPECT_EQ(TextControlElement::IndexForPosition(editor, c.position), std::min(c.index, 6u));
  }
  EXPECT_EQ(TextControlElement::IndexForPosition(editor, Position::AfterNode(br)), 3u);
  EXPECT_EQ(TextControlElement::IndexForPosition(editor, Position::AfterChildrenOf(editor)), 6u);
  EXPECT_EQ(TextControlElement::IndexForPosition(editor, Position::InNode(Root(), 0)), 0u);
  EXPECT_EQ(TextControlElement::IndexForPosition(nullptr, Position::InNode(first, 1)), 0u);
  // A trailing line break is after the last character.
  BuildEditor(control, {"ab", "\n"});
  EXPECT_TRUE(TextControlElement::PositionForIndex(editor, 3) ==
              Position::AfterNode(editor->lastChild()));
  BuildEditor(control, {});
  EXPECT_TRUE(TextControlElement::PositionForIndex(editor, 2) == Position::InNode(editor, 0));
}

TEST_F(TextControlElementTest, SelectionDirectionTextsCompareExactly) {
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {{"forward", 1}, {"backward", 2}, {"none", 0}, {"FORWARD", 0}, {"", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionDirectionCode(Str(c.text)), c.code) << c.text;
  }
  EXPECT_EQ(Utf8Of(SelectionDirectionText(7).string()), "none");
  EXPECT_EQ(Utf8Of(SelectionDirectionText(2).string()), "backward");
}

}  // namespace
}  // namespace engine
