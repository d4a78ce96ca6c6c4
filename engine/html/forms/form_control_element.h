// FormControlElement: the base of the HTML form controls (inputs, buttons, selects, text areas,
// outputs and field sets). It keeps the rules every control shares: the disabled state (its own
// attribute, or a disabled field set above it outside that field set's first legend), the
// read-only and required states, whether the control takes part in constraint validation
// (barred inside a data list, when disabled or read-only), the cached validity with its dirty
// bit, the pseudo-class invalidations of the control, its form owner and its field sets, the
// interactive validation (invalid events, the visible message, the console), autofocus and the
// focus appearance after a mouse focus. The form owner is kept by the embedded FormAssociation.
//
//   control->MarkValidityDirty();              // once per dirty period: :valid and :invalid
//   if (control->IsDisabledFormControl()) ...  // own attribute or a disabled field set
//   std::vector<FormControlElement*> unhandled;
//   control->CheckValidity(&unhandled, kDispatchInvalidEvent);
//
// Subclasses give their value tests through FormAssociation's conditions and may refine
// RecalcWillValidate, SupportsAutofocus, CanBeSuccessfulSubmitButton and the attribute hooks.
// Main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_
#define ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_association.h"

namespace engine {

// Pseudo-state ids the form code schedules invalidations for (the selector pseudo types).
inline constexpr int32_t kAutofillPseudoState = 18;
inline constexpr int32_t kCheckedPseudoState = 24;
inline constexpr int32_t kEnabledPseudoState = 25;
inline constexpr int32_t kDefaultPseudoState = 27;
inline constexpr int32_t kDisabledPseudoState = 28;
inline constexpr int32_t kOptionalPseudoState = 29;
inline constexpr int32_t kRequiredPseudoState = 31;
inline constexpr int32_t kReadOnlyPseudoState = 32;
inline constexpr int32_t kReadWritePseudoState = 33;
inline constexpr int32_t kValidPseudoState = 34;
inline constexpr int32_t kInvalidPseudoState = 35;

// Features the form-control base counts.
inline constexpr uint16_t kAutofocusAttributeFeature = 21;
inline constexpr uint16_t kFormAttributeFeature = 24;
inline constexpr uint16_t kRequiredAttributeFeature = 49;

// How CheckValidity treats an invalid control.
enum CheckValidityEventBehavior : int32_t {
  kCheckValidityDispatchNoEvent = 0,
  kCheckValidityDispatchInvalidEvent = 1,
};

class FormControlElement : public HtmlElement, public FormAssociation {
 public:
  // Bits of the flags byte.
  static constexpr uint8_t kAutofilledFlag = 0x01;
  static constexpr uint8_t kHasValidationMessageFlag = 0x02;
  static constexpr uint8_t kWillValidateComputedFlag = 0x04;
  static constexpr uint8_t kWillValidateFlag = 0x08;
  static constexpr uint8_t kIsValidFlag = 0x10;
  static constexpr uint8_t kValidityDirtyFlag = 0x20;
  static constexpr uint8_t kFocusedByMouseFlag = 0x40;

  // States of the ancestor searches (0: not computed yet).
  static constexpr int32_t kAncestorStateUnknown = 0;
  static constexpr int32_t kNotDisabledByAncestor = 1;
  static constexpr int32_t kDisabledByAncestor = 2;
  static constexpr int32_t kInsideDataList = 1;
  static constexpr int32_t kNotInsideDataList = 2;

  FormControlElement(QualifiedName* tag, Document* document);
  void Trace(GcTracer* tracer) const override;

  HtmlElement& AssociatedElement() override { return *this; }

  uint8_t flags() const { return flags_; }

  // Attributes. The form action: the formaction attribute resolved against the document, or
  // the document's URL when it is empty or missing. The value attribute as stored.
  RefString FormAction() const;
  RefString ValueAttribute() const;

  // States.
  // The disabled attribute, or a disabled field set above outside its first legend.
  bool IsDisabledFormControl() const override;
  bool IsEnabledFormControl() const { return !IsDisabledFormControl(); }
  bool MatchesEnabledPseudoClass() const override { return IsEnabledFormControl(); }
  // A control that can be its form's default button matches :default while it is.
  bool MatchesDefaultPseudoClass() const override;
  // :valid or :invalid by the cached validity, neither while the control does not validate.
  int32_t ValidityPseudoClassState() const override;
  bool IsReadOnly() const;
  bool IsDisabledOrReadOnly() const { return IsDisabledFormControl() || IsReadOnly(); }
  bool IsRequired() const;
  virtual bool CanBeSuccessfulSubmitButton() const { return false; }
  bool IsSuccessfulSubmitButton() const {
    return CanBeSuccessfulSubmitButton() && !IsDisabledFormControl();
  }
  // The control's part of its form's reset (a subclass puts its value back to the default).
  virtual void ResetImpl() {}
  // Whether the control is a form owner's candidate default button (a submit button).
  virtual bool CanBeDefaultButton() const { return false; }
  virtual bool SupportsAutofocus() const { return false; }
  // The autofocus attribute on a control that supports autofocus.
  bool IsAutofocusable() const;
  void SetAutofilled(bool autofilled);
  bool autofilled() const { return (flags_ & kAutofilledFlag) != 0; }
  // Recomputes the ancestor-disabled state now.
  void UpdateAncestorDisabledState() const;
  int32_t ancestor_disabled_state() const { return ancestor_disabled_state_; }
  // A field set above changed its disabled state: the state is computed afresh when next asked.
  virtual void AncestorDisabledStateWasChanged();
  virtual void DisabledAttributeChanged();
  virtual void RequiredAttributeChanged();

