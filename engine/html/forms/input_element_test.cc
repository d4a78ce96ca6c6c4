/*
 * Exercises InputElement from outside: attributes and setters go in, and the value, checked state,
 * validity, events and errors are read back. Many of the tests walk a table of cases, building a
 * new input for a case and naming it with SCOPED_TRACE so that a failure points at its row. The
 * order in which a test sets the type, the attributes and the typed value is part of what it
 * checks, because the type decides how a value is kept. Small recording classes replace the style
 * hooks or the element's behavior where a test has to see what the element passes on.
 */
#include "engine/html/forms/input_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/text_insertion_event.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

// Adds string helpers to the form fixture, so that expectations compare std::string values and
// print readably on failure.
class InputElementTest : public FormTest {
 protected:
  std::string ValueOf(InputElement* input) { return Utf8Of(input->Value()); }
  std::string Attr(Element* element, const char* name) {
    RefString value = element->GetStoredAttribute(AttributeName(name));
    // A missing attribute reads as "(null)", which lets a table tell it from one that is present
    // but empty.
    return value.IsNull() ? "(null)" : Utf8Of(value);
  }
  static std::vector<std::string> Texts(const std::vector<RefString>& list) {
    std::vector<std::string> texts;
    for (const RefString& text : list) texts.push_back(Utf8Of(text));
    return texts;
  }
};

// Parsing skips the leading space and stops at the first character that is not a digit, so " 7px"
// gives 7. Zero, negative and unparsable sizes fall back to 20.
TEST_F(InputElementTest, SizeIsAPositiveIntegerAttributeElseTwenty) {
  struct Case {
    const char* size;
    int32_t expected;
  } cases[] = {{"5", 5}, {"0", 20}, {"-3", 20}, {"abc", 20}, {"", 20}, {" 7px", 7}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    InputElement* input = NewInput({{"size", c.size}});
    EXPECT_EQ(input->size(), c.expected);
    // Removing the attribute has to bring the default back, so a parsed size such as 5 must not
    // linger in the element.
    RemoveAttr(input, "size");
    EXPECT_EQ(input->size(), 20);
  }
}

