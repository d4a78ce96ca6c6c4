// FormAssociation: the part of a form-associated element that keeps its form owner, its custom
// validation message and its validity object, and answers the validity conditions through the
// element class that embeds it. The owner is found by the `form` content attribute (an id in the
// element's tree scope, followed by an id observer while the element is connected) or as the
// nearest form ancestor; an owner the markup parser set survives re-insertion into the same tree.
//
//   class SomeControl : public HtmlElement, public FormAssociation { ... };
//   control->InsertedIntoTree(insertion_point);     // from the element's insertion steps
//   FormElement* owner = control->form_owner();
//
// FormIdTargetObserver: the observer of the id the `form` attribute names; it resets the owner
// of its part when the element carrying that id changes. ValidityState: the script-visible view
// of the validity conditions.
//
// The element class traces the part's members with its own (TraceFormOwnerRecord). Main thread
// only.

#ifndef ENGINE_HTML_FORMS_FORM_ASSOCIATION_H_
#define ENGINE_HTML_FORMS_FORM_ASSOCIATION_H_

#include <stdint.h>

#include "engine/dom/nodes/id_target_observer_registry.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class FormAssociation;
class FormElement;
class HtmlElement;
class ParentNode;

// Counted when the parser associates a control with a form that finished parsing its children.
inline constexpr uint16_t kFormAssociationByParserFeature = 248;

class FormIdTargetObserver final : public IdTargetObserver {
 public:
  // Registers with `registry` for `id`.
  static FormIdTargetObserver* Create(IdTargetObserverRegistry* registry, const InternedString& id,
                                      FormAssociation* part);
  FormIdTargetObserver(IdTargetObserverRegistry* registry, const InternedString& id,
                       FormAssociation* part);
  void Trace(runtime_base::GcTracer* tracer) const;
  void IdTargetChanged() override;
  void Unregister();

 private:
  IdTargetObserverRegistry* registry_;
  InternedString id_;
  FormAssociation* part_;
};

class ValidityState {
 public:
  explicit ValidityState(FormAssociation* part) : part_(part) {}
  static ValidityState* Allocate(FormAssociation* part);
  void Trace(runtime_base::GcTracer* tracer) const;

  bool badInput() const;
  bool customError() const;
  bool patternMismatch() const;
  bool rangeOverflow() const;
  bool rangeUnderflow() const;
  bool stepMismatch() const;
  bool tooLong() const;
  bool tooShort() const;
  bool typeMismatch() const;
  bool valueMissing() const;
  bool valid() const;

 private:
  FormAssociation* part_;
};

// The form owner the rules give `element`: the form its `form` attribute names in its tree scope
// (none for an empty attribute or an id of another element), or without the attribute, or while
// disconnected, its nearest form ancestor.
FormElement* LocateFormOwner(HtmlElement& element);

class FormAssociation {
 public:
  virtual ~FormAssociation() = default;

  // The element that holds the part.
  virtual HtmlElement& AssociatedElement() = 0;
  const HtmlElement& AssociatedElement() const {
    return const_cast<FormAssociation*>(this)->AssociatedElement();
  }

  // The nine validity conditions other than the custom error, answered by the element class.
  virtual bool HasBadInput() const { return false; }
  virtual bool PatternMismatch() const { return false; }
  virtual bool RangeOverflow() const { return false; }
  virtual bool RangeUnderflow() const { return false; }
  virtual bool StepMismatch() const { return false; }
  virtual bool TooLong() const { return false; }
  virtual bool TooShort() const { return false; }
  virtual bool TypeMismatch() const { return false; }
  virtual bool ValueMissing() const { return false; }
  // Whether the element takes part in constraint validation.
  virtual bool WillValidate() const { return true; }

  // Told before and after the owner changes; the default after-hook is FormOwnerChanged.
  virtual void WillChangeForm() {}
  virtual void DidChangeForm() { FormOwnerChanged(); }
  // A connected owner that the parser did not set: the page client of the element's document
  // hears on a later task that the document's forms changed.
  void FormOwnerChanged();

  FormElement* form_owner() const { return form_owner_; }
  bool set_by_parser() const { return set_by_parser_ != 0; }
  // Whether the owner is the element's nearest form ancestor because the rules gave it that way
  // when the owner was last reset (no `form` attribute, or disconnected), which every move of the
  // element or of an ancestor resets again: a search for the nearest form ancestor of a node below
  // may stop here and take this owner.
  bool owner_is_nearest_form_ancestor() const { return owner_is_nearest_form_ancestor_ != 0; }
  // Resets the owner by the rules (LocateFormOwner), unless the element has no `form` attribute
  // and its owner is still its nearest form ancestor.
  void RecomputeFormOwner();
  void SetForm(FormElement* form);
  // The parser's association with the form being built (nothing for a null or disconnected one).
  void AssociateByParser(FormElement* form);
  // The element's insertion steps below `insertion_point`.
  void InsertedIntoTree(ParentNode* insertion_point);
  // The element's removal steps: an owner in another tree than the element's is reset, even one
  // the parser set (the parser's choice is gone then, also when the element comes back).
  void RemovedFromTree(ParentNode* insertion_point);
  // Follows the `form` attribute's id while the element is connected; drops the observer
  // otherwise.
  void RefreshFormIdObserver();
  // The validity object, made on first request.
  ValidityState* Validity();
  FormIdTargetObserver* id_observer() const { return observer_; }

  const RefString& custom_validation_message() const { return custom_validation_message_; }
  void SetCustomValidity(const RefString& message) { custom_validation_message_ = message; }
  // Whether the element validates and has a custom message.
  bool HasCustomError() const;
  // No condition holds and there is no custom error.
  bool Valid() const;
  // The custom message while the element validates and it is not empty; else the null string.
  RefString ValidationMessage() const;

  void TraceFormOwnerRecord(runtime_base::GcTracer* tracer) const;

 protected:
  FormIdTargetObserver* observer_ = nullptr;
  FormElement* form_owner_ = nullptr;
  ValidityState* validity_ = nullptr;
  RefString custom_validation_message_;
  uint8_t set_by_parser_ = 0;
  uint8_t owner_is_nearest_form_ancestor_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_ASSOCIATION_H_
