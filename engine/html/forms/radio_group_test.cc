#include "engine/html/forms/radio_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/test/form_test_support.h"
#include "runtime_base/heap/gc_thread_data.h"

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

  // The required attribute going away drops the count; the group marks nobody (the button
  // whose attribute changed marks itself).
  RemoveAttr(b, "required");
  registry->RequiredAttributeChanged(b);
  EXPECT_EQ(group->required_count(), 0);
  EXPECT_EQ(Dirty(all), "1");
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

// Records the pseudo-class invalidations scheduled, as "pseudo-id element-id".
class PseudoStateRecorder final : public StyleDomHooks {
 public:
  void ScheduleInvalidationForPseudoState(Document&, int32_t pseudo_id, Element& element) override {
    RefString id = element.GetStoredAttribute(AttributeName("id"));
    seen.push_back(std::to_string(pseudo_id) + " " + RefStringToUtf8(id));
  }
  std::vector<std::string> seen;
};

TEST_F(RadioGroupTest, CheckedStateChangesInvalidateEveryMembersGroupState) {
  RadioGroup* group = MakeGarbageCollected<RadioGroupRegistry>()->EnsureGroup(Str("g"));
  InputElement* a = NewRadio({{"id", "a"}});
  InputElement* b = NewRadio({{"id", "b"}});
  group->Add(a);
  group->Add(b);
  PseudoStateRecorder style;
  ScopedDomServices scope({.style = &style});
  struct Case {
    InputElement* button;
    bool checked;
    bool in_style_recalc;
    std::vector<std::string> expected;
  } cases[] = {
      // The first check, and the uncheck that leaves none checked, invalidate the state of both
      // (36 only); a check moving from one member to another leaves the group checked and
      // schedules nothing.
      {a, true, false, {"36 a", "36 b"}},
      {b, true, false, {}},
      {b, false, false, {"36 a", "36 b"}},
      // During style recalculation nothing is scheduled.
      {a, true, true, {}},
  };
  const int32_t lifecycle = document()->lifecycle_state();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    c.button->SetChecked(c.checked);
    if (c.in_style_recalc) document()->SetLifecycleState(kLifecycleStyleRecalcRunning);
    style.seen.clear();
    group->UpdateCheckedState(c.button);
    document()->SetLifecycleState(lifecycle);
    std::vector<std::string> group_state;
    for (const std::string& entry : style.seen) {
      if (entry.rfind("36 ", 0) == 0) group_state.push_back(entry);
    }
    std::sort(group_state.begin(), group_state.end());
    EXPECT_EQ(group_state, c.expected);
  }
}

