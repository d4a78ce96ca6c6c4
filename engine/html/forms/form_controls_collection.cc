#include "engine/html/forms/form_controls_collection.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/labels_node_list.h"
#include "engine/html/forms/radio_node_list.h"

namespace engine {
namespace {

// The creator the collection cache had for the controls kind before ours (the generic one, or
// none).
CollectionCreator g_previous_controls_creator = nullptr;

LiveListBase* CreateControls(ParentNode* root, uint32_t type, const InternedString& name) {
  if (IsFormElement(root)) {
    return MakeGarbageCollected<FormControlsCollection>(static_cast<FormElement*>(root));
  }
  if (g_previous_controls_creator != nullptr) {
    return g_previous_controls_creator(root, type, name);
  }
  return MakeGarbageCollected<HtmlElementCollection>(root, type, name);
}

LiveListBase* CreateRadioNodeList(ParentNode* root, uint32_t type, const InternedString& name) {
  return RadioNodeList::Construct(root, type, name);
}

}  // namespace

FormControlsCollection::FormControlsCollection(FormElement* form)
    : ElementCollection(form, kFormControlsCollection, kRadioNodeListInvalidation,
                        /*children_only=*/false, /*rooted_at_tree_scope=*/true) {}

bool FormControlsCollection::Matches(const Element& element) const {
  const FormNames& names = GetFormNames();
  if (auto* control = dynamic_cast<const FormControlElement*>(&element)) {
    if (auto* input = dynamic_cast<const InputElement*>(&element)) {
      if (input->type_keyword().string().EqualsCString("image")) return false;
    }
    return control->form_owner() == root();
  }
  // Object elements are listed too: they are form-associated without being controls.
  if (element.HasHtmlTagName(names.object_tag->local_name())) {
    auto* associated = dynamic_cast<const FormAssociation*>(&element);
    return associated != nullptr ? associated->form_owner() == root()
                                 : FindFormAncestor(element) == root();
  }
  return false;
}

RadioNodeList* FormControlsCollection::RadioNodeListFor(const InternedString& name) {
  return static_cast<RadioNodeList*>(
      static_cast<ParentNode*>(root())->EnsureCachedCollection(kRadioNodeListType, name));
}

void RegisterFormCollectionCreators() {
  CollectionCreator previous = SetCollectionCreator(kFormControlsCollection, &CreateControls);
  if (previous != &CreateControls) g_previous_controls_creator = previous;
  (void)SetCollectionCreator(kRadioNodeListType, &CreateRadioNodeList);
  (void)SetCollectionCreator(kRadioImageNodeListType, &CreateRadioNodeList);
  (void)SetCollectionCreator(kLabelsNodeListType, &CreateLabelsNodeList);
}

}  // namespace engine
