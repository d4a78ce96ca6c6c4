// OutputElement: the HTML output element, a form-associated control whose value is its text
// content. While in default-value mode (from creation until script sets its value) its default
// value follows its text; a form reset puts the default value back as the text and returns to
// that mode. Its for attribute is exposed as a token list (htmlFor). ObservedTokenList is that
// list: a token list that tells its observer when script changes its value.
//
//   auto* output = engine::OutputElement::Create(*document);
//   output->SetValue(text("42"));   // leaves default-value mode; the text reads "42"
//   output->ResetImpl();            // the text reads the default value again
//
// Elements live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_FORMS_OUTPUT_ELEMENT_H_
#define ENGINE_HTML_FORMS_OUTPUT_ELEMENT_H_

#include "engine/dom/collections/dom_token_list.h"
#include "engine/html/forms/form_control_element.h"

namespace engine {

// A token list whose value its owner keeps (DidUpdateValue); a value set from script is stored
// and the observer told, and the owner writes it where it belongs. Holds its owner element.
class ObservedTokenList final : public DomTokenList {
 public:
  ObservedTokenList(Element* owner, DomTokenListObserver* observer);
  void Trace(GcTracer* tracer) const override;
  void SetValue(const RefString& value) override;
  Element* owner() const { return owner_; }

 private:
  Element* owner_;
};

class OutputElement final : public FormControlElement, public DomTokenListObserver {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static OutputElement* Create(Document& document);
  explicit OutputElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // "output", whatever the attributes say.
  static const RefString& Type();
  // The plain element rule, not the form controls' own.
  bool SupportsFocus() const override;
  void OnAttributeChanged(const AttributeChange& change) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // An output is not submitted, so it never takes part in constraint validation.
  bool RecalcWillValidate() const override { return false; }
  // The form's reset: the default value becomes the text again (when it differs).
  void ResetImpl() override;
  Element* CreateBareClone() override;

  // value: the text content. Setting it leaves default-value mode.
  RefString Value() const;
  void SetValue(const RefString& value);
  // defaultValue; setting it in default-value mode also replaces the text.
  const RefString& DefaultValue() const { return default_value_; }
  void SetDefaultValue(const RefString& value);
  ObservedTokenList* HtmlFor() const { return html_for_; }
  bool is_default_value_mode() const { return is_default_value_mode_; }
  // Script changed htmlFor: the for attribute takes the list's serialised value.
  void TokenListValueChanged() override { TokenListChanged(); }
  void TokenListChanged();

 private:
  bool is_default_value_mode_ = true;
  RefString default_value_;
  ObservedTokenList* html_for_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_OUTPUT_ELEMENT_H_
