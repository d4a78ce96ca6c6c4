/*
 * Answers questions about an element's attributes by handing them to the element, which keeps both
 * the attribute list and the attribute nodes. Work by position first synchronizes the list,
 * because an index is valid only for the list it was found in. Both removals find an index, throw
 * a not-found error if it is negative, and otherwise let the element take the attribute out. The
 * element makes its map on first request and keeps it in its extra data, so later requests get the
 * same object.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/named_node_map.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_concatenation.h"

namespace engine {

void NamedNodeMap::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

uint32_t NamedNodeMap::Length() const {
  if (element_->attribute_store() == nullptr) return 0;
  element_->SynchronizeAttributeStore();
  return element_->AttributeCount();
}

Attr* NamedNodeMap::Item(uint32_t index) const {
  // Length() also brings the list up to date, so the index below refers to current entries. With
  // two attributes, index 2 already answers null.
  if (index >= Length()) return nullptr;
  return element_->GetOrCreateAttrNode(index);
}

Attr* NamedNodeMap::GetNamedItem(const RefString& name) const {
  return element_->GetAttributeNodeByName(name);
}

Attr* NamedNodeMap::GetNamedItemNs(const RefString& namespace_uri,
                                   const RefString& local_name) const {
  return element_->GetAttributeNodeNS(namespace_uri, local_name);
}

Attr* NamedNodeMap::SetNamedItem(Attr* attr, BindingErrorState* errors) const {
  return element_->SetAttributeNode(attr, errors);
}

Attr* NamedNodeMap::RemoveNamedItem(const RefString& name, BindingErrorState* errors) const {
  int32_t index = -1;
  if (element_->attribute_store() != nullptr) {
    element_->SynchronizeAttributeStore();
    // The lookup uses the case-adjusted name, while the error message below quotes the name as it
    // was passed.
    index = element_->FindAttributeIndexByName(element_->AdjustAttributeNameCase(name));
  }
  if (index < 0) {
    RefString message;
    MakeConcatenatedString(CStringPart{"No item with name '"} + name + "' was found.", &message);
    errors->ThrowDomException(kNotFoundErrorCode, message);
    return nullptr;
  }
  return element_->TakeAttributeAt(static_cast<uint32_t>(index));
}

Attr* NamedNodeMap::RemoveNamedItemNs(const RefString& namespace_uri, const RefString& local_name,
                                      BindingErrorState* errors) const {
  int32_t index = -1;
  if (element_->attribute_store() != nullptr) {
    // Adopt takes over the reference that Create returns. The name has no prefix, and an empty
    // namespace becomes the null one.
    QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
        InternedString(), InternedString(local_name),
        namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri)));
    element_->SynchronizeAttributeStore();
    index = element_->StoredAttributeEntries().Find(name.get());
  }
  if (index < 0) {
    RefString message;
    MakeConcatenatedString(
        CStringPart{"No item with name '"} + namespace_uri + "::" + local_name + "' was found.",
        &message);
    errors->ThrowDomException(kNotFoundErrorCode, message);
    return nullptr;
  }
  return element_->TakeAttributeAt(static_cast<uint32_t>(index));
}

NamedNodeMap* Element::Attributes() {
  // The cast holds because EnsureExtraData makes an ElementExtraData whenever the node is an
  // element.
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->attribute_map() == nullptr) {
    extra->set_attribute_map(MakeGarbageCollected<NamedNodeMap>(this));
  }
  return extra->attribute_map();
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord NamedNodeMap::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "NamedNodeMap", kWrapperClassIdOther << 1};

}  // namespace engine