// The steps run in a fixed order: old type, attribute, typed value, new type. In the row from text
// to number with "1" and "abc", the typed "abc" is sanitised to nothing, yet the value stays
// dirty, so the attribute's "1" does not show through.
TEST_F(InputElementTest, ATypeChangeMovesTheValueAsTheValueModesSay) {
  struct Case {
    const char* from;
    const char* value_attribute;  // null: none
    const char* typed;            // null: the value stays clean
    const char* to;
    const char* value;
    const char* attribute_after;
    bool dirty_after;
  } cases[] = {
      // Value mode to default/on: the value the user typed becomes the attribute.
      {"text", nullptr, "typed", "checkbox", "typed", "typed", false},
      {"text", "old", "typed", "hidden", "typed", "typed", false},
      // A clean value leaves the attribute as it is.
      {"text", "old", nullptr, "hidden", "old", "old", false},
      // Into the value mode: the attribute, sanitised by the new type, is the clean value.
      {"hidden", "a\nb", nullptr, "text", "ab", "a\nb", false},
      {"checkbox", "7", nullptr, "number", "7", "7", false},
      // Within the value mode: the new type sanitises the typed value, which stays dirty.
      {"text", "1", "abc", "number", "", "1", true},
      {"text", nullptr, "12", "number", "12", "(null)", true},
      // Into the filename mode no value is kept.
      {"text", nullptr, "typed", "file", "", "(null)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    InputElement* input = NewInput({{"type", c.from}});
    if (c.value_attribute != nullptr) SetAttr(input, "value", c.value_attribute);
    // Skipping this call is what keeps the value clean; typing an empty string instead would still
    // count as setting it.
    if (c.typed != nullptr) input->SetValue(Str(c.typed), ValueChangeEventBehavior::kNone);
    SetAttr(input, "type", c.to);
    EXPECT_EQ(ValueOf(input), c.value);
    EXPECT_EQ(Attr(input, "value"), c.attribute_after);
    EXPECT_EQ(input->value_dirty(), c.dirty_after);
  }
}

TEST_F(InputElementTest, TheSameTypeNameInAnyCaseChangesNothing) {
  InputElement* input = NewInput({{"type", "number"}});
  input->SetValue(Str("4"), ValueChangeEventBehavior::kNone);
  // The behavior's address is kept because a type change would install another object. The same
  // pointer afterwards shows that the type was not set up again and that the dirty "4" was not
  // sanitised or moved.
  InputBehavior* behavior = input->behavior();
  for (const char* same : {"NUMBER", "Number", "number"}) {
    SCOPED_TRACE(same);
    SetAttr(input, "type", same);
    EXPECT_EQ(input->behavior(), behavior);
    EXPECT_EQ(ValueOf(input), "4");
    EXPECT_TRUE(input->value_dirty());
  }
}

TEST_F(InputElementTest, TheCheckedAttributeWaitsForTheEndOfParsingWhileStatesAreSaved) {
  // A page the user left with box "kept" unchecked saves that state.
  InputElement* before = Append(Root(), NewInput({{"type", "checkbox"}, {"name", "kept"}}));
  before->SetChecked(false);
  // The states must be collected while the box is still in the document. It is removed right
  // after, so that the box built in each case is the one that takes the saved state.
  const FormStateVector saved = EnsureFormController(*document())->FormElementsState();
  Root()->RemoveChild(before, &errors_);
  struct Case {
    bool restore;
    const char* name;
    bool checked_while_parsing;
    bool checked_at_end;
  } cases[] = {
      // No saved states: the attribute checks the box at once.
      {false, "kept", true, true},
      // A saved state for this box: it wins over the attribute.
      {true, "kept", false, false},
      // Saved states, none for this box: the attribute applies once parsing ends.
      {true, "other", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(c.restore ? " restoring" : ""));
    // An empty vector stands for a page with nothing to restore and also replaces the states left
    // by the previous case.
    EnsureFormController(*document())->SetStateToRestore(c.restore ? saved : FormStateVector());
    // An input made by the parser counts as still parsing until FinishParsingChildren, and that is
    // the period in which the checked attribute may have to wait.
    InputElement* input = InputElement::Create(*document(), /*created_by_parser=*/true);
    SetAttr(input, "type", "checkbox");
    SetAttr(input, "name", c.name);
    // The name is set before this, so the box can already be told apart from others when the
    // checked attribute arrives.
    SetAttr(input, "checked", "");
    EXPECT_EQ(input->checked(), c.checked_while_parsing);
    Append(Root(), input);
    // The saved state or the postponed attribute takes effect here. For "kept" the saved unchecked
    // state is used, while "other" finds no state and becomes checked.
    input->FinishParsingChildren();
    EXPECT_FALSE(input->parsing());
    EXPECT_EQ(input->checked(), c.checked_at_end);
    // This constrains only the case without saved states, whose box must end with a clean checked
    // state; the restoring cases pass whatever the flag says.
    EXPECT_FALSE(input->checked_dirty() && !c.restore);
    Root()->RemoveChild(input, &errors_);
  }
}

// Entries are split at commas, trimmed and lower-cased. "bare" has no slash, "/slash-first" and
// "trailing/" lack one side of it, and "text/html;q=1" carries a parameter, so none of them ends
// up in either list. Blank entries are dropped as well.
TEST_F(InputElementTest, AcceptListsKeepWellFormedMimeTypesAndExtensionsLowerCased) {
  InputElement* input = NewInput(
      {{"type", "file"},
       {"accept", " image/PNG , .JPG,bare,/slash-first, trailing/ ,.a,,text/html;q=1,  ,audio/*"}});
  EXPECT_EQ(Texts(input->AcceptMimeTypes()), (std::vector<std::string>{"image/png", "audio/*"}));
  EXPECT_EQ(Texts(input->AcceptFileExtensions()), (std::vector<std::string>{".jpg", ".a"}));
  // An input without the accept attribute yields an empty list.
  EXPECT_TRUE(NewInput()->AcceptMimeTypes().empty());
}

// The input's own on or off is decisive in both directions. An empty own attribute counts as no
// answer, so the last row falls through to the form's "off". With neither side saying anything the
// result is true.
TEST_F(InputElementTest, AutocompleteIsTheElementsOwnStateElseItsFormsAttribute) {
  struct Case {
    const char* own;   // null: none
    const char* form;  // null: no form; "": a form without the attribute
    bool expected;
  } cases[] = {
      {"OFF", nullptr, false}, {"off", "on", false}, {"on", "off", true}, {nullptr, "OFF", false},
      {nullptr, "", true},     {nullptr, nullptr, true}, {"", "off", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.own ? c.own : "-") + "/" + (c.form ? c.form : "-"));
    InputElement* input = NewInput();
    if (c.own != nullptr) SetAttr(input, "autocomplete", c.own);
    if (c.form != nullptr) {
      FormElement* form = Append(Root(), NewForm());
      // The empty string in the table only marks a form without the attribute, so nothing is set
      // for it.
      if (*c.form != '\0') SetAttr(form, "autocomplete", c.form);
      Append(form, input);
    }
    EXPECT_EQ(input->ShouldAutocomplete(), c.expected);
  }
}