// Joining or leaving a group changes the button's own group state (alone, an unchecked button is
// indeterminate), and a checked button joining or leaving changes every member's.
TEST_F(RadioGroupTest, JoiningAndLeavingInvalidateTheGroupState) {
  RadioGroup* group = MakeGarbageCollected<RadioGroupRegistry>()->EnsureGroup(Str("g"));
  InputElement* a = NewRadio({{"id", "a"}, {"checked", ""}});
  InputElement* b = NewRadio({{"id", "b"}});
  InputElement* c = NewRadio({{"id", "c"}});
  group->Add(b);
  PseudoStateRecorder style;
  ScopedDomServices scope({.style = &style});
  struct Case {
    InputElement* button;
    bool add;
    std::vector<std::string> expected;
  } cases[] = {
      {a, true, {"36 a", "36 b"}},   // the first checked button arrives
      {c, true, {"36 c"}},           // an unchecked one joins a checked group
      {c, false, {"36 c"}},          // and leaves it
      {a, false, {"36 a", "36 b"}},  // the checked button leaves
      {c, true, {"36 c"}},           // an unchecked one joins a group without one
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    style.seen.clear();
    if (c.add) {
      group->Add(c.button);
    } else {
      group->Remove(c.button);
    }
    std::vector<std::string> group_state;
    for (const std::string& entry : style.seen) {
      if (entry.rfind("36 ", 0) == 0) group_state.push_back(entry);
    }
    std::sort(group_state.begin(), group_state.end());
    EXPECT_EQ(group_state, c.expected);
  }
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

// Radio buttons as pages make them: the element joins and leaves its form's or its tree scope's
// group as its type, name, form owner and place in the tree change.
class RadioButtonMembershipTest : public FormTest {
 protected:
  // One case's tree: a div holding two forms (ids "f" and "g") and the case's buttons by label.
  struct Scene {
    Element* div = nullptr;
    FormElement* f = nullptr;
    FormElement* g = nullptr;
    std::vector<std::pair<std::string, InputElement*>> buttons;
  };

  void SetUp() override {
    FormTest::SetUp();
    NewScene();
  }
  // Starts a new scene in the document (the old one is forgotten, not removed).
  void NewScene() {
    scene_ = Scene();
    scene_.div = Append(Root(), NewElement("div"));
    scene_.f = Append(scene_.div, NewForm({{"id", "f"}}));
    scene_.g = Append(scene_.div, NewForm({{"id", "g"}}));
  }

  // A radio button labelled `label`, named `name` (no name attribute for null), appended to
  // `parent` (left out of the tree for null).
  InputElement* Radio(const char* label, Node* parent, const char* name, FormAttributes more = {}) {
    InputElement* radio = NewInput({{"type", "radio"}});
    if (name != nullptr) SetAttr(radio, "name", name);
    for (const auto& [attribute, value] : more) SetAttr(radio, attribute, value);
    if (parent != nullptr) Append(parent, radio);
    scene_.buttons.emplace_back(label, radio);
    return radio;
  }
  InputElement* Button(const char* label) {
    for (const auto& [name, button] : scene_.buttons) {
      if (name == label) return button;
    }
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }
  void Check(const char* label) { Button(label)->SetChecked(true); }
  // The open shadow tree of a new host in the scene's div.
  ShadowRoot* NewShadowTree() {
    Element* host = Append(scene_.div, NewElement("div"));
    ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
    EXPECT_FALSE(errors_.HadError());
    return shadow;
  }
  void Detach(Node* node) {
    static_cast<ParentNode*>(node->parentNode())->RemoveChild(node, &errors_);
    EXPECT_FALSE(errors_.HadError());
  }
  // The labels of the buttons for which `test` holds, in the order they were made ("a c").
  template <typename Test>
  std::string Labels(Test test) {
    std::string labels;
    for (const auto& [label, button] : scene_.buttons) {
      if (!test(button)) continue;
      if (!labels.empty()) labels += ' ';
      labels += label;
    }
    return labels;
  }
  std::string Checked() {
    return Labels([](InputElement* button) { return button->checked(); });
  }
  std::string Missing() {
    return Labels([](InputElement* button) { return button->ValueMissing(); });
  }

  Scene scene_;
};

TEST_F(RadioButtonMembershipTest, OneCheckedButtonPerGroup) {
  Scene& s = scene_;
  struct Case {
    const char* what;
    std::function<void()> steps;
    const char* checked;
  };
  Detach(s.div);  // each case makes its own scene
  const Case cases[] = {
      {"checking b unchecks a",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         Check("b");
       },
       "b"},
      {"unchecking the checked button leaves none",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         Button("a")->SetChecked(false);
       },
       ""},
      {"the checked attribute checks like the setter",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.f, "x");
         SetAttr(Button("b"), "checked", "");
       },
       "b"},
      {"two forms with one name are two groups",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.g, "x");
         Check("a");
         Check("b");
       },
       "a b"},
      {"a form and the tree scope are two groups",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.div, "x");
         Check("a");
         Check("b");
       },
       "a b"},
      {"buttons of the tree scope share a group",
       [&] {
         Radio("a", s.div, "x");
         Radio("b", Append(s.div, NewElement("p")), "x");
         Check("a");
         Check("b");
       },
       "b"},
      {"the form attribute joins the named form's group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.div, "x", {{"form", "f"}});
         Check("a");
         Check("b");
       },
       "b"},
      {"names are compared exactly",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "X");
         Check("a");
         Check("b");
       },
       "a b"},
      {"buttons without a name are in no group",
       [&] {
         Radio("a", s.f, nullptr);
         Radio("b", s.f, nullptr);
         Radio("c", s.f, "");
         Check("a");
         Check("b");
         Check("c");
       },
       "a b c"},
      {"a check box of the same name is in no group",
       [&] {
         Radio("a", s.f, "x", {{"type", "checkbox"}});
         Radio("b", s.f, "x");
         Check("a");
         Check("b");
       },
       "a b"},
      {"a disconnected tree without a form has no groups",
       [&] {
         Element* loose = NewElement("div");
         Radio("a", loose, "x");
         Radio("b", loose, "x");
         Check("a");
         Check("b");
       },
       "a b"},
      {"a disconnected form keeps its group",
       [&] {
         FormElement* loose = NewForm();
         Radio("a", loose, "x");
         Radio("b", loose, "x");
         Check("a");
         Check("b");
       },
       "b"},
      // A newcomer that is checked takes over: the group's older checked button is unchecked.
      {"inserting a checked button unchecks the older one",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Append(s.f, Radio("b", nullptr, "x", {{"checked", ""}}));
       },
       "b"},
      {"moving a checked button into another form",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.g, "x", {{"checked", ""}});
         Append(s.f, Button("b"));
       },
       "b"},
      {"moving a checked button from the tree scope into a form",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.div, "x", {{"checked", ""}});
         Radio("c", s.div, "x");
         Append(s.f, Button("b"));
         Check("c");  // b left the tree scope's group
       },
       "b c"},
      {"changing the form attribute changes the group",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.g, "x", {{"checked", ""}});
         SetAttr(Button("b"), "form", "f");
       },
       "b"},
      {"renaming into a group",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.f, "y", {{"checked", ""}});
         SetAttr(Button("b"), "name", "x");
       },
       "b"},
      {"renaming out of a group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         SetAttr(Button("a"), "name", "y");
         Check("b");
       },
       "a b"},
      {"losing the name attribute leaves the group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         RemoveAttr(Button("a"), "name");
         Check("b");
       },
       "a b"},
      {"becoming a radio button joins the group",
       [&] {
         Radio("a", s.f, "x", {{"checked", ""}});
         Radio("b", s.f, "x", {{"type", "checkbox"}, {"checked", ""}});
         SetAttr(Button("b"), "type", "radio");
       },
       "b"},
      {"stopping being a radio button leaves the group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         SetAttr(Button("a"), "type", "checkbox");
         Check("b");
       },
       "a b"},
      {"a button removed from the tree scope leaves its group",
       [&] {
         Radio("a", s.div, "x");
         Radio("b", s.div, "x");
         Check("a");
         Detach(Button("a"));
         Check("b");
       },
       "a b"},
      {"a button removed from its form leaves the form's group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Check("a");
         Detach(Button("a"));
         Check("b");
       },
       "a b"},
      {"a removed form keeps its group",
       [&] {
         Radio("a", s.f, "x");
         Radio("b", s.f, "x");
         Detach(s.f);
         Check("a");
         Check("b");
       },
       "b"},
      {"a shadow tree is a scope of its own",
       [&] {
         ShadowRoot* shadow = NewShadowTree();
         Radio("a", s.div, "x");
         Radio("b", shadow, "x");
         Radio("c", shadow, "x");
         Check("a");
         Check("b");
         Check("c");
       },
       "a c"},
      {"a button in a removed shadow tree leaves its group",
       [&] {
         ShadowRoot* shadow = NewShadowTree();
         Radio("a", shadow, "x");
         Radio("b", shadow, "x");
         Check("a");
         Detach(shadow->host());
         Check("b");
       },
       "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    c.steps();
    EXPECT_EQ(Checked(), c.checked);
    // Every button in a group is counted by it once; the rest are in none.
    for (const auto& [label, button] : s.buttons) {
      SCOPED_TRACE(label);
      bool grouped = button->IsRadioButton() && !button->name().IsEmpty() &&
                     (button->form_owner() != nullptr || button->IsConnected());
      ASSERT_EQ(button->radio_group() != nullptr, grouped);
      if (grouped) {
        EXPECT_TRUE(button->radio_group()->Contains(button));
      }
    }
    // Taken out of the document, the scene's buttons without a form owner are in no group.
    Detach(s.div);
    for (const auto& [label, button] : s.buttons) {
      if (button->form_owner() == nullptr) {
        EXPECT_EQ(button->radio_group(), nullptr) << label;
      }
    }
  }
}

