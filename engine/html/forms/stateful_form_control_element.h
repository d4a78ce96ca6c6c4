// StatefulFormControlElement: the base of the form controls whose state is saved with the
// document and given back when the same document is built again (inputs, and the select and
// text-area elements). A control inserted into a connected tree outside shadow trees registers
// with the document's form controller, in insertion order; removal unregisters it. When it has
// finished parsing its children, a control without a form owner, or one naming its form by the
// form attribute, takes its saved state from the controller; the others are restored through
// their form when it finishes parsing.
//
//   class TextAreaElement : public StatefulFormControlElement { ... };
//   SavedControlState SaveFormControlState() const override;     // the strings to keep
//   void RestoreFormControlState(const SavedControlState&) override;
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_STATEFUL_FORM_CONTROL_ELEMENT_H_
#define ENGINE_HTML_FORMS_STATEFUL_FORM_CONTROL_ELEMENT_H_

#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_controller.h"

namespace engine {

class StatefulFormControlElement : public FormControlElement, public StatefulFormControl {
 public:
  StatefulFormControlElement(QualifiedName* tag, Document* document);

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void FinishParsingChildren() override;
  // Whether the control's children are complete (set at the end of parsing them).
  bool finished_parsing_children() const { return finished_parsing_children_; }

  // True without a form owner; otherwise unless the owner's autocomplete attribute is "off".
  virtual bool ShouldAutocomplete() const;
  bool IsOptional() const { return !IsRequired(); }

  // StatefulFormControl. The state is saved while the control is connected and autocompletes.
  bool SupportsStateRestore() const override { return true; }
  bool ShouldSaveAndRestoreFormControlState() const override;
  RefString Name() const override;
  StatefulForm* FormOwner() const override;
  bool HasFormAttribute() const override;
  // The empty state unless the class keeps one.
  SavedControlState SaveFormControlState() const override { return SavedControlState(); }
  void RestoreFormControlState(const SavedControlState&) override {}

 private:
  bool finished_parsing_children_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_STATEFUL_FORM_CONTROL_ELEMENT_H_
