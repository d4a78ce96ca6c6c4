#include "engine/html/forms/select_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_element_classes.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class SelectElementTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The document makes options of the padding and length setters through the factories.
    InstallFormElementClasses();
  }

  SelectElement* NewSelect(FormAttributes attributes = {}) {
    SelectElement* select = SelectElement::Create(*document());
    for (const auto& [name, value] : attributes) SetAttr(select, name, value);
    return select;
  }
  // An option with `text` and `attributes` appended to `parent`.
  OptionElement* AddOption(Node* parent, const char* text, FormAttributes attributes = {}) {
    OptionElement* option = OptionElement::Create(*document());
    option->AppendChild(NewText(text), &errors_);
    for (const auto& [name, value] : attributes) SetAttr(option, name, value);
    return Append(parent, option);
  }
  OptionGroupElement* AddGroup(Node* parent, const char* label) {
    OptionGroupElement* group = OptionGroupElement::Create(*document());
    SetAttr(group, "label", label);
    return Append(parent, group);
  }
  // The texts of the options that are selected, in order ("a,c").
  static std::string Selected(const SelectElement* select) {
    std::string out;
    for (OptionElement* option : select->Options()) {
      if (!option->Selected()) continue;
      out += (out.empty() ? "" : ",") + Utf8Of(option->Text());
    }
    return out;
  }
  static std::string Labels(const std::vector<HtmlElement*>& items) {
    std::string out;
    for (HtmlElement* item : items) {
      std::string label = NodeLabel(item);
      if (OptionElement* option = ToOptionElement(item)) label = Utf8Of(option->Text());
      out += (out.empty() ? "" : ",") + label;
    }
    return out;
  }
};

TEST_F(SelectElementTest, ListItemsAreTheOptionsGroupsAndRulesOfTheSelectOnly) {
  SelectElement* select = NewSelect();
  AddOption(select, "a");
  Element* div = Append(select, NewElement("div"));
  OptionElement* in_div = AddOption(div, "x");
  Append(select, NewElement("hr"));
  OptionGroupElement* group = AddGroup(select, "g");
  AddOption(group, "b");
  OptionGroupElement* inner = AddGroup(group, "inner");
  OptionElement* nested = AddOption(inner, "y");
  Append(group, NewElement("hr"));
  AddOption(select, "c");

  EXPECT_EQ(Labels(select->ListItems()), "a,hr,optgroup,b,hr,c");
  // Rules are items but never options; what a div or an inner group holds is neither.
  EXPECT_EQ(select->OptionCount(), 3u);
  EXPECT_EQ(select->OptionsCollection()->Length(), 3u);
  EXPECT_EQ(in_div->OwnerSelectElement(), nullptr);
  EXPECT_EQ(nested->OwnerSelectElement(), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(nested->ListIndex()), 0xFFFFFFFFu);

  // The list follows removals.
  static_cast<ParentNode*>(select)->RemoveChild(group, &errors_);
  EXPECT_EQ(Labels(select->ListItems()), "a,hr,c");
}

