// The attribute nodes of an element: made when script asks for one, kept in the element's extra
// data while attached, and detached with the attribute's last value when it goes.

#include <algorithm>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Counted when a node with upper-case letters in its name is set on an element that is not an
// HTML element, from an HTML document (its name is then kept as given).
constexpr uint16_t kMixedCaseAttrOnNonHtmlElementFeature = 845;

}  // namespace

// Compares effective names rather than name(), since attaching can give a node a local name that
// differs from its own. Null means no node was made for the attribute, even if the attribute
// itself exists.
Attr* Element::FindAttrNode(const QualifiedName* name) const {
  const ElementExtraData* extra = ElementExtra();
  if (extra == nullptr) return nullptr;
  for (Attr* attr : extra->attr_nodes()) {
    if (QualifiedName::SameAttributeName(attr->EffectiveName().get(), name)) return attr;
  }
  return nullptr;
}

// `index` must come from a synchronized store that has not changed since. Looking for an existing
// node first makes repeated calls return the same object while it stays attached.
Attr* Element::GetOrCreateAttrNode(uint32_t index) {
  QualifiedName* name = AttributeAt(index).name.get();
  if (Attr* existing = FindAttrNode(name)) return existing;
  Attr* attr = Attr::CreateForElement(this, name);
  if (attr->scope() != scope()) MoveNodeToNodeScope(scope(), attr);
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  extra->EnsureAttributeNodeList().push_back(attr);
  // The list is a plain vector of raw pointers, so the collector has to be told of the new pointer
  // from the extra data to the node.
  HeapWriteBarrier(extra, attr);
  return attr;
}

Attr* Element::GetAttributeNodeByName(const RefString& name) {
  if (attribute_store() == nullptr) return nullptr;
  SynchronizeAttributeStore();
  int32_t index = FindAttributeIndexByName(AdjustAttributeNameCase(name));
  return index < 0 ? nullptr : GetOrCreateAttrNode(static_cast<uint32_t>(index));
}

Attr* Element::GetAttributeNodeNS(const RefString& namespace_uri, const RefString& local_name) {
  if (attribute_store() == nullptr) return nullptr;
  // The key has no prefix, and an empty namespace becomes the null one, so both spellings find the
  // same attribute.
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(local_name),
      namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri)));
  SynchronizeAttributeStore();
  int32_t index = StoredAttributeEntries().Find(name.get());
  return index < 0 ? nullptr : GetOrCreateAttrNode(static_cast<uint32_t>(index));
}

// Returns the node that stood for the attribute before, or a detached one made with its old value.
// Null means either that there was no such attribute or that an error was thrown, so `errors`
// tells the two apart. Setting a node already in place returns that node and changes nothing.
Attr* Element::SetAttributeNode(Attr* attr, BindingErrorState* errors) {
  QualifiedNameRef name = attr->EffectiveName();
  Attr* old_attr = FindAttrNode(name.get());
  if (old_attr == attr) return attr;
  if (attr->owner_element() != nullptr) {
    errors->ThrowDomException(kInUseAttributeErrorCode,
                              "The Attr already belongs to another element; clone it to use it "
                              "here.");
    return nullptr;
  }
  Document* attr_document = attr->document();
  if (!IsHtmlElement() && attr_document != nullptr && attr_document->IsHtmlDocument() &&
      ContainsAsciiUpperCase(attr->name()->ToString())) {
    attr_document->CountFeatureUse(kMixedCaseAttrOnNonHtmlElementFeature);
  }

  SynchronizeAttributeStore();
  EnsureUniqueAttributeStore();
  RefString attached_local_name;
  int32_t index = StoredAttributeEntries().Find(name.get());
  if (index >= 0) {
    const AttributeEntry& entry = AttributeAt(static_cast<uint32_t>(index));
    // Taken before SetAttribute below overwrites the entry, so the displaced node keeps the old
    // value: when id="a" is replaced by a node holding "b", the returned node reads "a".
    RefString entry_value = entry.value;
    // Compares name objects, not text. The local name stays null when the entry and the node share
    // one name; otherwise the node is attached under the entry's spelling.
    if (entry.name.get() != attr->name()) attached_local_name = entry.name->local_name().string();
    if (old_attr != nullptr) {
      ReleaseAttrNodeWithValue(old_attr, entry_value);
    } else {
      old_attr = Attr::Create(document(), attr->name(), entry_value);
    }
  }

  RefString value = attr->Value();
  if (value.IsNull()) value = InternedString("").string();
  SetAttribute(name.get(), value);

  attr->AttachToElement(this, attached_local_name);
  if (attr->scope() != scope()) MoveNodeToNodeScope(scope(), attr);
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  // The old node has left the list by now, so FindAttrNode still meets one node per name.
  extra->EnsureAttributeNodeList().push_back(attr);
  HeapWriteBarrier(extra, attr);
  return old_attr;
}

