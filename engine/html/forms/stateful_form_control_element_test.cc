#include "engine/html/forms/stateful_form_control_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

// A text type that saves its value as its one string and takes it back on restore.
class SavingTextBehavior final : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;
  SavedControlState SaveState() override {
    return SavedControlState(std::vector<RefString>{element().Value()});
  }
  void RestoreState(const SavedControlState& state) override {
    element().SetValue(state.values()[0], ValueChangeEventBehavior::kNone);
  }
};

class StatefulFormControlTest : public FormTest {
 protected:
  InputElement* NewSavingInput(FormAttributes attributes) {
    InputElement* input = NewInput(attributes);
    input->UseBehavior(MakeGarbageCollected<SavingTextBehavior>(*input));
    return input;
  }
  FormStateController* Controller() { return EnsureFormController(*document()); }
};

// Connected controls register in insertion order and leave on removal; a control in a shadow
// tree never registers, and its removal is no error.
TEST_F(StatefulFormControlTest, ShadowTreeControlsAreNeverRegistered) {
  InputElement* detached = NewInput();
  Element* holder = NewElement("div");
  Append(holder, detached);
  EXPECT_FALSE(Controller()->IsRegistered(detached));
  Append(Root(), holder);
  EXPECT_TRUE(Controller()->IsRegistered(detached));
  Root()->RemoveChild(holder, &errors_);
  EXPECT_FALSE(Controller()->IsRegistered(detached));

  Element* host = Append(Root(), NewElement("div"));
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  InputElement* inside = Append(shadow, NewInput());
  EXPECT_FALSE(Controller()->IsRegistered(inside));
  shadow->RemoveChild(inside, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_FALSE(Controller()->IsRegistered(inside));
}

// Saved states come back by the rules of the end of parsing: a control without a form owner, or
// with the form attribute, restores in its own end-of-parsing step; one that the parser (or the
// tree) gave a form owner waits for its form; one in a form whose autocomplete is off never
// saves or restores.
TEST_F(StatefulFormControlTest, EndOfParsingRestoresOnlyWithoutOwnerOrWithTheFormAttribute) {
  struct Built {
    FormElement* form;
    FormElement* off_form;
    InputElement* alone;
    InputElement* owned;
    InputElement* by_attribute;
    InputElement* autocomplete_off;
  };
  auto build = [&]() {
    Element* root = Append(Root(), NewElement("div"));
    Built built;
    built.alone = Append(root, NewSavingInput({{"name", "alone"}}));
    built.form = Append(root, NewForm({{"id", "f"}, {"action", "/send"}}));
    built.owned = Append(built.form, NewSavingInput({{"name", "owned"}}));
    built.by_attribute = Append(root, NewSavingInput({{"name", "attr"}, {"form", "f"}}));
    built.off_form = Append(root, NewForm({{"autocomplete", "OFF"}}));
    built.autocomplete_off = Append(built.off_form, NewSavingInput({{"name", "off"}}));
    return std::make_pair(root, built);
  };
  auto [first_root, first] = build();
  for (InputElement* input :
       {first.alone, first.owned, first.by_attribute, first.autocomplete_off}) {
    input->SetValue(input->name(), ValueChangeEventBehavior::kNone);
  }
  EXPECT_FALSE(first.autocomplete_off->ShouldSaveAndRestoreFormControlState());
  EXPECT_TRUE(first.owned->ShouldSaveAndRestoreFormControlState());
  FormStateVector saved = Controller()->FormElementsState();
  Root()->RemoveChild(first_root, &errors_);

  Controller()->SetStateToRestore(saved);
  auto [second_root, second] = build();
  for (InputElement* input :
       {second.alone, second.owned, second.by_attribute, second.autocomplete_off}) {
    input->FinishParsingChildren();
  }
  EXPECT_EQ(Utf8Of(second.alone->Value()), "alone");
  EXPECT_EQ(Utf8Of(second.by_attribute->Value()), "attr");
  EXPECT_EQ(Utf8Of(second.owned->Value()), "");
  second.form->FinishParsingChildren();
  second.off_form->FinishParsingChildren();
  EXPECT_EQ(Utf8Of(second.owned->Value()), "owned");
  EXPECT_EQ(Utf8Of(second.autocomplete_off->Value()), "");
}

}  // namespace
}  // namespace engine
