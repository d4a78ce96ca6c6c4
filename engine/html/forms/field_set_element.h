// FieldSetElement, LegendElement and DataListElement: the form-related grouping elements.
//
// A field set is a form control whose disabled state disables the form controls inside it,
// except those inside its first legend child; it is valid when every control inside it that
// validates is valid, and a change of its disabled state (its attribute, or a legend moving in
// or out) blurs a focused control that became disabled. A legend hands the focus and its access
// key to the first control of its field set when it cannot take the focus itself. A data list
// keeps the collection of its options and tells the inputs that name it by id (through the
// scope's id observers) when they change.
//
//   auto* field_set = engine::FieldSetElement::Create(*document);
//   field_set->SetAttribute(disabled_attr, empty);   // the inputs below are :disabled now
//   bool valid = field_set->IsValid();
//
// Main thread only; the elements live on the collected heap.

#ifndef ENGINE_HTML_FORMS_FIELD_SET_ELEMENT_H_
#define ENGINE_HTML_FORMS_FIELD_SET_ELEMENT_H_

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"

namespace engine {

class ElementCollection;

// Counted when a document makes a data list.
inline constexpr uint16_t kDataListElementFeature = 23;

class FieldSetElement final : public FormControlElement {
 public:
  // HTMLFieldSetElement (field_set_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static FieldSetElement* Create(Document& document);
  explicit FieldSetElement(Document* document);
  ~FieldSetElement() override;

  // False as soon as a control of its controls collection validates and is not valid.
  bool IsValid();
  // :valid or :invalid by IsValid.
  int32_t ValidityPseudoClassState() const override;
  // Resets the ancestor-disabled state of every form control below `subtree_root` (in tree
  // order) and answers the focused element of the field set's scope when it is among them and
  // is disabled now; null otherwise.
  Element* NotifyDisabledStateChanged(Node* subtree_root);
  void DisabledAttributeChanged() override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // Focusable only while enabled (its own attribute and the field sets above).
  bool SupportsFocus() const override;
  // "fieldset".
  const RefString& FormControlType() const;
  // The controls below it (the controls collection of kind 17 rooted at the field set).
  ElementCollection* Elements();
  Element* CreateBareClone() override;

 private:
  void BlurIfFocusedAndDisabled(Element* element);
  // Whether the field set is counted among those with the disabled attribute.
  bool counted_as_disabled_ = false;
};

class LegendElement final : public HtmlElement {
 public:
  // HTMLLegendElement (field_set_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static LegendElement* Create(Document& document);
  explicit LegendElement(Document* document);

  // Takes the focus when it can; otherwise the first form control of its field set takes it
  // with a focus type of 0 (nothing without a field set or a control).
  void Focus(const FocusRequest& request) override;
  // The access key goes to the first form control of its field set.
  void AccessKeyAction(bool send_mouse_events) override;
  Element* CreateBareClone() override;
};

class DataListElement final : public HtmlElement {
 public:
  // HTMLDataListElement (field_set_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static DataListElement* Create(Document& document);
  explicit DataListElement(Document* document);
  ~DataListElement() override;

  // The options collection (kind 15), the same object each time.
  ElementCollection* Options();
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // Tells the observers of the element's id (the inputs whose list names it), if any.
  void OptionsChanged();
  Element* CreateBareClone() override;
};

// Whether any field set carries the disabled attribute now: without one no control is disabled
// by a field set above it, and no walk up the tree need tell.
bool AnyFieldSetCarriesDisabled();
// Whether an HTML data-list element may exist: false only while the data list's class is
// installed (every element of that tag is one) and none is alive, when no control can be inside a
// data list.
bool AnyDataListMayExist();

// The first child of `element` that is an HTML legend, or null.
Element* FirstLegendChild(const Element& element);
// The first legend in `element`'s subtree, in tree order (the element itself excluded).
Element* FirstLegendInSubtree(const Element& element);
// The first (next) form control below `root` in tree order, staying inside `root`.
FormControlElement* FirstFormControlInSubtree(const Node& root);
FormControlElement* NextFormControlInSubtree(const Node& node, const Node& root);

// Registers the element factories of the field set, the legend and the data list.
void InstallFieldSetElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FIELD_SET_ELEMENT_H_