TEST_F(RadioButtonMembershipTest, RequiredGroupIsMissingAValueUntilOneIsChecked) {
  Scene& s = scene_;
  struct Case {
    const char* what;
    std::function<void()> steps;
    const char* missing;
  };
  Detach(s.div);  // each case makes its own scene
  const Case cases[] = {
      {"one required member makes the whole group miss a value",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x");
         Radio("c", s.g, "x");
       },
       "a b"},
      {"checking any member satisfies the group",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x");
         Check("b");
       },
       ""},
      {"unchecking it again",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x", {{"checked", ""}});
         Button("b")->SetChecked(false);
       },
       "a b"},
      {"the required attribute added later",
       [&] {
         Radio("a", s.div, "x");
         Radio("b", s.div, "x");
         SetAttr(Button("b"), "required", "");
       },
       "a b"},
      {"the required attribute taken away",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x");
         RemoveAttr(Button("a"), "required");
       },
       ""},
      {"the required member removed: alone it still misses a value",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x");
         Detach(Button("a"));
       },
       "a"},
      {"the checked member renamed away",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}});
         Radio("b", s.f, "x", {{"checked", ""}});
         SetAttr(Button("b"), "name", "y");
       },
       "a"},
      {"a required button in no group is its own group",
       [&] {
         Radio("a", s.f, nullptr, {{"required", ""}});
         Radio("b", s.f, nullptr, {{"required", ""}, {"checked", ""}});
       },
       "a"},
      {"a button that does not validate misses nothing",
       [&] {
         Radio("a", s.f, "x", {{"required", ""}, {"disabled", ""}});
         Radio("b", s.f, "x");
       },
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    c.steps();
    EXPECT_EQ(Missing(), c.missing);
    Detach(s.div);
  }
}