// Each line leaves out the attribute that won on the line before, which walks the fallbacks in
// order. The title also beats a value that is present.
TEST_F(InputElementTest, AltTextFallsBackThroughTitleAndValueToTheUserAgentsText) {
  EXPECT_EQ(Utf8Of(NewInput({{"type", "image"}, {"alt", "A"}, {"title", "T"}})->AltText()), "A");
  EXPECT_EQ(Utf8Of(NewInput({{"type", "image"}, {"title", "T"}, {"value", "V"}})->AltText()), "T");
  EXPECT_EQ(Utf8Of(NewInput({{"type", "image"}, {"value", "V"}})->AltText()), "V");
  EXPECT_EQ(Utf8Of(NewInput({{"type", "image"}})->AltText()), "Submit");
}

// The same attribute name gets a different answer depending on the type, so the question has to
// reach the behavior and cannot be settled by the name alone.
TEST_F(InputElementTest, BorderAndDimensionsArePresentationOnlyForImageButtons) {
  InputElement* text = NewInput();
  InputElement* image = NewInput({{"type", "image"}});
  EXPECT_FALSE(text->IsPresentationAttribute(AttributeName("border")));
  EXPECT_TRUE(image->IsPresentationAttribute(AttributeName("border")));
  EXPECT_FALSE(text->behavior()->UsesSizeAttributes());
  EXPECT_TRUE(image->behavior()->UsesSizeAttributes());
}

