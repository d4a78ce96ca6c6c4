/*
 * Implements the collection of a form's controls, with lookup by position and by name, and
 * registers the functions that create it and the related node lists. Elements come from the form's
 * own list of associated elements, and image buttons are skipped on each path. Stepping through
 * the items keeps a cursor, and named lookup builds id and name maps on first use. InvalidateCache
 * drops both, after which they are rebuilt on demand. RegisterFormCollectionCreators has to run
 * before a collection is requested, since creation goes through the registered functions.
 */
#include "engine/html/forms/form_controls_collection.h"

#include <unordered_set>

#include "engine/dom/names/dom_names.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/image_form_owner_hook.h"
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

// Only a form root gets the form-specific collection. Other roots go to the creator that was
// registered earlier, or to the generic collection if there was none.
LiveListBase* CreateControls(ParentNode* root, uint32_t type, const InternedString& name) {
  if (IsFormElement(root)) {
    return MakeGarbageCollected<FormControlsCollection>(static_cast<FormElement*>(root));
  }
  if (g_previous_controls_creator != nullptr) {
    return g_previous_controls_creator(root, type, name);
  }
  return MakeGarbageCollected<HtmlElementCollection>(root, type, name);
}

// Image buttons are listed but not enumerated.
bool IsEnumerated(const Element& element) {
  auto* input = dynamic_cast<const InputElement*>(&element);
  return input == nullptr || !input->type_keyword().string().EqualsCString("image");
}

// A missing attribute gives a null name. Interned names with equal text share one record, which is
// what lets the maps below use record pointers as keys.
InternedString AttributeText(const Element& element, const QualifiedName& attribute) {
  RefString value = element.GetStoredAttribute(&attribute);
  return value.IsNull() ? InternedString() : InternedString(value);
}

LiveListBase* CreateRadioNodeList(ParentNode* root, uint32_t type, const InternedString& name) {
  return RadioNodeList::Construct(root, type, name);
}

}  // namespace

// The form attribute can tie a control to a form it is not inside, so the collection is rooted at
// the tree scope and not at the form's subtree.
FormControlsCollection::FormControlsCollection(FormElement* form)
    : ElementCollection(form, kFormControlsCollection, kRadioNodeListInvalidation,
                        /*children_only=*/false, /*rooted_at_tree_scope=*/true) {}

bool FormControlsCollection::Matches(const Element& element) const {
  const FormNames& names = GetFormNames();
  if (auto* control = dynamic_cast<const FormControlElement*>(&element)) {
    if (auto* input = dynamic_cast<const InputElement*>(&element)) {
      if (input->type_keyword().string().EqualsCString("image")) return false;
    }
    // Ownership decides, not ancestry: a control nested in this form may belong to another one.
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

// The maps hold bare element pointers that the collector cannot find by itself. Each has to be
// reported here, or an element could be freed while the cache still names it.
void FormControlsCollection::Trace(GcTracer* tracer) const {
  tracer->TraceMember(cached_element_);
  if (named_items_ != nullptr) {
    for (auto* map : {&named_items_->ids, &named_items_->names}) {
      for (const auto& [key, elements] : *map) {
        for (Element* element : elements) tracer->TraceMember(element);
      }
    }
  }
  ElementCollection::Trace(tracer);
}

// The constructor accepts only a FormElement, so this cast of the root holds.
const std::vector<Element*>& FormControlsCollection::ListedElements() const {
  return static_cast<FormElement*>(root())->AssociatedElements();
}

// Answers the list's size when the element is absent or is an image button. ItemAfter then starts
// beyond the end and returns null.
uint32_t FormControlsCollection::IndexOf(const std::vector<Element*>& list,
                                         const Element* element) {
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == element && IsEnumerated(*list[i])) return i;
  }
  return static_cast<uint32_t>(list.size());
}

// Returns the next enumerated element, or the first one for null. When `previous` is the cached
// element and still sits at the cached index, the search for it is skipped. With a text field, an
// image button and a checkbox, the call after the text field caches the checkbox at index 2, and
// the next call starts at 3 and returns null.
Element* FormControlsCollection::ItemAfter(const Element* previous) const {
  const std::vector<Element*>& list = ListedElements();
  uint32_t start = 0;
  if (previous != nullptr) {
    start = (previous == cached_element_ && cached_index_ < list.size() &&
             list[cached_index_] == previous)
                ? cached_index_ + 1
                : IndexOf(list, previous) + 1;
  }
  for (uint32_t i = start; i < list.size(); ++i) {
    if (!IsEnumerated(*list[i])) continue;
    cached_element_ = list[i];
    cached_index_ = i;
    return list[i];
  }
  return nullptr;
}

// Walks backwards and leaves the cursor alone, so a forward iteration in progress is not
// disturbed.
Element* FormControlsCollection::LastItem() const {
  const std::vector<Element*>& list = ListedElements();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (IsEnumerated(**it)) return *it;
  }
  return nullptr;
}

