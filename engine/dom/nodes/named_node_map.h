// NamedNodeMap: the live view of an element's attributes as attribute nodes (element.attributes).
// It keeps nothing of its own: every call reads the element's current attribute list, after the
// element has brought its lazily kept attributes (the serialised style) up to date.
//
//   engine::NamedNodeMap* map = element->Attributes();
//   engine::Attr* first = map->Item(0);                  // the same node on every call
//   engine::Attr* gone = map->RemoveNamedItem(name, &errors);   // NotFoundError when absent
//
// Nodes are handed out and detached by the element, so a removed node keeps the last value as its
// own. Collected; main thread only.

#ifndef ENGINE_DOM_NODES_NAMED_NODE_MAP_H_
#define ENGINE_DOM_NODES_NAMED_NODE_MAP_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Attr;
class BindingErrorState;
class Element;

class NamedNodeMap final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit NamedNodeMap(Element* element) : element_(element) {}
  void Trace(GcTracer* tracer) const override;

  Element* element() const { return element_; }
  uint32_t Length() const;
  // The node of attribute `index`, or null past the end.
  Attr* Item(uint32_t index) const;
  // The lookups of getAttributeNode and getAttributeNodeNS.
  Attr* GetNamedItem(const RefString& name) const;
  Attr* GetNamedItemNs(const RefString& namespace_uri, const RefString& local_name) const;
  // setAttributeNode's steps: the replaced node, or null.
  Attr* SetNamedItem(Attr* attr, BindingErrorState* errors) const;
  // Removes the attribute of that name (lower-cased first on an HTML element of an HTML
  // document; a prefixed attribute matches by its prefix:local text) and answers its node, now
  // detached. Without one: NotFoundError and null, nothing changes.
  Attr* RemoveNamedItem(const RefString& name, BindingErrorState* errors) const;
  // As above for the attribute of that namespace (empty: none) and local name.
  Attr* RemoveNamedItemNs(const RefString& namespace_uri, const RefString& local_name,
                          BindingErrorState* errors) const;

 private:
  Element* element_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NAMED_NODE_MAP_H_