TEST_F(RadioButtonMembershipTest, CheckingMarksTheGroupsValidityDirtyOnce) {
  InputElement* a = Radio("a", scene_.f, "x", {{"required", ""}});
  InputElement* b = Radio("b", scene_.f, "x");
  InputElement* other = Radio("c", scene_.g, "x");
  EXPECT_EQ(a->SizeOfRadioGroup(), 2u);
  EXPECT_EQ(other->SizeOfRadioGroup(), 1u);
  EXPECT_EQ(a->CheckedRadioButtonForGroup(), nullptr);
  for (InputElement* button : {a, b, other}) button->TakeValidityDirty();

  b->SetChecked(true);
  EXPECT_EQ(a->CheckedRadioButtonForGroup(), b);
  EXPECT_TRUE(a->TakeValidityDirty());
  EXPECT_TRUE(b->TakeValidityDirty());
  EXPECT_FALSE(other->TakeValidityDirty());
  // Checking it again changes nothing.
  b->SetChecked(true);
  EXPECT_FALSE(a->TakeValidityDirty());
  EXPECT_FALSE(b->TakeValidityDirty());
}

TEST_F(RadioButtonMembershipTest, GroupsSurviveCollectionWithTheirOwners) {
  ShadowRoot* shadow = NewShadowTree();
  // Only the tree refers to the scene's elements while the heap is collected.
  Radio("a", scene_.f, "x", {{"checked", ""}});
  Radio("b", scene_.div, "x", {{"checked", ""}});
  Radio("c", shadow, "x", {{"checked", ""}});
  scene_.buttons.clear();
  CollectGarbageNow();
  // Each scope still finds its group: a checked newcomer unchecks the button checked before.
  for (Node* parent :
       {static_cast<Node*>(scene_.f), static_cast<Node*>(scene_.div), static_cast<Node*>(shadow)}) {
    auto* older = static_cast<InputElement*>(parent->lastChild());
    ASSERT_NE(older, nullptr);
    ASSERT_NE(older->radio_group(), nullptr);
    InputElement* newcomer = Append(parent, NewInput({{"type", "radio"}, {"name", "x"}}));
    newcomer->SetChecked(true);
    EXPECT_EQ(newcomer->radio_group(), older->radio_group());
    EXPECT_FALSE(older->checked());
    EXPECT_EQ(newcomer->SizeOfRadioGroup(), 2u);
  }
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

TEST_F(RadioNodeListTest, AnImageBelongsToTheFormTheParserGaveIt) {
  ScopedDomServices scope({.html = GetHtmlElementFactoryHooks()});
  FormElement* form = Append(Root(), NewForm());
  FormElement* other = Append(Root(), NewForm());
  // Parsed while `form` was open, the image sits in the other form but belongs to the first.
  ImageElement* image = ImageElement::Create(*document(), /*created_by_parser=*/true);
  SetAttr(image, "name", "pic");
  Append(other, image);
  image->AssociateWithFormWhileParsing(form);
  ASSERT_EQ(image->form_owner(), form);

  auto* mine = RadioNodeList::Construct(form, kRadioImageNodeListType, InternedString("pic"));
  auto* theirs = RadioNodeList::Construct(other, kRadioImageNodeListType, InternedString("pic"));
  EXPECT_EQ(mine->Length(), 1u);
  EXPECT_EQ(mine->Item(0), image);
  EXPECT_EQ(theirs->Length(), 0u);
}

RefString Utf8Text(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

DomLog* g_observer_log = nullptr;

// Logs the radio buttons' notices, naming the first remaining member by its id.
class RadioNoticeCache final : public NodeObserverCache {
 public:
  void Remove(Node*) override {}
  void RemoveNodesOf(Document*) override {}
  void DidCompleteLoad(Document*, bool) override {}
  void RadioButtonLeftGroup(Node* first_remaining) override {
    auto* element = static_cast<Element*>(first_remaining);
    g_observer_log->push_back("left; first " +
                              RefStringToUtf8(element->GetStoredAttribute(AttributeName("id"))));
  }
};

std::unique_ptr<NodeObserverCache> MakeRadioNoticeCache(Document&) {
  return std::make_unique<RadioNoticeCache>();
}

// Radio buttons of a frame's document whose page keeps a node observer cache.
class RadioGroupObserverTest : public testing::Test {
 protected:
  RadioGroupObserverTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_, .html = &html_}),
        previous_factory_(SetNodeObserverCacheFactory(&MakeRadioNoticeCache)) {
    g_observer_log = &notices_;
  }
  ~RadioGroupObserverTest() override {
    SetNodeObserverCacheFactory(previous_factory_);
    g_observer_log = nullptr;
  }
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  InputElement* NewRadio(Document& document, const char* id) {
    InputElement* radio = InputElement::Create(document);
    radio->SetAttribute(AttributeName("type"), Utf8Text("radio"));
    radio->SetAttribute(AttributeName("name"), Utf8Text("g"));
    radio->SetAttribute(AttributeName("id"), Utf8Text(id));
    return radio;
  }

  int heap_;
  DomLog log_;
  DomLog notices_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  RecordingHtmlHooks html_;
  ScopedDomServices services_;
  NodeObserverCacheFactory previous_factory_;
};

