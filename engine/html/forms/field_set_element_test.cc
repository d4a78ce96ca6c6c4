#include "engine/html/forms/field_set_element.h"

#include <gtest/gtest.h>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class FieldSetElementTest : public FormTest {
 protected:
  FieldSetElement* NewFieldSet() { return FieldSetElement::Create(*document()); }
  Element* NewLegend() { return LegendElement::Create(*document()); }
};

// A field set is invalid while a control inside it that validates is invalid; an invalid
// control that does not validate (disabled) does not count, nor does one outside.
TEST_F(FieldSetElementTest, ValidityComesFromTheControlsThatValidate) {
  FieldSetElement* field_set = Append(Root(), NewFieldSet());
  Append(Root(), NewInput({{"required", ""}}));
  EXPECT_TRUE(field_set->IsValid());
  InputElement* required =
      Append(Append(field_set, NewElement("div")), NewInput({{"required", ""}}));
  EXPECT_FALSE(field_set->IsValid());
  SetAttr(required, "disabled", "");
  EXPECT_TRUE(field_set->IsValid());
  RemoveAttr(required, "disabled");
  SetAttr(required, "value", "x");
  EXPECT_TRUE(field_set->IsValid());
}

// A legend put first into a disabled field set enables the controls inside it; the legend it
// displaced is no longer the first, so its controls become disabled.
TEST_F(FieldSetElementTest, ALegendMovingInReevaluatesTheControlsUnderLegends) {
  FieldSetElement* field_set = Append(Root(), NewFieldSet());
  SetAttr(field_set, "disabled", "");
  Element* old_first = Append(field_set, NewLegend());
  InputElement* in_old = Append(old_first, NewInput());
  EXPECT_FALSE(in_old->IsDisabledFormControl());

  Element* new_first = NewLegend();
  InputElement* in_new = Append(new_first, NewInput());
  field_set->InsertBefore(new_first, old_first, &errors_);
  EXPECT_FALSE(in_new->IsDisabledFormControl());
  EXPECT_TRUE(in_old->IsDisabledFormControl());
  EXPECT_FALSE(in_old->WillValidate());
  EXPECT_EQ(field_set->FormControlType(), Str("fieldset"));
}

// A legend's access key is its field set's first control's: there a checkbox is clicked, which
// checks it (taking the focus alone, as before, checked nothing); the other controls and a legend
// in a field set without controls do nothing.
TEST_F(FieldSetElementTest, ALegendsAccessKeyActsOnTheFirstControl) {
  FieldSetElement* boxes = Append(Root(), NewFieldSet());
  Element* legend = Append(boxes, NewLegend());
  InputElement* box = Append(Append(boxes, NewElement("div")), NewInput({{"type", "checkbox"}}));
  InputElement* second = Append(boxes, NewInput({{"type", "checkbox"}}));
  legend->AccessKeyAction(false);
  EXPECT_TRUE(box->checked());
  EXPECT_FALSE(second->checked());
  legend->AccessKeyAction(true);
  EXPECT_FALSE(box->checked());

  Element* lonely = Append(Append(Root(), NewFieldSet()), NewLegend());
  lonely->AccessKeyAction(true);
  EXPECT_FALSE(box->checked());
  EXPECT_FALSE(second->checked());
}

// A field set is focusable only while enabled, by its own attribute or a field set above.
TEST_F(FieldSetElementTest, ADisabledFieldSetDoesNotSupportFocus) {
  FieldSetElement* outer = Append(Root(), NewFieldSet());
  FieldSetElement* inner = Append(outer, NewFieldSet());
  SetAttr(inner, "tabindex", "0");
  EXPECT_TRUE(inner->SupportsFocus());
  SetAttr(outer, "disabled", "");
  EXPECT_FALSE(inner->SupportsFocus());
  RemoveAttr(outer, "disabled");
  SetAttr(inner, "disabled", "");
  EXPECT_FALSE(inner->SupportsFocus());
}

// Counts the notices an id observer hears.
class CountingObserver final : public IdTargetObserver {
 public:
  void IdTargetChanged() override { ++notices; }
  int notices = 0;
};

// A data list tells the observers of its id when its options change from script; one without an
// id tells nobody.
TEST_F(FieldSetElementTest, ADataListTellsTheObserversOfItsIdWhenItsOptionsChange) {
  auto* data_list = Append(Root(), DataListElement::Create(*document()));
  CountingObserver observer;
  IdTargetObserverRegistry& registry = document()->scope()->EnsureIdTargetObservers();
  registry.Add(InternedString("choices"), &observer);
  Append(data_list, NewElement("option"));
  EXPECT_EQ(observer.notices, 0);
  SetAttr(data_list, "id", "choices");
  int after_id = observer.notices;
  Append(data_list, NewElement("option"));
  EXPECT_EQ(observer.notices, after_id + 1);
  EXPECT_EQ(data_list->Options()->Length(), 2u);
  registry.Remove(InternedString("choices"), &observer);
}

}  // namespace
}  // namespace engine
