/*
 * Makes the elements that form tests work on, and gives number inputs a behavior that turns
 * decimal text into a DecimalNumber and back. The fixture registers the form collections once its
 * base is set up. The factories return elements that are not yet in the tree, and Root() supplies
 * a connected parent for them.
 */
#include "engine/html/forms/test/form_test_support.h"

#include <float.h>

#include "engine/dom/names/dom_names.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_controls_collection.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

DecimalNumber TestNumberBehavior::ParseToNumber(const RefString& text,
                                                const DecimalNumber& fallback) {
  if (text.IsEmpty()) return fallback;
  DecimalNumber number = DecimalNumber::FromText(RefStringToUtf8(text));
  // Text that yields no finite number gets the same fallback as empty text, so a caller cannot
  // tell the two apart.
  return number.IsFinite() ? number : fallback;
}

RefString TestNumberBehavior::Serialize(const DecimalNumber& value) {
  if (!value.IsFinite()) return RefString();
  std::string text = value.ToPlainText();
  RefString made;
  MakeRefString(&made, text.c_str());
  return made;
}

StepBounds TestNumberBehavior::MakeStepRange(AnyStepMode mode) {
  // The lower limit is -DBL_MAX because DBL_MIN is the smallest positive normal double, not the
  // most negative one.
  return StepBoundsFromAttributes(mode, DecimalNumber(), DecimalNumber::FromDouble(-DBL_MAX),
                                  DecimalNumber::FromDouble(DBL_MAX), StepRule());
}

void FormTest::SetUp() {
  DomTest::SetUp();
  // The form lists as a page has them (a form's controls are those it owns).
  RegisterFormCollectionCreators();
}

void FormTest::TearDown() {
  root_ = nullptr;
  DomTest::TearDown();
}

void FormTest::SetAttr(Element* element, const char* name, const char* value) {
  element->SetAttribute(AttributeName(name), Str(value));
}

void FormTest::RemoveAttr(Element* element, const char* name) {
  element->RemoveAttribute(AttributeName(name));
}

InputElement* FormTest::NewInput(FormAttributes attributes) {
  InputElement* input = InputElement::Create(*document());
  for (const auto& [name, value] : attributes) SetAttr(input, name, value);
  return input;
}

InputElement* FormTest::NewNumberInput(FormAttributes attributes) {
  InputElement* input = NewInput();
  // The behavior goes in before the attributes, so whatever setting min, step or value sets off
  // already meets the numeric type. That is why NewInput() is called without them.
  input->UseBehavior(MakeGarbageCollected<TestNumberBehavior>(*input));
  for (const auto& [name, value] : attributes) SetAttr(input, name, value);
  return input;
}

FormElement* FormTest::NewForm(FormAttributes attributes) {
  FormElement* form = FormElement::Create(*document());
  for (const auto& [name, value] : attributes) SetAttr(form, name, value);
  return form;
}

Element* FormTest::Root() {
  if (root_ == nullptr) root_ = Append(document(), NewElement("div"));
  return root_;
}

std::string FormTest::Utf8Of(const RefString& text) { return RefStringToUtf8(text); }

}  // namespace engine