// The list kept as options come and go (an option appended after every other item joins it
// without a rebuild) is the list a rebuild finds, with the choice a single-choice select keeps.
TEST_F(SelectElementTest, TheKeptListFollowsInsertionsAndRemovals) {
  SelectElement* select = NewSelect();
  auto* parent = static_cast<ParentNode*>(select);
  OptionGroupElement* group = nullptr;
  OptionElement* a = nullptr;
  OptionElement* g = nullptr;
  Element* div = nullptr;
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* items;
    int32_t selected;
  };
  const Step steps[] = {
      {"appended", [&] { a = AddOption(select, "a"), AddOption(select, "b"); }, "a,b", 0},
      {"appended to the last group", [&] { group = AddGroup(select, "g"), AddOption(group, "c"); },
       "a,b,optgroup,c", 0},
      {"appended after the group", [&] { AddOption(select, "d"); }, "a,b,optgroup,c,d", 0},
      {"appended to a group that items follow", [&] { AddOption(group, "e"); },
       "a,b,optgroup,c,e,d", 0},
      {"inserted first",
       [&] {
         OptionElement* f = OptionElement::Create(*document());
         f->AppendChild(NewText("f"), &errors_);
         parent->InsertBefore(f, a, &errors_);
       },
       "f,a,b,optgroup,c,e,d", 1},
      {"a selected option appended takes the choice",
       [&] {
         g = AddOption(select, "g", {{"selected", ""}});
       },
       "f,a,b,optgroup,c,e,d,g", 6},
      {"appended after a text", [&] { Append(select, NewText(" ")), AddOption(select, "h"); },
       "f,a,b,optgroup,c,e,d,g,h", 6},
      {"the chosen option removed: the first enabled one is chosen",
       [&] { parent->RemoveChild(g, &errors_); }, "f,a,b,optgroup,c,e,d,h", 0},
      {"moved to the end", [&] { parent->AppendChild(a, &errors_); }, "f,b,optgroup,c,e,d,h,a", 0},
      {"an option in a div is no item, one after the div is",
       [&] {
         div = Append(select, NewElement("div")), AddOption(div, "x"), AddOption(select, "i");
       },
       "f,b,optgroup,c,e,d,h,a,i", 0},
      {"a group arriving with its options",
       [&] {
         OptionGroupElement* late = OptionGroupElement::Create(*document());
         OptionElement* j = OptionElement::Create(*document());
         j->AppendChild(NewText("j"), &errors_);
         late->AppendChild(j, &errors_);
         parent->AppendChild(late, &errors_);
         AddOption(late, "k");
       },
       "f,b,optgroup,c,e,d,h,a,i,optgroup,j,k", 0},
      {"the options interface shortens from the end", [&] { select->SetLength(3, &errors_); },
       "f,b,optgroup,c,optgroup", 0},
      {"the chosen first option removed: the next is chosen",
       [&] { parent->RemoveChild(parent->firstChild(), &errors_); }, "b,optgroup,c,optgroup", 0},
      {"the chosen option removed behind a disabled one: the first enabled is chosen",
       [&] {
         OptionElement* z = OptionElement::Create(*document());
         z->AppendChild(NewText("z"), &errors_);
         SetAttr(z, "disabled", "");
         Node* b = parent->firstChild();
         parent->InsertBefore(z, b, &errors_);
         parent->RemoveChild(b, &errors_);
       },
       "z,optgroup,c,optgroup", 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    ASSERT_FALSE(errors_.HadError());
    EXPECT_EQ(Labels(select->ListItems()), step.items);
    EXPECT_EQ(select->SelectedIndex(), step.selected);
    select->RecalcListItems();
    EXPECT_EQ(Labels(select->ListItems()), step.items) << "rebuilt";
  }
}

// Options removed one by one from the front each take the choice in turn before they go, so each
// leaves chosen; the select is left with none.
TEST_F(SelectElementTest, ClearingTheListPassesTheChoiceAlongTheRemovedOptions) {
  SelectElement* select = NewSelect();
  std::vector<OptionElement*> options;
  for (const char* text : {"a", "b", "c", "d"}) options.push_back(AddOption(select, text));
  EXPECT_EQ(select->SelectedIndex(), 0);
  select->SetLength(0, &errors_);
  std::string chosen;
  for (OptionElement* option : options) chosen += option->Selected() ? "1" : "0";
  EXPECT_EQ(chosen, "1111");
  EXPECT_EQ(select->SelectedIndex(), -1);
  EXPECT_EQ(select->SelectedOption(), nullptr);
  EXPECT_EQ(select->ListItems().size(), 0u);
}

TEST_F(SelectElementTest, AnOptionInAGroupBelongsToTheGroupsSelect) {
  SelectElement* select = NewSelect();
  AddOption(select, "a");
  OptionGroupElement* group = AddGroup(select, "  Hot \n drinks ");
  OptionElement* tea = AddOption(group, "tea");
  EXPECT_EQ(tea->OwnerSelectElement(), select);
  EXPECT_EQ(group->OwnerSelectElement(), select);
  EXPECT_EQ(tea->Index(), 1);
  EXPECT_EQ(tea->ListIndex(), 2);
  // The group's label is simplified, in its shadow label too.
  EXPECT_EQ(Utf8Of(group->GroupLabelText()), "Hot drinks");
  EXPECT_EQ(Utf8Of(group->label_element()->TextContent()), "Hot drinks");
  SetAttr(group, "label", "Cold");
  EXPECT_EQ(Utf8Of(group->label_element()->TextContent()), "Cold");
  // A disabled group disables its options.
  SetAttr(group, "disabled", "");
  EXPECT_TRUE(tea->IsDisabled());
  EXPECT_FALSE(tea->HasOwnDisabledAttribute());
}

