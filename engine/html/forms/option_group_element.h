// OptionGroupElement: the HTML optgroup element, a labelled group of options inside a select. Its
// built-in shadow tree shows its label (a division with the group's label text) followed by an
// insertion point for its options; it follows its disabled attribute as a pseudo-class and tells
// its owner select when it enters or leaves it. HorizontalRuleElement: the hr element, a list item
// (a separator) of a select, which tells the select when it comes or goes.
//
//   auto* group = engine::OptionGroupElement::Create(*document);
//   group->SetAttribute(names.label_attr, text("Hot"));   // the shadow label reads "Hot"
//   select->AppendChild(group, &errors);                   // the select's list items are stale
//
// Elements live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_FORMS_OPTION_GROUP_ELEMENT_H_
#define ENGINE_HTML_FORMS_OPTION_GROUP_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class SelectElement;

class OptionGroupElement final : public HtmlElement {
 public:
  // HTMLOptGroupElement (select_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A group with its built-in shadow tree.
  static OptionGroupElement* Create(Document& document);
  explicit OptionGroupElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // The nearest ancestor select, not crossing the tree-scope root.
  SelectElement* OwnerSelectElement() const;
  // The label attribute, stripped and simplified.
  RefString GroupLabelText() const;
  // The shadow label's text and its accessible label follow the label attribute.
  void UpdateGroupLabel();
  // The owner select's validation message, unless its form owner does not validate.
  RefString DefaultToolTip() const;
  void AccessKeyAction(bool send_mouse_events) override;
  Element* label_element() const { return label_; }

  bool MatchesEnabledPseudoClass() const { return !IsDisabledFormControl(); }
  // The disabled attribute.
  bool IsDisabledFormControl() const override;
  // Not focusable inside a select shown as a menu list.
  bool SupportsFocus() const override;
  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  Element* CreateBareClone() override;
  // The shadow label follows the copied label attribute.
  void CopyNonAttributeState(Element* source) override { UpdateGroupLabel(); }

 private:
  void BuildShadowTree(ShadowRoot* root);

  Element* label_ = nullptr;
};

class HorizontalRuleElement final : public HtmlElement {
 public:
  static HorizontalRuleElement* Create(Document& document);
  explicit HorizontalRuleElement(Document* document);

  // HTMLHRElement (select_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  Element* CreateBareClone() override;
  // align, width, color, noshade and size become the rule's margins, width, colours and height.
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // Editing may place a range boundary inside the rule only when it has a child.
  bool CanHoldRangeBoundary() const { return firstChild() != nullptr; }
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_OPTION_GROUP_ELEMENT_H_
