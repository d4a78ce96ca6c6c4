#include "engine/html/forms/radio_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class RadioGroupTest : public FormTest {
 protected:
  InputElement* NewRadio(FormAttributes attributes = {}) {
    InputElement* radio = NewInput({{"type", "radio"}, {"name", "g"}});
    for (const auto& [name, value] : attributes) SetAttr(radio, name, value);
    radio->TakeValidityDirty();
    return radio;
  }
  // Which of `buttons` had their validity marked dirty since the last call ("0 2").
  std::string Dirty(const std::vector<InputElement*>& buttons) {
    std::string marked;
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (!buttons[i]->TakeValidityDirty()) continue;
      if (!marked.empty()) marked += ' ';
      marked += std::to_string(i);
    }
    return marked;
  }
};

TEST_F(RadioGroupTest, OneCheckedButtonAndRequiredValidity) {
  auto* registry = MakeGarbageCollected<RadioGroupRegistry>();
  RadioGroup* group = registry->EnsureGroup(Str("g"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(registry->EnsureGroup(Str("g")), group);
  EXPECT_EQ(registry->EnsureGroup(Str("")), nullptr);

  InputElement* a = NewRadio({{"checked", ""}});
  InputElement* b = NewRadio({{"required", ""}});
  InputElement* c = NewRadio();
  std::vector<InputElement*> all = {a, b, c};

  // A checked button and a required one: valid, nothing marked.
  group->Add(a);
  group->Add(b);
  group->Add(a);  // already a member
  EXPECT_EQ(group->size(), 2u);
  EXPECT_EQ(group->checked_button(), a);
  EXPECT_TRUE(group->IsValid());
  EXPECT_TRUE(registry->GroupIsRequired(b));
  EXPECT_TRUE(registry->GroupIsRequired(a));
  EXPECT_FALSE(registry->GroupIsRequired(c));  // not a member
  EXPECT_EQ(Dirty(all), "");

  // Adding a checked button unchecks the earlier one.
  c->SetChecked(true);
  group->Add(c);
  EXPECT_EQ(group->checked_button(), c);
  EXPECT_FALSE(a->checked());

  // Unchecking the checked button of a required group makes every member dirty once.
  c->SetChecked(false);
  group->UpdateCheckedState(c);
  EXPECT_EQ(group->checked_button(), nullptr);
  EXPECT_FALSE(group->IsValid());
  EXPECT_EQ(Dirty(all), "0 1 2");
  // Still invalid: a newcomer alone is marked.
  InputElement* d = NewRadio();
  all.push_back(d);
  group->Add(d);
  EXPECT_EQ(Dirty(all), "3");
  // Checking any member makes the group valid and marks every member once more.
  b->SetChecked(true);
  group->UpdateCheckedState(b);
  EXPECT_TRUE(group->IsValid());
  EXPECT_EQ(Dirty(all), "0 1 2 3");

  // The required attribute going away drops the count.
  RemoveAttr(b, "required");
  registry->RequiredAttributeChanged(b);
  EXPECT_EQ(group->required_count(), 0);
  EXPECT_EQ(Dirty(all), "");
}

TEST_F(RadioGroupTest, RemovingTheOnlyInvalidButtonMarksIt) {
  auto* registry = MakeGarbageCollected<RadioGroupRegistry>();
  RadioGroup* group = registry->EnsureGroup(Str("g"));
  InputElement* required = NewRadio({{"required", ""}});
  InputElement* plain = NewRadio();
  group->Add(plain);
  group->Add(required);
  EXPECT_FALSE(group->IsValid());
  EXPECT_EQ(Dirty({required, plain}), "0 1");

  // The group turns valid without its required member: the rest and the removed one are marked.
  registry->RemoveButton(required);
  EXPECT_TRUE(group->IsValid());
  EXPECT_FALSE(group->Contains(required));
  EXPECT_EQ(Dirty({required, plain}), "0 1");
  registry->RemoveButton(required);  // not a member any more
  EXPECT_EQ(Dirty({required, plain}), "");

  // The only member of an invalid group: removed, it is valid alone and is marked.
  group->Add(required);
  EXPECT_EQ(Dirty({required, plain}), "0 1");
  registry->RemoveButton(plain);  // leaves an invalid group: only the removed one is marked
  EXPECT_EQ(Dirty({required, plain}), "1");
  registry->RemoveButton(required);
  EXPECT_EQ(group->size(), 0u);
  EXPECT_EQ(Dirty({required, plain}), "0");
  // The group stays, empty, for the name.
  EXPECT_EQ(registry->EnsureGroup(Str("g")), group);
}

TEST_F(RadioGroupTest, ManyMembersGrowAndShrinkTheTable) {
  RadioGroup* group = MakeGarbageCollected<RadioGroupRegistry>()->EnsureGroup(Str("g"));
  std::vector<InputElement*> buttons;
  for (int i = 0; i < 40; ++i) {
    buttons.push_back(NewRadio());
    group->Add(buttons.back());
  }
  buttons[17]->SetChecked(true);
  group->UpdateCheckedState(buttons[17]);
  for (int i = 0; i < 39; ++i) group->Remove(buttons[i]);
  EXPECT_EQ(group->size(), 1u);
  EXPECT_TRUE(group->Contains(buttons[39]));
  EXPECT_EQ(group->checked_button(), nullptr);
}

class RadioNodeListTest : public RadioGroupTest {};

TEST_F(RadioNodeListTest, ValueSkipsEmptyValuesAndImageInputs) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* empty = Append(form, NewRadio({{"value", ""}, {"checked", ""}}));
  InputElement* a = Append(form, NewRadio({{"value", "a"}}));
  InputElement* b = Append(form, NewRadio({{"value", "b"}}));
  Append(form, NewInput({{"type", "image"}, {"name", "g"}}));
  InputElement* text = Append(form, NewInput({{"name", "g"}, {"value", "t"}}));
  Element* image = Append(form, NewElement("img"));
  SetAttr(image, "name", "g");
  InputElement* outside = Append(Root(), NewRadio({{"value", "o"}}));
  InputElement* by_id = Append(form, NewInput({{"id", "g"}, {"type", "radio"}, {"value", "i"}}));

  auto* list = RadioNodeList::Construct(form, kRadioNodeListType, InternedString("g"));
  // The image input, the image and the control of no form are not items.
  ASSERT_EQ(list->Length(), 5u);
  EXPECT_EQ(list->Item(0), empty);
  EXPECT_EQ(list->Item(3), text);
  EXPECT_EQ(list->Item(4), by_id);
  EXPECT_FALSE(list->ElementMatches(*outside));

  // A checked button with an empty value is skipped; none else checked gives null.
  EXPECT_TRUE(list->Value().IsNull());
  b->SetChecked(true);
  EXPECT_EQ(Utf8Of(list->Value()), "b");

  // The setter skips empty values and non-radio items.
  list->SetValue(Str(""));
  EXPECT_EQ(Utf8Of(list->Value()), "b");
  list->SetValue(Str("t"));
  EXPECT_FALSE(text->checked());
  list->SetValue(Str("a"));
  EXPECT_TRUE(a->checked());
  EXPECT_EQ(Utf8Of(list->Value()), "a");
}

TEST_F(RadioNodeListTest, ImageOnlyListHoldsTheImagesOfItsForm) {
  FormElement* form = Append(Root(), NewForm());
  FormElement* other = Append(Root(), NewForm());
  Element* mine = Append(form, NewElement("img"));
  SetAttr(mine, "name", "pic");
  Element* theirs = Append(other, NewElement("img"));
  SetAttr(theirs, "name", "pic");
  InputElement* radio =
      Append(form, NewInput({{"type", "radio"}, {"name", "pic"}, {"value", "v"}}));
  radio->SetChecked(true);

  auto* list = RadioNodeList::Construct(form, kRadioImageNodeListType, InternedString("pic"));
  ASSERT_EQ(list->Length(), 1u);
  EXPECT_EQ(list->Item(0), mine);
  EXPECT_TRUE(list->Value().IsNull());
  list->SetValue(Str("v"));
  EXPECT_TRUE(radio->checked());
}

}  // namespace
}  // namespace engine
