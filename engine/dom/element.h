// Element: a ParentNode with a tag QualifiedName and an ElementAttributeStore, which it shares
// copy-on-write: elements the parser made with equal attribute lists share one store, clones share
// their source's, and the first write gives the writer a unique store of its own.
//
//   engine::Element* div = engine::Element::Create(tag, document);     // any namespace
//   div->SetAttribute(id_name, engine::InternedString("main"));
//   engine::RefString value = div->GetStoredAttribute(id_name);       // the null string: none
//   engine::Element* copy = div->CloneWithoutChildren();              // shares div's store
//
// HTML elements (kNodeIsHtmlElement) compare tags by local name; attribute names are
// lower-cased on HTML elements of HTML documents (AdjustAttributeNameCase). Every attribute
// change ends in the virtual OnAttributeChanged, whose base keeps the derived values: the style
// id, the class tokens and the name flag, and the tree version. Element classes of the HTML and
// vector-graphics layers derive from it; the document makes generic elements for names no class
// takes. Lives in the node arena of its thread; main thread only.

#ifndef ENGINE_DOM_ELEMENT_H_
#define ENGINE_DOM_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/element_attribute_store.h"
#include "engine/dom/node.h"
#include "engine/dom/qualified_name.h"

namespace engine {

class ElementExtraData;
class MutablePropertySet;
class NodeScope;

// Why an attribute changed.
enum AttributeChangeReason : int32_t {
  kAttributeSetDirectly = 0,
  kAttributeSetByParser = 1,
  kAttributeCopiedByCloning = 2,
};

// What OnAttributeChanged is told: the name, the old and new values (the null string for none)
// and the reason.
struct AttributeChange {
  QualifiedName* name;
  RefString old_value;
  RefString new_value;
  AttributeChangeReason reason;
};

class Element : public ParentNode {
 public:
  static constexpr const char* kNodeClassName = "Element";
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A generic element (flags 0xE100C) of `tag` in `document` (null: no scope).
  static Element* Create(QualifiedName* tag, Document* document);
  Element(QualifiedName* tag, Document* document, uint32_t flags);
  // Releases the tag name (the store is collected on its own).
  ~Element() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  QualifiedName* TagQName() const { return tag_.get(); }
  const InternedString& localName() const { return tag_->local_name(); }
  const InternedString& prefix() const { return tag_->prefix(); }
  const InternedString& namespaceURI() const { return tag_->namespace_uri(); }
  // Whether this is an HTML element of the tag's local name (compared by record).
  bool HasHtmlTagName(const InternedString& local_name) const {
    return IsHtmlElement() && localName() == local_name;
  }
  ElementExtraData* ElementExtra() const;

  // Node.
  // The qualified name text; upper-cased for an HTML element in an HTML document.
  RefString nodeName() const override;
  NodeType nodeType() const override { return kElementNode; }
  Node* Clone(bool deep) override;
  bool ChildTypeAllowed(NodeType type) const override;
  // An element entering or leaving a tree scope registers or unregisters its id with the scope,
  // and in the document's own tree its name and id as the document's named items.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

  // Attributes.
  ElementAttributeStore* attribute_store() const { return store_; }
  // The entries (none without a store), after bringing stale values up to date.
  AttributeSpan AttributeEntries();
  // Without synchronisation (names whose values are never stale: id, name, class).
  AttributeSpan StoredAttributeEntries() const;
  uint32_t AttributeCount() const { return StoredAttributeEntries().count; }
  // Entry i (at or past the count: a fatal trap).
  const AttributeEntry& AttributeAt(uint32_t i) const { return StoredAttributeEntries().At(i); }
  // The stored value for `name`, or the null string; no synchronisation.
  RefString GetStoredAttribute(const QualifiedName* name) const;
  // Sets an attribute, adding it when missing; a null value removes it.
  void SetAttribute(QualifiedName* name, const RefString& value);
  // Removes the attribute when present; true when it was.
  bool RemoveAttribute(const QualifiedName* name);
  ElementAttributeStore* EnsureUniqueAttributeStore();
  void SynchronizeAttributeStore();
  // The name lower-cased when this is an HTML element of an HTML document.
  RefString AdjustAttributeNameCase(const RefString& name) const;
  // The parser's attributes of a new element (no store, no parent): a shared store, then the
  // notifications in list order.
  void SetInitialAttributesFromParser(AttributeSpan attributes);
  // Takes `source`'s attributes (sharing its store where the rules allow), with every
  // registration and notification.
  void CopyAttributeStoreFrom(Element* source);
  // The same attributes in any order (values compared by text).
  static bool HasSameAttributes(Element* a, Element* b);
  // The DOM Standard's locate-a-namespace-prefix.
  RefString LocateNamespacePrefix(const InternedString& namespace_uri);

  // Cloning.
  Element* CloneWithoutChildren();
  Element* CloneTagOnly() { return CreateBareClone(); }

  // Attribute-change steps of the element classes.
  virtual Element* CreateBareClone();
  virtual void CopyNonAttributeState(Element* source) {}
  virtual void OnInitialAttributesSet() {}
  // The parser closed the element: its children are complete.
  virtual void FinishParsingChildren() {}
  // The base keeps the derived values; element classes call it first.
  virtual void OnAttributeChanged(const AttributeChange& change);
  // Whether the element's id and name are the document's named items.
  virtual bool IdIsNamedItem() const { return false; }
  virtual bool NameIsNamedItem() const { return false; }

  // Registration of the id and name values with the scope and document.
  void MoveIdRegistration(NodeScope* scope, const RefString& old_id, const RefString& new_id);
  void MoveNameRegistration(const RefString& old_name, const RefString& new_name);

  // Bit 0x2 of the element's entry in its document's state map.
  bool StateMapFlag2() const;
  void SetStateMapFlag2(bool on);

 protected:
  void set_attribute_store(ElementAttributeStore* store);

 private:
  void AfterAttributeAdded(QualifiedName* name, const RefString& value);
  void RemoveAttributeAt(uint32_t index);
  void OnClassTextChanged(const RefString& value);
  // The id and name values the element is registered under (null when none).
  RefString RegisteredId() const;
  RefString RegisteredName() const;

  QualifiedNameRef tag_;
  ElementAttributeStore* store_ = nullptr;
};

// A generic HTML element (flags 0xE101C) of the HTML namespace. The attributes every HTML element
// shares (direction, language, event handlers) and the presentation attributes are handled by the
// HTML layer through the hooks of dom_html_hooks.h; element classes handle their own attributes
// first and hand the rest to these members.
class HtmlElement : public Element {
 public:
  static constexpr const char* kNodeClassName = "HTMLElement";
  HtmlElement(QualifiedName* tag, Document* document);
  Element* CreateBareClone() override;
  bool IdIsNamedItem() const override { return true; }
  bool NameIsNamedItem() const override { return true; }
  // The shared attribute handler: the base's bookkeeping, then the HTML layer's.
  void OnAttributeChanged(const AttributeChange& change) override;
  // The base's children-changed steps, then the HTML layer's (auto direction).
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // Whether `name` maps to style, and that style added to `style` (the shared attributes here).
  virtual bool IsPresentationAttribute(const QualifiedName* name) const;
  virtual void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                               MutablePropertySet* style);
};

// A generic element of the vector-graphics namespace (the second element kind).
class SvgElement : public Element {
 public:
  static constexpr const char* kNodeClassName = "SVGElement";
  SvgElement(QualifiedName* tag, Document* document);
  Element* CreateBareClone() override;
};

}  // namespace engine

#endif  // ENGINE_DOM_ELEMENT_H_