  // Validity.
  // Whether the control would take part in constraint validation now (subclasses add their
  // own bars): not inside a data list, not disabled, not read-only.
  virtual bool RecalcWillValidate() const;
  // The cached answer of RecalcWillValidate, computed first when stale.
  bool WillValidate() const override;
  // Recomputes whether the control validates; a change marks the validity dirty.
  void SetNeedsWillValidateCheck() const;
  // Whether no data list holds the control (computed once, then cached until it moves).
  bool IsOutsideDataList() const;
  // The cached validity, recomputed while the dirty bit is set.
  bool IsValidElement() const;
  // Sets the validity-dirty bit and, once per dirty period, schedules the validity pseudo-class
  // invalidations of the control, its form owner and its field sets (skipped while the document
  // recalculates style). A visible message is updated either way.
  void MarkValidityDirty() const;
  bool validity_dirty() const { return (flags_ & kValidityDirtyFlag) != 0; }
  // The bit, cleared: the validity was computed afresh.
  bool TakeValidityDirty();
  void SetCustomValidationMessage(const RefString& message);
  // True for a valid control or one that does not validate. Otherwise, with
  // kCheckValidityDispatchInvalidEvent, a cancelable `invalid` event is dispatched and, when it
  // was not cancelled and the control is still connected in the same document, the control is
  // appended to `unhandled` (may be null). False for an invalid control.
  bool CheckValidity(std::vector<FormControlElement*>* unhandled,
                     CheckValidityEventBehavior behavior);
  // CheckValidity with events; an invalid control that can take the focus shows its message,
  // one that cannot is reported on the console by name.
  bool ReportValidity();
  // Reports an invalid control whose `invalid` event went unhandled: one that can take the focus
  // shows its message (true); one that cannot is named on the console (false).
  bool ReportInvalidity();
  void ShowValidationMessage();
  void UpdateVisibleValidationMessage() const;
  bool IsValidationMessageVisible() const;
  void HideVisibleValidationMessage() const;
  // The text of the first failing condition (the custom message first); empty when valid.
  virtual RefString ValidationMessageText() const { return ValidationMessage(); }
  // A second line for the bubble (the control's title, for a pattern mismatch); empty for none.
  virtual RefString ValidationSubMessage() const { return RefString(); }

  // Form owner and field sets.
  void WillChangeForm() override;
  void DidChangeForm() override;
  void FormOwnerSetNeedsValidityCheck() const;
  // Invalidates :valid and :invalid of `node` when it is a field set and of each field set
  // above it, up to the tree-scope root.
  static void FieldSetAncestorsSetNeedsValidityCheck(Node* node);
  // The parser's form element pointer becomes the owner unless the form attribute names one.
  void AssociateWithFormWhileParsing(HtmlElement* form) override;

  // Tree and focus.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void DidMoveToNewDocument(Document* old_document) override;
  void FinishLayoutAttachment(const LayoutAttachContext& context) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  // The tab index as written, whether or not the control can take the focus now (a disabled
  // control keeps its tabIndex).
  int32_t TabIndex() const override { return ParseFlaggedIntegerAttribute(); }
  // Focus and blur remember whether the mouse gave the focus (the focus appearance follows).
  void DispatchFocusEvent(Element* related, int32_t focus_type,
                          InputDeviceCapabilities* capabilities = nullptr) override;
  void DispatchBlurEvent(Element* related, int32_t focus_type,
                         InputDeviceCapabilities* capabilities = nullptr) override;
  // Whether the control shows its focus ring on a focus by the mouse.
  virtual bool ShouldShowFocusRingOnMouseFocus() const { return false; }
  // False after a mouse focus of a control that shows no focus ring for it.
  bool ShouldHaveFocusAppearance() const;
  // The first keydown after a mouse focus brings the focus appearance back.
  void WillCallDefaultEventHandler(Event* event) override;
  // A native-appearance box repaints for a state change.
  void InvalidateAppearance() const;

 private:
  void SetControlFlag(uint8_t flag, bool on) const {
    flags_ = on ? static_cast<uint8_t>(flags_ | flag) : static_cast<uint8_t>(flags_ & ~flag);
  }

  mutable int32_t ancestor_disabled_state_ = kAncestorStateUnknown;
  mutable int32_t data_list_ancestor_state_ = kAncestorStateUnknown;
  // What the last UpdateAncestorDisabledState found above the control: the highest field set
  // that is disabled and the highest legend (null: none). Read only while the ancestor state is
  // known, when both are still ancestors.
  mutable const Element* highest_disabled_field_set_above_ = nullptr;
  mutable const Element* highest_legend_above_ = nullptr;
  // Whether those two came from a walk up to the root (not from the shortcut taken while no field
  // set carries the disabled attribute).
  mutable bool ancestors_walked_for_disabled_state_ = false;
  mutable uint8_t flags_ = kWillValidateFlag | kIsValidFlag;
};

// Whether `node` is a form control (FormControlElement).
bool IsFormControlElement(const Node* node);
// The nearest field set, data list, or form control above `node` (its parents up to the
// tree-scope root); null when there is none.
HtmlElement* NearestFieldSetAncestor(const Node* node);
HtmlElement* NearestDataListAncestor(const Node* node);
FormControlElement* NearestFormControlAncestor(const Node* node);

// Schedules the pseudo-class invalidation `pseudo_id` of `element` unless its document is in
// style recalculation (lifecycle state 3).
void SchedulePseudoStateInvalidation(Element& element, int32_t pseudo_id);

// The element's name attribute, or the empty string when it has none.
RefString FormControlName(Element& element);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_
