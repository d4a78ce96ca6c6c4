// OptionElement: the HTML option element, one choice of a select (directly or through an option
// group) or of a data list. It keeps its own selectedness and a dirty flag, derives its value and
// label from its attributes or its text, shows its display label through its built-in shadow
// root, and tells its owner select of every change that matters to the select's list.
//
//   auto* option = engine::OptionElement::CreateForScript(*document, text("Tea"), text("t"),
//                                                         false, false, &errors);
//   select->AppendChild(option, &errors);       // the select hears OptionInserted
//   option->SetSelected(true);                  // and OptionSelectionStateChanged
//   option->Value();                            // "t"; without the attribute, the text
//
// The owner select is found each time, never stored. Elements live in the node arena of their
// thread; main thread only.

#ifndef ENGINE_HTML_FORMS_OPTION_ELEMENT_H_
#define ENGINE_HTML_FORMS_OPTION_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"

namespace engine {

class BindingErrorState;
class SelectElement;

// An option invalidates checked (its selectedness), default (its selected attribute), disabled
// and enabled, whose ids the form-control header holds.

// `text` with ASCII white space (tab, line feed, form feed, carriage return, space) removed at
// both ends and every run inside replaced by one space.
RefString StripAndSimplifyHtmlWhiteSpace(const RefString& text);

class OptionElement final : public HtmlElement {
 public:
  // HTMLOptionElement (select_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // An option of `document` with its built-in shadow root (the parser's and createElement's).
  static OptionElement* Create(Document& document);
  // The Option(text, value, defaultSelected, selected) constructor: a text child with `text`
  // (the empty text for null), the value attribute for a non-null `value`, the selected
  // attribute when `default_selected`, then the selectedness `selected`. Null when appending
  // the text failed (the error is in `errors`).
  static OptionElement* CreateForScript(Document& document, const RefString& text,
                                        const RefString& value, bool default_selected,
                                        bool selected, BindingErrorState* errors);
  explicit OptionElement(Document* document);

  // The parent when it is a select; else the grandparent when the parent is an option group and
  // the grandparent a select; else null.
  SelectElement* OwnerSelectElement() const;
  // The position among the owner select's options (0 without one or when not found).
  int32_t Index() const;
  // The position in the owner select's list items; -1 (all bits set as unsigned) without one.
  int32_t ListIndex() const;

  // The value attribute, else the collected text stripped and simplified.
  RefString Value() const;
  // The label attribute, else the collected text stripped and simplified.
  RefString Label() const;
  // The label attribute (not in a quirks-mode document); when that is empty, the collected text;
  // stripped and simplified.
  RefString DisplayLabel() const;
  // The display label, indented inside an option group.
  RefString DisplayLabelIndented() const;
  // The text of the option's descendant text nodes in tree order, leaving out script elements'
  // subtrees (not simplified).
  RefString CollectText() const;
  // The `text` property: the collected text stripped and simplified.
  RefString Text() const { return StripAndSimplifyHtmlWhiteSpace(CollectText()); }

  bool Selected() const { return selected_; }
  // A selected option matches :checked.
  bool MatchesCheckedPseudoClass() const override { return selected_; }
  // An option matches :default while its selected attribute is there.
  bool MatchesDefaultPseudoClass() const override;
  // Sets the selectedness and tells the owner select (nothing when unchanged).
  void SetSelected(bool selected);
  // Only the selectedness, with its pseudo-class and the select's selected-options list.
  void SetSelectedState(bool selected);
  bool DefaultSelected() const;
  bool dirty() const { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }

  bool HasOwnDisabledAttribute() const;
  // The disabled attribute, or a disabled option group parent.
  bool IsDisabled() const;
  bool IsEnabled() const { return !IsDisabled(); }
  bool IsDisabledFormControl() const override { return IsDisabled(); }

  // The owner select's validation message (null without a select, or when the select's form
  // owner does not validate).
  RefString OwnerValidationMessage() const;
  // Whether the owner select has the focus and its spatial navigation is on this option.
  bool IsSpatiallyFocused() const;
  // Not focusable while the owner select shows as a menu list.
  bool SupportsFocus() const override;
  // Whether the option is hidden by display none: its kept style (or its option group's style)
  // says so; never while it has a box.
  bool IsDisplayNone() const;
  // The built-in shadow root's text becomes the display label.
  void RefreshDisplayLabel();
  // The access key: the owner select's selection of this option.
  void AccessKeyAction(bool send_mouse_events) override;

  void OnAttributeChanged(const AttributeChange& change) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  Element* CreateBareClone() override;
  // A clone takes the selectedness and dirtiness (its attributes arrive without notices).
  void CopyNonAttributeState(Element* source) override;

 private:
  bool selected_ = false;
  bool dirty_ = false;
};

// The Option constructor's record (its prototype is HTMLOptionElement's).
extern const WrapperTypeRecord kOptionConstructorRecord;

// The option `node` is, or null.
OptionElement* ToOptionElement(Node* node);
const OptionElement* ToOptionElement(const Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_OPTION_ELEMENT_H_