// Both caches point at elements that may have left the form, so they must go together with the
// base class's cache.
void FormControlsCollection::InvalidateCache() {
  ElementCollection::InvalidateCache();
  named_items_.reset();
  cached_element_ = nullptr;
  cached_index_ = 0;
}

Element* FormControlsCollection::FirstNamedItem(const QualifiedName& attribute,
                                                const InternedString& name) const {
  for (Element* element : ListedElements()) {
    if (IsEnumerated(*element) && element->GetStoredAttribute(&attribute) == name.string())
      return element;
  }
  return nullptr;
}

// All ids are tried before any name, so a later element whose id matches wins over an earlier one
// that matches by name only. Images owned by the form are not considered here, unlike in
// CollectNamedItems.
Element* FormControlsCollection::NamedItem(const InternedString& name) {
  if (name.IsNull() || name.string().IsEmpty()) return nullptr;
  const DomNames& names = GetDomNames();
  if (Element* found = FirstNamedItem(*names.id_attr, name)) return found;
  return FirstNamedItem(*names.name_attr, name);
}

void FormControlsCollection::UpdateIdNameCache() {
  if (named_items_ != nullptr) return;
  auto cache = std::make_unique<NamedItems>();
  std::unordered_set<RefStringRecord*> used;
  const DomNames& names = GetDomNames();
  auto* form = static_cast<FormElement*>(root());
  for (Element* element : form->AssociatedElements()) {
    if (!IsEnumerated(*element)) continue;
    InternedString id = AttributeText(*element, *names.id_attr);
    InternedString name = AttributeText(*element, *names.name_attr);
    if (!id.string().IsEmpty()) {
      cache->ids[id.record()].push_back(element);
      used.insert(id.record());
    }
    // An element with equal id and name is filed under the id only. Filed twice, it would count as
    // two matches and NamedGetter would answer a list in place of the element.
    if (!name.string().IsEmpty() && name != id) {
      cache->names[name.record()].push_back(element);
      used.insert(name.record());
    }
  }
  // The images' ids and names count only where no listed element uses them.
  for (ImageElement* image : form->ImageElements()) {
    InternedString id = AttributeText(*image, *names.id_attr);
    InternedString name = AttributeText(*image, *names.name_attr);
    // `used` is not extended in this loop, so several images sharing an id or name are all kept.
    if (!id.string().IsEmpty() && used.count(id.record()) == 0)
      cache->ids[id.record()].push_back(image);
    if (!name.string().IsEmpty() && name != id && used.count(name.record()) == 0)
      cache->names[name.record()].push_back(image);
  }
  // Installed last: the walks above may have invalidated the caches.
  named_items_ = std::move(cache);
}

// Appends to `out` the id matches first, then the name matches, so the result is not in document
// order overall. If the first control has name "a" and the second has id "a", the second comes
// first.
void FormControlsCollection::CollectNamedItems(const InternedString& name,
                                               std::vector<Element*>* out) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  UpdateIdNameCache();
  for (auto* map : {&named_items_->ids, &named_items_->names}) {
    auto found = map->find(name.record());
    if (found != map->end()) out->insert(out->end(), found->second.begin(), found->second.end());
  }
}

WrappableObject* FormControlsCollection::NamedGetter(const InternedString& name) {
  std::vector<Element*> found;
  CollectNamedItems(name, &found);
  if (found.empty()) return nullptr;
  if (found.size() == 1) {
    // A single image is not exposed, though two images with the same name go on to the list below.
    if (dynamic_cast<ImageElement*>(found.front()) != nullptr) return nullptr;
    return found.front();
  }
  return RadioNodeListFor(name);
}

// The list is looked up on the form by type and name. The cast relies on CreateRadioNodeList being
// the creator registered for this type.
RadioNodeList* FormControlsCollection::RadioNodeListFor(const InternedString& name) {
  return static_cast<RadioNodeList*>(
      static_cast<Element*>(root())->EnsureNamedCollection(kRadioNodeListType, name));
}

void RegisterFormCollectionCreators() {
  CollectionCreator previous = SetCollectionCreator(kFormControlsCollection, &CreateControls);
  // On a second registration the previous creator is CreateControls itself. Storing it would make
  // CreateControls call itself without end for a root that is not a form.
  if (previous != &CreateControls) g_previous_controls_creator = previous;
  (void)SetCollectionCreator(kRadioNodeListType, &CreateRadioNodeList);
  (void)SetCollectionCreator(kRadioImageNodeListType, &CreateRadioNodeList);
  (void)SetCollectionCreator(kLabelsNodeListType, &CreateLabelsNodeList);
  (void)SetImageFormOwnerHook(&FormImageOwnerChanged);
}

}  // namespace engine
