// FormControlElement: the base of the listed, submittable form controls as the form code sees
// it: the form association part, the validity-dirty and autofilled bits with their pseudo-class
// invalidations, and the disabled and read-only tests.
//
//   control->MarkValidityDirty();              // once; :valid and :invalid are rescheduled
//   if (control->IsDisabledFormControl()) ...
//
// Note: this is the contract of the form-control base class that its own work later completes
// (fieldset ancestry for the disabled state, the validity recomputation, focus handling); the
// real class takes this header over. Main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_
#define ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_association.h"

namespace engine {

// Pseudo-state ids the form code schedules invalidations for.
inline constexpr int32_t kAutofillPseudoState = 18;
inline constexpr int32_t kValidPseudoState = 72;
inline constexpr int32_t kInvalidPseudoState = 73;

class FormControlElement : public HtmlElement, public FormAssociation {
 public:
  FormControlElement(QualifiedName* tag, Document* document);
  void Trace(GcTracer* tracer) const override;

  HtmlElement& AssociatedElement() override { return *this; }

  // Sets the validity-dirty bit once and schedules the validity pseudo-class invalidations
  // (skipped while the document recalculates style).
  void MarkValidityDirty();
  bool validity_dirty() const { return validity_dirty_; }
  // The bit, cleared: the validity was computed afresh.
  bool TakeValidityDirty() { return std::exchange(validity_dirty_, false); }

  void SetAutofilled(bool autofilled);
  bool autofilled() const { return autofilled_; }

  // The disabled attribute.
  bool IsDisabledFormControl() const override;
  bool IsReadOnly() const;
  bool WillValidate() const override;

  // The form owner follows insertion, removal and the `form` attribute.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  // The parser's form element pointer becomes the owner unless the form attribute names one.
  void AssociateWithFormWhileParsing(HtmlElement* form) override;

 private:
  bool validity_dirty_ = false;
  bool autofilled_ = false;
};

// Schedules the pseudo-class invalidation `pseudo_id` of `element` unless its document is in
// style recalculation (lifecycle state 3).
void SchedulePseudoStateInvalidation(Element& element, int32_t pseudo_id);

// The element's name attribute, or the empty string when it has none.
RefString FormControlName(Element& element);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_CONTROL_ELEMENT_H_