TEST_F(SelectElementTest, SizeAndMultipleChooseTheMenuListOrTheListBox) {
  struct Case {
    const char* size;
    bool multiple;
    bool menu_list;
  } cases[] = {
      {nullptr, false, true}, {"1", false, true},     {"0", false, true}, {"2", false, false},
      {"-3", false, true},    {nullptr, true, false}, {"1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size != nullptr ? c.size : "none") +
                 (c.multiple ? " multiple" : ""));
    SelectElement* select = NewSelect();
    if (c.size != nullptr) SetAttr(select, "size", c.size);
    if (c.multiple) SetAttr(select, "multiple", "");
    EXPECT_EQ(select->UsesMenuList(), c.menu_list);
    EXPECT_EQ(Utf8Of(select->FormControlType().string()),
              c.multiple ? "select-multiple" : "select-one");
  }
}

// The size attribute keeps the text it was given; only the number parsed from it is the size.
TEST_F(SelectElementTest, TheSizeAttributeKeepsItsText) {
  struct Case {
    const char* text;
    uint32_t size;
  } cases[] = {{"003", 3}, {" 4", 4}, {"2px", 2}, {"abc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SelectElement* select = NewSelect({{"size", c.text}});
    EXPECT_EQ(select->size(), c.size);
    EXPECT_EQ(Utf8Of(select->GetStoredAttribute(AttributeName("size"))), c.text);
  }
}

TEST_F(SelectElementTest, TogglingMultipleKeepsTheFirstSelectedOption) {
  // Multiple to single: of b and c only b stays.
  SelectElement* many = NewSelect({{"multiple", ""}});
  AddOption(many, "a");
  AddOption(many, "b", {{"selected", ""}});
  AddOption(many, "c", {{"selected", ""}});
  ASSERT_EQ(Selected(many), "b,c");
  RemoveAttr(many, "multiple");
  EXPECT_EQ(Selected(many), "b");

  // Single to multiple: the selected option stays alone.
  SelectElement* one = NewSelect();
  AddOption(one, "a");
  AddOption(one, "b", {{"selected", ""}});
  SetAttr(one, "multiple", "");
  EXPECT_EQ(Selected(one), "b");

  // Nothing selected: the default selection applies once single.
  SelectElement* none = NewSelect({{"multiple", ""}});
  AddOption(none, "x", {{"disabled", ""}});
  AddOption(none, "y");
  ASSERT_EQ(Selected(none), "");
  RemoveAttr(none, "multiple");
  EXPECT_EQ(Selected(none), "y");
}

TEST_F(SelectElementTest, ADirtyOptionIgnoresTheSelectedAttribute) {
  SelectElement* select = NewSelect();
  OptionElement* a = AddOption(select, "a");
  OptionElement* b = AddOption(select, "b");
  // While clean, the attribute moves the selectedness.
  SetAttr(b, "selected", "");
  EXPECT_EQ(Selected(select), "b");
  // A script's choice makes the chosen option dirty; its attribute no longer counts.
  select->SetValue(Str("a"), false);
  EXPECT_TRUE(a->dirty());
  RemoveAttr(a, "selected");
  SetAttr(a, "selected", "");
  RemoveAttr(a, "selected");
  EXPECT_EQ(Selected(select), "a");
  // The reset goes back to the attributes and leaves every option dirty.
  select->Reset();
  EXPECT_EQ(Selected(select), "b");
  EXPECT_TRUE(b->dirty());
}

TEST_F(SelectElementTest, TheLabelsComeFromTheAttributesOrTheText) {
  OptionElement* option = OptionElement::Create(*document());
  option->AppendChild(NewText("  Earl \t Grey "), &errors_);
  Element* script = Append(option, NewElement("script"));
  Append(script, NewText("ignored"));
  EXPECT_EQ(Utf8Of(option->Text()), "Earl Grey");
  EXPECT_EQ(Utf8Of(option->Value()), "Earl Grey");
  EXPECT_EQ(Utf8Of(option->Label()), "Earl Grey");

  SetAttr(option, "label", "");
  // An empty label is the label; the display label falls back to the text.
  EXPECT_EQ(Utf8Of(option->Label()), "");
  EXPECT_EQ(Utf8Of(option->DisplayLabel()), "Earl Grey");
  SetAttr(option, "label", "Tea");
  SetAttr(option, "value", " t ");
  EXPECT_EQ(Utf8Of(option->DisplayLabel()), "Tea");
  EXPECT_EQ(Utf8Of(option->Value()), " t ");
  // A quirks-mode document shows the text whatever the label.
  document()->SetCompatibilityMode(kQuirksMode);
  EXPECT_EQ(Utf8Of(option->DisplayLabel()), "Earl Grey");
}

TEST_F(SelectElementTest, TheOptionConstructorSetsTextValueAndSelectedness) {
  OptionElement* option =
      OptionElement::CreateForScript(*document(), Str("Tea"), Str("t"), true, false, &errors_);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(Utf8Of(option->Text()), "Tea");
  EXPECT_EQ(Utf8Of(option->Value()), "t");
  // The default-selected flag sets the attribute; the selectedness is the last argument's.
  EXPECT_TRUE(option->DefaultSelected());
  EXPECT_FALSE(option->Selected());
  OptionElement* plain =
      OptionElement::CreateForScript(*document(), RefString(), RefString(), false, true, &errors_);
  EXPECT_EQ(Utf8Of(plain->Text()), "");
  EXPECT_TRUE(plain->Selected());
}

TEST_F(SelectElementTest, TheDefaultSelection) {
  struct Case {
    const char* what;
    const char* size;
    bool first_disabled;
    const char* selected;
  } cases[] = {
      {"a menu list selects the first enabled option", nullptr, true, "b"},
      {"a menu list selects the first option", nullptr, false, "a"},
      {"a list box leaves nothing selected", "2", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectElement* select = NewSelect();
    if (c.size != nullptr) SetAttr(select, "size", c.size);
    if (c.first_disabled) {
      AddOption(select, "a", {{"disabled", ""}});
    } else {
      AddOption(select, "a");
    }
    AddOption(select, "b");
    EXPECT_EQ(Selected(select), c.selected);
  }
  // Of two options selected by attribute in a single-choice control, the later one stays.
  SelectElement* select = NewSelect();
  OptionElement* a = AddOption(select, "a");
  OptionElement* b = AddOption(select, "b");
  a->SetAttribute(AttributeName("selected"), Str(""));
  b->SetAttribute(AttributeName("selected"), Str(""));
  select->Reset();
  EXPECT_EQ(Selected(select), "b");
}

TEST_F(SelectElementTest, RemovingTheSelectedOptionOfAMenuListSelectsTheFirstEnabled) {
  SelectElement* select = NewSelect();
  AddOption(select, "a", {{"disabled", ""}});
  AddOption(select, "b");
  OptionElement* c = AddOption(select, "c", {{"selected", ""}});
  ASSERT_EQ(Selected(select), "c");
  static_cast<ParentNode*>(select)->RemoveChild(c, &errors_);
  EXPECT_EQ(Selected(select), "b");
  EXPECT_EQ(select->SelectedIndex(), 1);
}

TEST_F(SelectElementTest, ValueAndIndexSettersChooseTheOption) {
  SelectElement* select = NewSelect();
  AddOption(select, "a");
  AddOption(select, "b", {{"value", "2"}});
  AddOption(select, "c");
  ElementCollection* selected = select->SelectedOptionsCollection();
  select->SetValue(Str("2"), false);
  EXPECT_EQ(select->SelectedIndex(), 1);
  EXPECT_EQ(Utf8Of(select->Value()), "2");
  ASSERT_EQ(selected->Length(), 1u);
  EXPECT_EQ(selected->Item(0), select->Item(1));
  // The selected options list follows the selectedness, not the attribute.
  EXPECT_TRUE(select->Item(1)->GetStoredAttribute(AttributeName("selected")).IsNull());
  select->SetSelectedIndex(2);
  ASSERT_EQ(selected->Length(), 1u);
  EXPECT_EQ(selected->Item(0), select->Item(2));
  // A value no option has clears the selection.
  select->SetValue(Str("none"), false);
  EXPECT_EQ(select->SelectedIndex(), -1);
  EXPECT_EQ(Utf8Of(select->Value()), "");
  EXPECT_EQ(selected->Length(), 0u);
}

TEST_F(SelectElementTest, TheIndexedSetterPadsAppendsAndReplacesInPlace) {
  SelectElement* select = NewSelect();
  AddOption(select, "a");
  OptionGroupElement* group = AddGroup(select, "g");
  OptionElement* b = AddOption(group, "b");
  AddOption(select, "c");

  // Past the end: padded with empty options, then appended.
  select->SetItem(
      5, OptionElement::CreateForScript(*document(), Str("x"), RefString(), false, false, &errors_),
      &errors_);
  EXPECT_EQ(Labels(select->ListItems()), "a,optgroup,b,c,,,x");
  // Replacing an option inside a group keeps the new one in the group, in the old one's place.
  OptionElement* y =
      OptionElement::CreateForScript(*document(), Str("y"), RefString(), false, false, &errors_);
  select->SetItem(1, y, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(y->parentNode(), group);
  EXPECT_EQ(b->parentNode(), nullptr);
  EXPECT_EQ(Labels(select->ListItems()), "a,optgroup,y,c,,,x");
  // At the end: appended.
  select->SetItem(
      6, OptionElement::CreateForScript(*document(), Str("z"), RefString(), false, false, &errors_),
      &errors_);
  EXPECT_EQ(select->OptionCount(), 7u);
  EXPECT_EQ(Utf8Of(select->Item(6)->Text()), "z");
  // Setting the length removes from the end, options inside groups too.
  select->SetLength(1, &errors_);
  EXPECT_EQ(Labels(select->ListItems()), "a,optgroup");
  select->SetLength(0, &errors_);
  EXPECT_EQ(select->OptionCount(), 0u);
}

TEST_F(SelectElementTest, AValueIsMissingWhenOnlyThePlaceholderIsChosen) {
  struct Case {
    const char* size;
    const char* first_value;
    bool missing;
  } cases[] = {
      {nullptr, "", true},
      {nullptr, "x", false},
      {"2", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size != nullptr ? c.size : "menu list") + " '" + c.first_value +
                 "'");
    SelectElement* select = NewSelect({{"required", ""}});
    if (c.size != nullptr) SetAttr(select, "size", c.size);
    AddOption(select, "Choose", {{"value", c.first_value}, {"selected", ""}});
    AddOption(select, "b");
    EXPECT_EQ(select->ValueMissing(), c.missing);
    EXPECT_EQ(select->ValidationMessage().IsNull(), !c.missing);
  }
}

TEST_F(SelectElementTest, AListBoxWhoseListChangedFiresOnlyTheChangeEvent) {
  SelectElement* select = NewSelect({{"multiple", ""}});
  AddOption(select, "a");
  OptionElement* b = AddOption(select, "b");
  RecordEvents(select, &events_, {"input", "change"});
  // Nothing changed since the snapshot: no event.
  select->SaveLastSelection();
  select->ListBoxOnChange();
  EXPECT_TRUE(events_.empty());
  // A changed selection: input, then change.
  b->SetSelectedState(true);
  select->ListBoxOnChange();
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].rfind("event input", 0), 0u) << events_[0];
  EXPECT_EQ(events_[1].rfind("event change", 0), 0u) << events_[1];
  // A snapshot of another length: change alone.
  events_.clear();
  select->SaveLastSelection();
  AddOption(select, "c");
  select->SaveLastSelection();
  AddOption(select, "d");
  select->ListBoxOnChange();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].rfind("event change", 0), 0u) << events_[0];
}

