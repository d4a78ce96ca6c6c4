#include "engine/html/forms/radio_node_list.h"

#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/elements/image_element.h"

namespace engine {
namespace {

bool IsRadioButton(const Node* node) {
  auto* input = dynamic_cast<const InputElement*>(node);
  return input != nullptr && input->type_keyword().string().EqualsCString("radio");
}

// The form owner of a listed element: its association's, an image's own (which the parser may
// have set to a form that is not its ancestor), or for an object element, whose class keeps none
// yet, its nearest form ancestor.
// FIXME: the object element answers its own form owner once its class exists.
const Element* OwnerFormOf(const Element& element) {
  if (auto* control = dynamic_cast<const FormControlElement*>(&element)) {
    return control->form_owner();
  }
  if (auto* image = dynamic_cast<const ImageElement*>(&element)) return image->form_owner();
  return FindFormAncestor(element);
}

}  // namespace

RadioNodeList::RadioNodeList(ParentNode* owner, uint32_t type, const InternedString& name)
    : ElementCollection(owner, type, kRadioNodeListInvalidation, /*children_only=*/false,
                        /*rooted_at_tree_scope=*/IsFormElement(owner)),
      name_(name) {}

RadioNodeList* RadioNodeList::Construct(ParentNode* owner, uint32_t type,
                                        const InternedString& name) {
  return MakeGarbageCollected<RadioNodeList>(owner, type, name);
}

void RadioNodeList::Trace(GcTracer* tracer) const { ElementCollection::Trace(tracer); }

bool RadioNodeList::MatchesByIdOrName(const Element& element) const {
  const FormNames& names = GetFormNames();
  RefString id = element.GetStoredAttribute(names.id_attr);
  if (!id.IsNull() && id == name_.string()) return true;
  RefString name = element.GetStoredAttribute(names.name_attr);
  return !name.IsNull() && name == name_.string();
}

bool RadioNodeList::ElementMatches(const Element& element) const {
  const FormNames& names = GetFormNames();
  if (IsImageOnly()) {
    if (!element.HasHtmlTagName(names.img_tag->local_name())) return false;
    if (OwnerFormOf(element) != root()) return false;
    return MatchesByIdOrName(element);
  }
  bool is_object = element.HasHtmlTagName(names.object_tag->local_name());
  if (!is_object && dynamic_cast<const FormControlElement*>(&element) == nullptr) return false;
  if (auto* input = dynamic_cast<const InputElement*>(&element)) {
    if (input->type_keyword().string().EqualsCString("image")) return false;
  }
  if (IsFormElement(root()) && OwnerFormOf(element) != root()) return false;
  return MatchesByIdOrName(element);
}

RefString RadioNodeList::Value() {
  if (IsImageOnly()) return RefString();
  uint32_t count = Length();
  for (uint32_t i = 0; i < count; ++i) {
    Node* item = Item(i);
    if (!IsRadioButton(item)) continue;
    auto* input = static_cast<InputElement*>(item);
    RefString value = input->Value();
    if (value.IsEmpty()) continue;
    if (input->checked()) return value;
  }
  return RefString();
}

void RadioNodeList::SetValue(const RefString& value) {
  if (IsImageOnly()) return;
  uint32_t count = Length();
  for (uint32_t i = 0; i < count; ++i) {
    Node* item = Item(i);
    if (!IsRadioButton(item)) continue;
    auto* input = static_cast<InputElement*>(item);
    RefString own = input->Value();
    if (own.IsEmpty() || !(own == value)) continue;
    input->SetChecked(true);
    return;
  }
}

}  // namespace engine