TEST_F(RadioGroupObserverTest, TheCacheHearsOfAButtonLeavingWhileOthersRemain) {
  Document* document = frames_.NewFrame("a")->document;
  document->Initialize();
  InputElement* a = NewRadio(*document, "a");
  InputElement* b = NewRadio(*document, "b");
  RadioGroup* group = MakeGarbageCollected<RadioGroupRegistry>()->EnsureGroup(Utf8Text("g"));
  group->Add(a);
  group->Add(b);
  // Without a cache nothing is told (and none is made for it).
  group->Remove(b);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(document->ExistingNodeObserverCache(), nullptr);

  frames_.page_settings_flags = kNodeObserverCacheSetting;
  ASSERT_NE(document->GetNodeObserverCache(), nullptr);
  struct Case {
    InputElement* removed;
    std::vector<std::string> expected;
  } cases[] = {
      {b, {}},  // not a member
      {a, {}},  // the last member: no one remains
  };
  group->Add(b);
  group->Add(a);
  // One leaves, the other remains and is named.
  group->Remove(b);
  EXPECT_EQ(notices_, DomLog{"left; first a"});
  for (const Case& c : cases) {
    notices_.clear();
    group->Remove(c.removed);
    EXPECT_EQ(notices_, c.expected);
  }
}

}  // namespace
}  // namespace engine