TEST_F(SelectElementTest, AMenuListChoiceWithEventsFiresInputThenChangeOnce) {
  SelectElement* select = NewSelect();
  AddOption(select, "a");
  AddOption(select, "b");
  RecordEvents(select, &events_, {"input", "change"});
  select->SetValue(Str("b"), true);
  select->SetValue(Str("b"), true);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].rfind("event input", 0), 0u);
  EXPECT_EQ(events_[1].rfind("event change", 0), 0u);
  // A script's choice without events is the one the next comparison starts from.
  events_.clear();
  select->SetValue(Str("a"), false);
  select->MenuListOnChange();
  EXPECT_TRUE(events_.empty());
}

TEST_F(SelectElementTest, ListBoxRangesSelectFromTheAnchor) {
  SelectElement* select = NewSelect({{"multiple", ""}});
  for (const char* text : {"a", "b", "c", "d"}) AddOption(select, text);
  select->Item(2)->SetAttribute(AttributeName("disabled"), Str(""));
  select->UpdateSelectedState(select->Item(0), false, false);
  EXPECT_EQ(Selected(select), "a");
  // Shift extends from the anchor, passing over the disabled option.
  select->UpdateSelectedState(select->Item(3), false, true);
  EXPECT_EQ(Selected(select), "a,b,d");
  // Control toggles one option and keeps the rest.
  select->UpdateSelectedState(select->Item(1), true, false);
  EXPECT_EQ(Selected(select), "a,d");
  // A plain choice keeps only the chosen one.
  select->UpdateSelectedState(select->Item(1), false, false);
  EXPECT_EQ(Selected(select), "b");
  // Select-all takes every selectable option.
  select->SelectAllOptions();
  EXPECT_EQ(Selected(select), "a,b,d");
}

