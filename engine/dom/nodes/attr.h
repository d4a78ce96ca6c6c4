// Attr: the node that stands for one attribute: attached to its owner element (its value read
// from and written to the owner's attribute store) or detached (holding its own value).
//
//   engine::Attr* attr = engine::Attr::Create(document, name, value);   // detached
//   attr->Value();
//   engine::Attr* copy = static_cast<engine::Attr*>(attr->Clone(false));   // always detached
//
// While attached, the value word is null or a local name under which the owner keeps the
// attribute (it then replaces the name's own local name for lookups). The element moves an Attr
// between the two states when it hands out attribute nodes. Lives in the node arena; main thread
// only.

#ifndef ENGINE_DOM_NODES_ATTR_H_
#define ENGINE_DOM_NODES_ATTR_H_

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/node.h"

namespace engine {

class Element;

class Attr final : public Node {
 public:
  static constexpr const char* kNodeClassName = "Attr";
  static WrapperTypeRecord kWrapperTypeRecord;

  // A detached attribute node of `document` (null: no scope).
  static Attr* Create(Document* document, QualifiedName* name, const RefString& value);
  // The node of an existing attribute of `owner`.
  static Attr* CreateForElement(Element* owner, QualifiedName* name);
  Attr(Document* document, Element* owner, QualifiedName* name, const RefString& value);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  QualifiedName* name() const { return name_.get(); }
  Element* owner_element() const { return owner_; }
  // The owner's current value (the null string once it lost the attribute), else the own value.
  RefString Value() const;
  // The owner's attribute is set (a null value removes it); a detached node takes the value.
  void SetValueInternal(const RefString& value);
  // Moves the node to the detached state with `value`.
  void DetachFromElement(const RefString& value);
  // Attaches a detached node to `owner`, which keeps the attribute under `attached_local_name`
  // when that is not null (a name that differs from the node's own local name).
  void AttachToElement(Element* owner, const RefString& attached_local_name);
  // The name the owner keeps the attribute under (the node's own name while detached).
  QualifiedNameRef EffectiveName() const {
    return owner_ != nullptr ? QualifiedNameForLookup() : name_;
  }

  RefString nodeName() const override { return name_->ToString(); }
  RefString nodeValue() const override { return Value(); }
  // A null text stands for the empty string; the value is stored interned.
  void SetNodeValue(const RefString& text) override;
  NodeType nodeType() const override { return kAttributeNode; }
  bool IsAttributeNode() const override { return true; }
  Node* Clone(bool deep) override;

 private:
  // The name the owner keeps the attribute under.
  QualifiedNameRef QualifiedNameForLookup() const;

  Element* owner_;
  QualifiedNameRef name_;
  RefString value_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ATTR_H_
