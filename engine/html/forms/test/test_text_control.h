// TestTextControl: the smallest text control, for tests of the text-control base before the text
// area exists: an element of the tag x-text-control whose value is its inner editor's text,
// shown in a built-in shadow tree of a placeholder element and the inner editor. The test may
// turn its text-control state and its autocapitalize default.
//
//   auto* control = engine::TestTextControl::Create(*document);
//   control->SetValue(text, engine::ValueChangeEventBehavior::kNone,
//                     engine::TextFieldSelectionBehavior::kDoNotSetSelection);
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_TEST_TEST_TEXT_CONTROL_H_
#define ENGINE_HTML_FORMS_TEST_TEST_TEXT_CONTROL_H_

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/html/forms/text_field_parts.h"

namespace engine {

inline QualifiedName* TestControlTag() {
  static QualifiedName* const kTag = HtmlTagName("x-text-control");
  return kTag;
}

class TestTextControl final : public TextControlElement {
 public:
  static TestTextControl* Create(Document& document) {
    auto* control = MakeNode<TestTextControl>(&document);
    ShadowRoot* root = control->EnsureBuiltInShadowRoot();
    BindingErrorState errors;
    auto* placeholder = MakeNode<HtmlElement>(GetFormNames().div_tag, &document);
    placeholder->SetAttribute(GetFormNames().id_attr, PlaceholderShadowId().string());
    root->AppendChild(placeholder, &errors);
    root->AppendChild(TextFieldEditorElement::Create(document), &errors);
    errors.Clear();
    return control;
  }
  explicit TestTextControl(Document* document) : TextControlElement(TestControlTag(), document) {}

  InternedString FormControlType() const override { return InternedString("x-text-control"); }
  bool IsTextControl() const override { return acts_as_text_control; }
  bool IsPlaceholderVisible() const override { return placeholder_visible; }
  void SetPlaceholderVisibility(bool visible) override { placeholder_visible = visible; }
  bool SupportsPlaceholder() const override { return true; }
  RefString Value() override { return InnerEditorValue(); }
  void SetValue(const RefString& value, ValueChangeEventBehavior,
                TextFieldSelectionBehavior selection) override {
    SetInnerEditorValue(value);
    if (selection == TextFieldSelectionBehavior::kSetSelectionToEnd) {
      const uint32_t end = InnerEditorValue().Length();
      SetSelectionRange(end, end, kSelectionHasNoDirection);
    }
  }
  void UpdatePlaceholderText() override { ++placeholder_text_updates; }
  bool IsEmptyValue() const override { return InnerEditorValue().IsEmpty(); }
  const InternedString& DefaultAutocapitalize() const override { return default_autocapitalize; }

  bool acts_as_text_control = true;
  bool placeholder_visible = false;
  int placeholder_text_updates = 0;
  InternedString default_autocapitalize = InternedString("sentences");
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEST_TEST_TEXT_CONTROL_H_