TEST_F(SelectElementTest, FormDataAndSavedStatesHoldTheSelectedOptions) {
  SelectElement* select = NewSelect({{"name", "drink"}, {"multiple", ""}});
  AddOption(select, "tea", {{"selected", ""}});
  AddOption(select, "milk", {{"disabled", ""}, {"selected", ""}});
  AddOption(select, "coffee", {{"value", "c"}, {"selected", ""}});
  FormData data;
  select->AppendToFormData(&data);
  ASSERT_EQ(data.entries().size(), 2u);
  EXPECT_EQ(Utf8Of(data.entries()[0].value), "tea");
  EXPECT_EQ(Utf8Of(data.entries()[1].value), "c");

  SavedControlState state = select->SaveFormControlState();
  ASSERT_EQ(state.value_count(), 6u);
  EXPECT_EQ(Utf8Of(state.values()[4]), "c");
  EXPECT_EQ(Utf8Of(state.values()[5]), "2");

  // Restored into a list whose options moved: found by value.
  SelectElement* moved = NewSelect({{"multiple", ""}});
  AddOption(moved, "coffee", {{"value", "c"}});
  AddOption(moved, "juice");
  AddOption(moved, "tea");
  moved->RestoreFormControlState(state);
  EXPECT_EQ(Selected(moved), "coffee,tea");

  // A state with an odd count reads whole pairs only.
  SelectElement* single = NewSelect();
  AddOption(single, "tea");
  AddOption(single, "c");
  single->RestoreFormControlState(SavedControlState({Str("c"), Str("1"), Str("tea")}));
  EXPECT_EQ(Selected(single), "c");
}

