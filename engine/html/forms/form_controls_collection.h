// FormControlsCollection: a form's `elements`, the live list of its listed controls in tree order
// (the form-associated controls and object elements whose form owner it is; image buttons are
// not listed). A name shared by several controls gives the RadioNodeList of that name, cached on
// the form.
//
//   auto* controls = static_cast<FormControlsCollection*>(
//       form->EnsureCachedCollectionOfType(kFormControlsCollection));   // the same list each time
//   RadioNodeList* group = controls->RadioNodeListFor(InternedString("colour"));
//
// The list walks the form's tree scope, as controls with a form attribute may lie outside the
// form, and is invalidated like the other form lists. Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_
#define ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_

#include "engine/dom/collections/element_collection.h"

namespace engine {

class FormElement;
class RadioNodeList;

class FormControlsCollection final : public ElementCollection {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit FormControlsCollection(FormElement* form);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  bool Matches(const Element& element) const override;
  // The form's RadioNodeList of `name` (cached: the same list for the same name).
  RadioNodeList* RadioNodeListFor(const InternedString& name);
};

// Registers the creators of the form lists (the controls of a form, its radio node lists, and the
// labels of labelable elements) with the collection cache; the controls of any other owner (a
// fieldset) stay the generic collection's.
void RegisterFormCollectionCreators();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_
