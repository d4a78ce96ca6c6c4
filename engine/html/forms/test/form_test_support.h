// Test support of the form code: a numeric input type of the tests' own (the number type's
// class is built with the input element's own work), and a fixture that makes inputs and forms.
//
//   TEST_F(FormTest, Something) {
//     InputElement* input = NewNumberInput({{"min", "-100"}, {"step", "3"}, {"value", "3"}});
//     input->behavior()->StepUp(1, &errors_);
//   }
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_TEST_FORM_TEST_SUPPORT_H_
#define ENGINE_HTML_FORMS_TEST_FORM_TEST_SUPPORT_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"

namespace engine {

// A number type: values are decimal text, the range defaults to the largest finite doubles, the
// step to 1 from 0, and the spin button starts at 0.
class TestNumberBehavior : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;
  InternedString TypeName() const override { return InternedString("number"); }
  bool IsSteppable() const override { return true; }
  DecimalNumber ParseToNumber(const RefString& text, const DecimalNumber& fallback) override;
  RefString Serialize(const DecimalNumber& value) override;
  StepBounds MakeStepRange(AnyStepMode mode) override;
};

using FormAttributes = std::initializer_list<std::pair<const char*, const char*>>;

class FormTest : public DomTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Elements of the fixture's document with `attributes` set in order (not inserted).
  InputElement* NewInput(FormAttributes attributes = {});
  InputElement* NewNumberInput(FormAttributes attributes = {});
  FormElement* NewForm(FormAttributes attributes = {});
  void SetAttr(Element* element, const char* name, const char* value);
  void RemoveAttr(Element* element, const char* name);
  // The element appended to `parent` (errors fail the test).
  template <typename T>
  T* Append(Node* parent, T* child) {
    static_cast<ParentNode*>(parent)->AppendChild(child, &errors_);
    EXPECT_FALSE(errors_.HadError());
    return child;
  }
  // The document's body stand-in: a div appended to the document, made on first use.
  Element* Root();
  static std::string Utf8Of(const RefString& text);

  DomLog events_;

 private:
  Element* root_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEST_FORM_TEST_SUPPORT_H_