// Either failure throws a not-found error and returns null. On success the caller gets `attr`
// itself back, detached and holding the attribute's last value.
Attr* Element::RemoveAttributeNode(Attr* attr, BindingErrorState* errors) {
  if (attr->owner_element() != this) {
    errors->ThrowDomException(kNotFoundErrorCode, "The Attr belongs to another element.");
    return nullptr;
  }
  SynchronizeAttributeStore();
  QualifiedNameRef name = attr->EffectiveName();
  int32_t index = StoredAttributeEntries().Find(name.get());
  if (index < 0) {
    errors->ThrowDomException(kNotFoundErrorCode, "The Attr is not an attribute of this element.");
    return nullptr;
  }
  ReleaseAttrNodeAt(attr, static_cast<uint32_t>(index));
  return attr;
}

// Only the node is released here; the attribute stays in the store, and the callers remove or
// overwrite it. The node must be in the element's list, or the checks fail.
void Element::ReleaseAttrNodeWithValue(Attr* attr, const RefString& value) {
  attr->DetachFromElement(value);
  ElementExtraData* extra = ElementExtra();
  KILN_CHECK(extra != nullptr, "a released attribute node is not in its element's list");
  std::vector<Attr*>& nodes = extra->attr_nodes();
  auto found = std::find(nodes.begin(), nodes.end(), attr);
  KILN_CHECK(found != nodes.end(), "a released attribute node is not in its element's list");
  nodes.erase(found);
  if (nodes.empty()) nodes.shrink_to_fit();
}

void Element::ReleaseAttributeNodes() {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->attr_nodes().empty()) return;
  // The last values come from the entries, so this must run while the store still holds them.
  for (const AttributeEntry& entry : StoredAttributeEntries()) {
    if (Attr* attr = FindAttrNode(entry.name.get())) attr->DetachFromElement(entry.value);
  }
  // Nodes whose attribute is gone already were detached with it.
  extra->attr_nodes().clear();
  extra->attr_nodes().shrink_to_fit();
}

// Returns a detached node in either case: the attached one if script had asked for it, else a new
// one with the same name and value.
Attr* Element::TakeAttributeAt(uint32_t index) {
  const AttributeEntry& entry = AttributeAt(index);
  RefString value = entry.value;
  Attr* attr = FindAttrNode(entry.name.get());
  if (attr != nullptr) {
    ReleaseAttrNodeWithValue(attr, value);
  } else {
    attr = Attr::Create(document(), entry.name.get(), value);
  }
  RemoveAttributeAt(index);
  return attr;
}

void Element::ReleaseAttrNodeAt(Attr* attr, uint32_t index) {
  // Reads the value by index, so it must come before the removal; afterwards the index would name
  // another entry or none.
  ReleaseAttrNodeWithValue(attr, AttributeAt(index).value);
  RemoveAttributeAt(index);
}

// Element flags sit ten bits up in the flag word of the extra data: mask 0x1 tests 0x400, and 0x4
// tests 0x1000. A mask bit above 21 would be shifted out of the 32 bits.
bool Element::TestElementFlags(uint32_t mask) const {
  const NodeExtraData* extra = ExtraData();
  return extra != nullptr && (extra->flags() & (mask << 10)) != 0;
}

void Element::ChangeElementFlags(uint32_t mask, bool on) {
  NodeExtraData* extra = ExtraData();
  if (extra == nullptr) {
    // Without extra data each flag already reads as off, so clearing one allocates nothing.
    if (!on) return;
    extra = EnsureExtraData();
  }
  if (on) {
    extra->SetFlag(mask << 10);
  } else {
    extra->ClearFlag(mask << 10);
  }
}

}  // namespace engine