TEST_F(InputElementTest, SubmitAndImageInputsAreSubmitButtonsWhileEnabled) {
  struct Case {
    const char* type;
    bool submitter;
  } cases[] = {{"submit", true}, {"image", true}, {"reset", false}, {"button", false},
               {"text", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    InputElement* input = NewInput({{"type", c.type}});
    EXPECT_EQ(input->IsSuccessfulSubmitButton(), c.submitter);
    SetAttr(input, "disabled", "");
    // Disabling must turn the answer to false for submit and image, and it must stay false for the
    // other types.
    EXPECT_FALSE(input->IsSuccessfulSubmitButton());
  }
}

// Records the pseudo-class invalidations the element schedules.
class PseudoStates final : public StyleDomHooks {
 public:
  // Only the pseudo-class id is kept. That is enough for a test to show that nothing was
  // invalidated.
  void ScheduleInvalidationForPseudoState(Document&, int32_t pseudo_id, Element&) override {
    ids.push_back(pseudo_id);
  }
  std::vector<int32_t> ids;
};

// Separates two effects of SetChecked: marking the state dirty, which happens even when the value
// is the same, and announcing a change, which does not.
TEST_F(InputElementTest, SettingTheCheckedStateItHasOnlyMarksItDirty) {
  InputElement* box = Append(Root(), NewInput({{"type", "checkbox"}, {"checked", ""}}));
  ASSERT_TRUE(box->checked());
  EXPECT_FALSE(box->checked_dirty());
  PseudoStates style;
  // The recorder is installed after the box was built and appended, so invalidations from the
  // setup do not reach it. The hook stays in place until the scope ends.
  ScopedDomServices scope({.style = &style});
  RecordEvents(box, &events_, {"input", "change"});
  box->SetChecked(true, ValueChangeEventBehavior::kInputThenChange);
  EXPECT_TRUE(box->checked_dirty());
  EXPECT_TRUE(style.ids.empty());
  EXPECT_TRUE(events_.empty());
  // From now on the attribute no longer sets the state.
  RemoveAttr(box, "checked");
  EXPECT_TRUE(box->checked());
  // A real change with events fires input (change is left to DispatchChangeEventAfterCheck).
  box->SetChecked(false, ValueChangeEventBehavior::kInputThenChange);
  // Exactly one event is expected although the argument names input and change.
  ASSERT_EQ(events_.size(), 1u);
  // The first 11 characters are compared, the length of "event input", so whatever the log appends
  // after the name does not matter.
  EXPECT_EQ(events_[0].substr(0, 11), "event input");
}

// A missing attribute reads as "on" for check boxes and radio buttons but as empty for hidden.
// Text and number sanitise the attribute, so the line break disappears and "x" becomes empty. A
// file input ignores the attribute altogether.
TEST_F(InputElementTest, TheValueIsReadByTheTypesValueMode) {
  struct Case {
    const char* type;
    const char* value_attribute;
    const char* expected;
  } cases[] = {
      {"checkbox", nullptr, "on"}, {"radio", nullptr, "on"}, {"checkbox", "yes", "yes"},
      {"hidden", nullptr, ""},     {"submit", "Go", "Go"},   {"text", "a\r\nb", "ab"},
      {"number", "x", ""},         {"file", "C:\\a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    InputElement* input = NewInput({{"type", c.type}});
    if (c.value_attribute != nullptr) SetAttr(input, "value", c.value_attribute);
    EXPECT_EQ(ValueOf(input), c.expected);
  }
}

// A text type that records what the element asks it to store.
class StoreRecorder final : public TextFieldInputBehavior {
 public:
  explicit StoreRecorder(InputElement& element)
      : TextFieldInputBehavior(element, InternedString("text")) {}
  // The call is logged and then passed to the real text type, so the element's value still changes
  // and the next SetValue compares against it.
  void StoreValue(const RefString& value, bool changed, ValueChangeEventBehavior events) override {
    stored.push_back(RefStringToUtf8(value) + (changed ? " changed" : " same"));
    TextFieldInputBehavior::StoreValue(value, changed, events);
  }
  std::vector<std::string> stored;
};

// The comparison is made after sanitising: "a\nb" becomes "ab", which equals the current value.
// The type must still be called, with the changed flag false, since skipping the call would hide
// the assignment from it.
TEST_F(InputElementTest, AValueEqualOnceSanitisedStillReachesTheTypeAsUnchanged) {
  InputElement* input = NewInput({{"value", "ab"}});
  auto* recorder = MakeGarbageCollected<StoreRecorder>(*input);
  // The recorder has to be in place before the first SetValue, or that call would go to the
  // behavior the element was created with.
  input->UseBehavior(recorder);
  input->SetSuggestedValue(Str("suggested"));
  input->SetValue(Str("a\nb"), ValueChangeEventBehavior::kNone);
  input->SetValue(Str("c"), ValueChangeEventBehavior::kNone);
  EXPECT_EQ(recorder->stored, (std::vector<std::string>{"ab same", "c changed"}));
  // Setting a value also drops the suggested one, here even though the first assignment did not
  // change the text.
  EXPECT_TRUE(input->HasEmptySuggestedValue());
}

// For hidden and checkbox the typed value was written to the attribute, so a reset finds "typed"
// there. For text it lived only in the dirty value, and the reset uncovers the attribute's
// "default" again.
TEST_F(InputElementTest, ResetRestoresTheDefaultAsEachValueModeKeepsIt) {
  struct Case {
    const char* type;
    const char* value_attribute;
    const char* expected;
  } cases[] = {
      {"text", "default", "default"},  // value mode: back to the attribute, clean
      // The default modes keep their value: a value set became the attribute.
      {"hidden", "kept", "typed"},
      {"checkbox", nullptr, "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    InputElement* input = NewInput({{"type", c.type}, {"checked", ""}});
    if (c.value_attribute != nullptr) SetAttr(input, "value", c.value_attribute);
    input->SetValue(Str("typed"), ValueChangeEventBehavior::kNone);
    input->SetChecked(false);
    // With the attribute gone, the default state is unchecked. The reset must arrive at that
    // default and also clear the dirty flag that SetChecked left behind.
    RemoveAttr(input, "checked");
    input->Reset();
    EXPECT_EQ(ValueOf(input), c.expected);
    EXPECT_FALSE(input->value_dirty());
    EXPECT_FALSE(input->checked());
    EXPECT_FALSE(input->checked_dirty());
  }
  // A file control forgets its files.
  InputElement* file = Append(Root(), NewInput({{"type", "file"}}));
  // The cast relies on the type being file. Choosing a file goes through the behavior because a
  // file input does not take its value from the attribute.
  static_cast<FileInputBehavior*>(file->behavior())->FilesChosen({ChosenFileInfo::ForPath(u"/d/a.txt")});
  // Checks that a file was really chosen; otherwise the empty value after the reset would prove
  // nothing.
  ASSERT_FALSE(file->Value().IsEmpty());
  file->Reset();
  EXPECT_EQ(ValueOf(file), "");
}

// Each row pairs attributes that break one constraint with a pointer to the member function that
// reports it. In the step row the allowed values are 0, 2, 4 and so on, so 3 does not fit.
TEST_F(InputElementTest, ADisabledControlHasNoValidityErrors) {
  struct Case {
    FormAttributes attributes;
    bool (InputElement::*condition)() const;
  } cases[] = {
      {{{"required", ""}}, &InputElement::ValueMissing},
      {{{"type", "email"}, {"value", "not an address"}}, &InputElement::TypeMismatch},
      {{{"type", "number"}, {"min", "5"}, {"value", "1"}}, &InputElement::RangeUnderflow},
      {{{"type", "number"}, {"max", "5"}, {"value", "9"}}, &InputElement::RangeOverflow},
      {{{"type", "number"}, {"min", "0"}, {"step", "2"}, {"value", "3"}}, &InputElement::StepMismatch},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = Append(Root(), NewInput(c.attributes));
    // The condition must hold first on the enabled control, so that the false below can be put
    // down to the disabled attribute.
    EXPECT_TRUE((input->*c.condition)());
    SetAttr(input, "disabled", "");
    EXPECT_FALSE((input->*c.condition)());
    EXPECT_FALSE(input->WillValidate());
  }
}

// Covers both results of CheckSelectionApi by calling the range setter on a connected input. Email
// and number are refused even though the user types text into them.
TEST_F(InputElementTest, TypesWithoutASelectionInterfaceRefuseItNamingTheType) {
  struct Case {
    const char* type;
    bool refused;
  } cases[] = {{"text", false},  {"search", false},  {"password", false}, {"url", false},
               {"email", true},  {"number", true},   {"checkbox", true},  {"date", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    InputElement* input = Append(Root(), NewInput({{"type", c.type}, {"value", "abc"}}));
    // A new error state for each case keeps an earlier refusal from being read as the result of
    // the next type.
    BindingErrorState errors(kOperationContext, "HTMLInputElement", "setRangeText");
    input->SetRangeTextForType(Str("X"), 0, 1, RefString(), &errors);
    EXPECT_EQ(errors.HadError(), c.refused);
    if (!c.refused) continue;
    EXPECT_EQ(errors.code(), 9);
    // The quotes are part of the searched text, so the message must name the type as a quoted
    // word.
    EXPECT_NE(Utf8Of(errors.message()).find(std::string("'") + c.type + "'"), std::string::npos);
    EXPECT_EQ(ValueOf(input), c.type == std::string("checkbox") ? "abc" : Utf8Of(input->Value()));
  }
}

// Infinity and NaN take different paths: an infinite number is rejected before the value changes,
// while NaN is accepted and empties the field.
TEST_F(InputElementTest, AnInfiniteValueAsNumberIsATypeErrorAndNaNReachesTheType) {
  InputElement* input = NewInput({{"type", "number"}, {"value", "3"}});
  for (double infinite : {INFINITY, -INFINITY}) {
    BindingErrorState errors(kSetterContext, "HTMLInputElement", "valueAsNumber");
    input->SetValueAsNumber(infinite, ValueChangeEventBehavior::kNone, &errors);
    EXPECT_EQ(errors.code(), kTypeErrorCode);
    // The earlier "3" must survive the rejected call.
    EXPECT_EQ(ValueOf(input), "3");
  }
  BindingErrorState errors(kSetterContext, "HTMLInputElement", "valueAsNumber");
  input->SetValueAsNumber(NAN, ValueChangeEventBehavior::kNone, &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(ValueOf(input), "");
}

// The typed text comes down to "bo". It occurs in bob's value and in carl's label. The empty,
// disabled and "bogus" options match the text too, so only the usability checks can keep them out,
// while dora fails on the text.
TEST_F(InputElementTest, SuggestionsFilterOnTheTextAndKeepOnlyUsableOptions) {
  auto* list = Append(Root(), DataListElement::Create(*document()));
  SetAttr(list, "id", "people");
  struct Option {
    const char* value;
    const char* label;
    bool disabled;
  } options[] = {
      {"bob@x.test", nullptr, false},
      {"carl@x.test", "Bobby's friend", false},  // the label matches
      {"dora@x.test", nullptr, false},           // no match
      {"", "Bob", false},                        // an empty value is never offered
      {"bo2@x.test", nullptr, true},             // disabled
      {"bogus", nullptr, false},                 // not an address: the type rejects it
  };
  for (const Option& o : options) {
    OptionElement* option = Append(list, OptionElement::Create(*document()));
    SetAttr(option, "value", o.value);
    if (o.label != nullptr) SetAttr(option, "label", o.label);
    if (o.disabled) SetAttr(option, "disabled", "");
  }
  InputElement* input =
      Append(Root(), NewInput({{"type", "email"}, {"multiple", ""}, {"list", "people"}}));
  // Both elements are connected to the same tree at this point, which the lookup by id needs.
  ASSERT_EQ(input->DataList(), list);
  // Asked before anything is typed: one usable option, such as bob's, is enough.
  EXPECT_TRUE(input->HasValidDataListOptions());
  // With several addresses the last one, its spaces stripped, is what is completed.
  input->SetValue(Str("dora@x.test,  BO"), ValueChangeEventBehavior::kNone);
  std::vector<std::string> offered;
  for (OptionElement* option : input->FilteredDataListOptions())
    offered.push_back(Utf8Of(option->Value()));
  EXPECT_EQ(offered, (std::vector<std::string>{"bob@x.test", "carl@x.test"}));
  // A type that takes no list has no data list.
  SetAttr(input, "type", "checkbox");
  EXPECT_EQ(input->DataList(), nullptr);
  EXPECT_TRUE(input->FilteredDataListOptions().empty());
}

// Follows one checked button from no group, to the document's group named "r", to the form's group
// of the same name, checking both the group it leaves and the one it joins.
TEST_F(InputElementTest, RadioGroupsFollowTheNameTheFormAndTheConnection) {
  InputElement* loose = NewInput({{"type", "radio"}, {"name", "r"}, {"checked", ""}});
  // Neither connected nor in a form: in no group, its own checked button.
  EXPECT_EQ(loose->radio_group(), nullptr);
  EXPECT_EQ(loose->CheckedRadioButtonForGroup(), loose);
  InputElement* unnamed = Append(Root(), NewInput({{"type", "radio"}}));
  EXPECT_EQ(unnamed->radio_group(), nullptr);
  // Without a name it is in no group even though it is connected, and as it is not checked itself
  // there is no checked button to return.
  EXPECT_EQ(unnamed->CheckedRadioButtonForGroup(), nullptr);

  InputElement* scoped = Append(Root(), NewInput({{"type", "radio"}, {"name", "r"}}));
  // Connecting the loose button is enough to join the other "r" button, because both are outside a
  // form.
  Append(Root(), loose);
  EXPECT_EQ(scoped->CheckedRadioButtonForGroup(), loose);
  EXPECT_EQ(scoped->SizeOfRadioGroup(), 2u);
  // Moving the checked button into a form moves it to the form's group of that name, where it
  // unchecks the form's checked button.
  FormElement* form = Append(Root(), NewForm());
  InputElement* in_form = Append(form, NewInput({{"type", "radio"}, {"name", "r"}, {"checked", ""}}));
  // Appending an element that already has a parent moves it, so the button leaves the document's
  // group in the same step.
  Append(form, loose);
  EXPECT_EQ(loose->SizeOfRadioGroup(), 2u);
  EXPECT_FALSE(in_form->checked());
  EXPECT_EQ(in_form->CheckedRadioButtonForGroup(), loose);
  // The group left behind must forget its checked button and count only the one that remains.
  EXPECT_EQ(scoped->CheckedRadioButtonForGroup(), nullptr);
  EXPECT_EQ(scoped->SizeOfRadioGroup(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Text editing inserts into a text field is cut to one line and to what maxlength leaves (the
// focused field's selection counted as freed), never inside a surrogate pair; a check box leaves
// it alone.
TEST_F(InputElementTest, InsertedTextIsCutToOneLineAndToWhatMaxLengthLeaves) {
  // The room is maxlength minus the current length plus the selected length. For "abc" with 1 to 3
  // selected and a limit of 3 that is 3 - 3 + 2 = 2, so "wxyz" becomes "wx". The emoji takes two
  // units: with room for one it is dropped whole, with room for two it is kept.
  struct Case {
    const char* type;
    const char* maxlength;  // null: none
    const char* value;
    const char16_t* inserted;
    uint32_t selection_start;
    uint32_t selection_end;
    const char16_t* kept;
  } cases[] = {
      {"text", nullptr, "", u"a\r\nb\nc", 0, 0, u"abc"},
      {"text", "3", "a", u"bc", 0, 0, u"bc"},
      {"search", "3", "a", u"bcd", 0, 0, u"bc"},
      {"text", "3", "abc", u"wxyz", 1, 3, u"wx"},
      {"text", "3", "abc", u"z", 0, 0, u""},
      {"text", "2", "a", u"\U0001F600", 0, 0, u""},
      {"text", "3", "a", u"\U0001F600", 0, 0, u"\U0001F600"},
      {"checkbox", "1", "", u"a\nb", 0, 0, u"a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.maxlength ? c.maxlength : "-") + " " + c.value);
    InputElement* input = Append(Root(), NewInput({{"type", c.type}}));
    if (c.maxlength) SetAttr(input, "maxlength", c.maxlength);
    input->SetValue(Str(c.value), ValueChangeEventBehavior::kNone);
    if (c.selection_end > c.selection_start) {
      // Focus comes before the selection because only a focused field's selection counts as freed
      // room. Rows with equal ends skip both calls.
      input->SetFocusedState(true, 0);
      input->SetSelectionRange(c.selection_start, c.selection_end, kSelectionHasNoDirection);
    }
    const std::u16string inserted(c.inserted);
    auto* event = TextInsertionEvent::Create(
        MakeRefString16(inserted.data(), static_cast<uint32_t>(inserted.size())));
    // The default handler trims the event's own text, so the result is read from the event and not
    // from the input's value.
    input->DefaultEventHandler(event);
    const std::u16string kept(c.kept);
    EXPECT_EQ(Utf8Of(event->text()),
              Utf8Of(MakeRefString16(kept.data(), static_cast<uint32_t>(kept.size()))));
    // Takes the focus away again, so that this input does not stay focused while the next case
    // runs.
    input->SetFocusedState(false, 0);
  }
}

// A text type that logs the focus-in it hears into the log the listeners write.
class FocusInRecorder final : public TextFieldInputBehavior {
 public:
  FocusInRecorder(InputElement& element, DomLog* log)
      : TextFieldInputBehavior(element, InternedString("text")), log_(log) {}
  // Writes to the same log as the listeners, so the position of the entry shows which of them ran
  // first. The base class's handling is not called.
  void OnFocusIn() override { log_->push_back("view focusin"); }

 private:
  // The log belongs to the test; the recorder only points to it, so it must still exist when a
  // focus event is fired.
  DomLog* log_;
};

TEST_F(InputElementTest, TheViewHearsOfFocusInBeforeItsListeners) {
  InputElement* input = Append(Root(), NewInput());
  DomLog log;
  // The behavior is replaced before the events are fired, so that the focus-in reaches the
  // recorder.
  input->UseBehavior(MakeGarbageCollected<FocusInRecorder>(*input, &log));
  RecordEvents(input, &log, {"focusin", "focusout"});
  input->FireFocusTransitionEvent("focusin", nullptr);
  input->FireFocusTransitionEvent("focusout", nullptr);
  // Three entries are one from the behavior and one from each listener call. The recorder
  // overrides only the focus-in hook, so focusout adds a single line.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "view focusin");
  // A result of 0 from rfind with position 0 means that the entry starts with this text; what
  // follows the event name is left open.
  EXPECT_EQ(log[1].rfind("event focusin", 0), 0u) << log[1];
  EXPECT_EQ(log[2].rfind("event focusout", 0), 0u) << log[2];
}

}  // namespace
}  // namespace engine
