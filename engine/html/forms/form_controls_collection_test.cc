#include "engine/html/forms/form_controls_collection.h"

#include <gtest/gtest.h>

#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class FormControlsCollectionTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterFormCollectionCreators();
  }
  FormControlsCollection* ElementsOf(FormElement* form) {
    return static_cast<FormControlsCollection*>(
        form->EnsureCachedCollectionOfType(kFormControlsCollection));
  }
};

TEST_F(FormControlsCollectionTest, ListsTheControlsWhoseOwnerTheFormIs) {
  FormElement* form = Append(Root(), NewForm({{"id", "f"}}));
  InputElement* inside = Append(form, NewInput({{"name", "a"}}));
  InputElement* image = Append(form, NewInput({{"type", "image"}, {"name", "b"}}));
  FormElement* other = Append(Root(), NewForm());
  InputElement* elsewhere = Append(other, NewInput({{"name", "a"}}));
  // A control outside the form that names it through its form attribute belongs to it.
  InputElement* by_attribute = Append(Root(), NewInput({{"form", "f"}}));

  FormControlsCollection* controls = ElementsOf(form);
  EXPECT_EQ(ElementsOf(form), controls);
  ASSERT_EQ(controls->Length(), 2u);
  EXPECT_EQ(controls->Item(0), inside);
  EXPECT_EQ(controls->Item(1), by_attribute);
  EXPECT_FALSE(controls->Matches(*image));
  EXPECT_FALSE(controls->Matches(*elsewhere));

  // The list is live: a control moved into the form joins it.
  Append(form, elsewhere);
  EXPECT_EQ(controls->Length(), 3u);
}

TEST_F(FormControlsCollectionTest, ASharedNameGivesTheFormsRadioNodeList) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* red = Append(form, NewInput({{"type", "radio"}, {"name", "c"}, {"value", "r"}}));
  InputElement* blue = Append(form, NewInput({{"type", "radio"}, {"name", "c"}, {"value", "b"}}));
  RadioNodeList* list = ElementsOf(form)->RadioNodeListFor(InternedString("c"));
  EXPECT_EQ(ElementsOf(form)->RadioNodeListFor(InternedString("c")), list);
  ASSERT_EQ(list->Length(), 2u);
  blue->SetCheckedFromScript(true);
  EXPECT_EQ(Utf8Of(list->Value()), "b");
  list->SetValue(Str("r"));
  EXPECT_TRUE(red->checked());
  EXPECT_FALSE(blue->checked());
}

}  // namespace
}  // namespace engine
