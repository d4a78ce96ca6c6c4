/*
 * Implements the attribute node, whose owner pointer decides where its value lives. With an owner,
 * reads and writes go to the element's attribute store under a lookup name; without one, value_ is
 * the value itself. Because value_ changes its meaning with the state, attaching and detaching
 * overwrite it together with the owner.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/attr.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

Attr* Attr::Create(Document* document, QualifiedName* name, const RefString& value) {
  return MakeNode<Attr>(document, nullptr, name, value);
}

// The null value means that no differing local name is in use, so lookups take `name` as it is.
Attr* Attr::CreateForElement(Element* owner, QualifiedName* name) {
  return MakeNode<Attr>(owner->document(), owner, name, RefString());
}

Attr::Attr(Document* document, Element* owner, QualifiedName* name, const RefString& value)
    : Node(ScopeOf(document), kLeafConstructionFlags), owner_(owner), name_(name), value_(value) {}

void Attr::Trace(GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  Node::Trace(tracer);
}

// Meaningful while attached. With value_ "foo" the result keeps the prefix and namespace of name_
// but has the local name "foo".
QualifiedNameRef Attr::QualifiedNameForLookup() const {
  if (value_.IsNull()) return name_;
  return QualifiedNameRef::Adopt(
      QualifiedName::Create(name_->prefix(), InternedString(value_), name_->namespace_uri()));
}

RefString Attr::Value() const {
  if (owner_ == nullptr) return value_;
  // Brings the store up to date before the read below.
  owner_->SynchronizeAttributeStore();
  return owner_->GetStoredAttribute(QualifiedNameForLookup().get());
}

void Attr::SetValueInternal(const RefString& value) {
  if (owner_ == nullptr) {
    value_ = value;
    return;
  }
  owner_->SetAttribute(QualifiedNameForLookup().get(), value);
}

// The caller supplies the value, since the owner's store can no longer be asked afterwards.
void Attr::DetachFromElement(const RefString& value) {
  owner_ = nullptr;
  value_ = value;
}

void Attr::AttachToElement(Element* owner, const RefString& attached_local_name) {
  owner_ = owner;
  // Tells the collector about the pointer just stored in this object.
  HeapWriteBarrier(this, owner);
  value_ = attached_local_name;
}

void Attr::SetNodeValue(const RefString& text) {
  RefString value = text;
  // A null passed on to an owner would remove the attribute instead of emptying it.
  if (value.IsNull()) MakeRefString(&value, "");
  SetValueInternal(InternedString(value).string());
}

Node* Attr::Clone(bool) { return Create(document(), name_.get(), Value()); }

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Attr::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Attr", kWrapperClassIdNode << 1};

}  // namespace engine