// A connected select registers with the document's form controller (one in a shadow tree does
// not), and its choice comes back through the controller to the select built again: a select
// without a form owner at its own end of parsing, one in a form when the form finishes.
TEST_F(SelectElementTest, TheFormControllerSavesAndRestoresTheChoice) {
  FormStateController* controller = EnsureFormController(*document());
  auto build = [&]() {
    Element* root = Append(Root(), NewElement("div"));
    SelectElement* alone = Append(root, NewSelect({{"name", "drink"}}));
    AddOption(alone, "tea");
    AddOption(alone, "milk");
    FormElement* form = Append(root, NewForm({{"action", "/send"}}));
    SelectElement* owned = Append(form, NewSelect({{"name", "food"}, {"multiple", ""}}));
    for (const char* text : {"a", "b", "c"}) AddOption(owned, text);
    return std::make_tuple(root, alone, form, owned);
  };
  auto [first_root, first_alone, first_form, first_owned] = build();
  EXPECT_TRUE(controller->IsRegistered(first_alone));
  EXPECT_TRUE(controller->IsRegistered(first_owned));
  first_alone->SetSelectedIndex(1);
  first_owned->Item(0)->SetSelected(true);
  first_owned->Item(2)->SetSelected(true);
  FormStateVector saved = controller->FormElementsState();
  Root()->RemoveChild(first_root, &errors_);
  EXPECT_FALSE(controller->IsRegistered(first_alone));

  controller->SetStateToRestore(saved);
  auto [root, alone, form, owned] = build();
  alone->FinishParsingChildren();
  owned->FinishParsingChildren();
  EXPECT_EQ(Selected(alone), "milk");
  EXPECT_EQ(Selected(owned), "");
  form->FinishParsingChildren();
  EXPECT_EQ(Selected(owned), "a,c");

  Element* host = Append(Root(), NewElement("div"));
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  EXPECT_FALSE(controller->IsRegistered(Append(shadow, NewSelect())));
}

TEST_F(SelectElementTest, AClonedSelectKeepsItsModeAndSelection) {
  SelectElement* select = NewSelect({{"size", "3"}, {"multiple", ""}});
  AddOption(select, "a");
  AddOption(select, "b");
  AddOption(select, "c");
  select->SetSelectedIndex(1);
  select->Item(2)->SetSelected(true);
  OptionGroupElement* group = AddGroup(select, "G");
  auto* clone = ToSelectElement(select->Clone(true));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->size(), 3u);
  EXPECT_TRUE(clone->multiple());
  EXPECT_FALSE(clone->UsesMenuList());
  EXPECT_EQ(Selected(clone), "b,c");
  auto* group_clone = dynamic_cast<OptionGroupElement*>(clone->ListItems().back());
  ASSERT_NE(group_clone, nullptr);
  EXPECT_NE(group_clone, group);
  EXPECT_EQ(Utf8Of(group_clone->label_element()->TextContent()), "G");
}

}  // namespace
}  // namespace engine
