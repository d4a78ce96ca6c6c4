// FormControlsCollection: a form's `elements`, the live list of its listed controls in tree order
// (the form-associated controls and object elements whose form owner it is; image buttons are
// not listed). A name shared by several controls gives the RadioNodeList of that name, cached on
// the form.
//
//   auto* controls = static_cast<FormControlsCollection*>(
//       form->EnsureCachedCollectionOfType(kFormControlsCollection));   // the same list each time
//   RadioNodeList* group = controls->RadioNodeListFor(InternedString("colour"));
//
// The items are the form's listed elements (FormElement::AssociatedElements) in list order, minus
// those that are not enumerated (image buttons); a walk in order steps from the last item reached
// by its index in that list. Named access looks at ids first, then names; the ids and names of
// the form's images count too where no listed element uses them, though images are never items.
// The list is invalidated like the other form lists. Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_
#define ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/dom/collections/element_collection.h"

namespace engine {

class FormElement;
class RadioNodeList;

class FormControlsCollection final : public ElementCollection {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit FormControlsCollection(FormElement* form);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  void Trace(GcTracer* tracer) const override;

  bool Matches(const Element& element) const override;
  // The form's RadioNodeList of `name` (cached: the same list for the same name).
  RadioNodeList* RadioNodeListFor(const InternedString& name);

  // The enumerated listed element after `previous` (null: the first), else null.
  Element* ItemAfter(const Element* previous) const;
  // The index in `list` of the first enumerated entry that is `element`; the list's size if none.
  static uint32_t IndexOf(const std::vector<Element*>& list, const Element* element);

  // The first enumerated listed element whose id is `name`, else the first whose name is.
  Element* NamedItem(const InternedString& name);
  // The first enumerated listed element whose `attribute` is `name`, else null.
  Element* FirstNamedItem(const QualifiedName& attribute, const InternedString& name) const;
  // The listed elements (then the images) with the id `name`, then those with that name.
  void CollectNamedItems(const InternedString& name, std::vector<Element*>* out);
  // elements[name]: nothing (null), one element (never an image), or the radio node list of the
  // name for several.
  WrappableObject* NamedGetter(const InternedString& name);

  Element* FirstItem() const override { return ItemAfter(nullptr); }
  Element* NextItem(const Element& item) const override { return ItemAfter(&item); }
  Element* LastItem() const override;
  Element* PreviousItem(const Element& item) const override { return nullptr; }
  bool CanWalkBackward() const override { return false; }

 protected:
  void InvalidateCache() override;

 private:
  struct NamedItems {
    std::unordered_map<RefStringRecord*, std::vector<Element*>> ids;
    std::unordered_map<RefStringRecord*, std::vector<Element*>> names;
  };
  const std::vector<Element*>& ListedElements() const;
  void UpdateIdNameCache();

  // The element ItemAfter answered last and its index in the listed-element list.
  mutable Element* cached_element_ = nullptr;
  mutable uint32_t cached_index_ = 0;
  std::unique_ptr<NamedItems> named_items_;
};

// Registers the creators of the form lists (the controls of a form, its radio node lists, and the
// labels of labelable elements) with the collection cache; the controls of any other owner (a
// fieldset) stay the generic collection's.
void RegisterFormCollectionCreators();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_CONTROLS_COLLECTION_H_
