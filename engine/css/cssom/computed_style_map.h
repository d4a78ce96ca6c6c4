// ComputedStyleMap: the typed, read-only view of an element's computed style (or of one of its
// generated pseudo-elements), and TypedValueFromLength, the typed form of a computed length.
//
//   auto* map = ComputedStyleMap::Create(element, 0);
//   TypedValueList width = map->GetProperty(kPropertyWidth);      // [CSSUnitValue 10px]
//   TypedStyleValue* top = map->Get(Text("top"), &errors);        // keyword "auto"
//
// Every read brings the document's style up to date first when the node needs it, but only for a
// connected node of an active document; otherwise, and for a pseudo-element the element does
// not have, the result is empty. Insets and sizes are read from the computed lengths as they
// are (not the used values); line-height reports "normal", a number factor or pixels. The map
// holds its element (traced) and caches nothing. Main thread only.

#ifndef ENGINE_CSS_CSSOM_COMPUTED_STYLE_MAP_H_
#define ENGINE_CSS_CSSOM_COMPUTED_STYLE_MAP_H_

#include <stdint.h>

#include <vector>

#include "engine/css/cssom/typed_property_map.h"

namespace runtime_base {
class Length;
}

namespace engine {

class ComputedStyleDeclaration;
class Element;
class Node;

// Auto gives the keyword "auto", a percentage and a fixed length a simple length (percent,
// pixels), a calculated length the sum of its pixel and percentage terms; every other type null.
TypedStyleValue* TypedValueFromLength(const runtime_base::Length& length);

class ComputedStyleMap final : public TypedPropertyMap {
 public:
  // `pseudo_id` 0 for the element itself, else a generated pseudo-element kind (2..5).
  static ComputedStyleMap* Create(Element* element, int32_t pseudo_id);
  ComputedStyleMap(Element* element, int32_t pseudo_id, ComputedStyleDeclaration* declaration)
      : element_(element), pseudo_id_(pseudo_id), declaration_(declaration) {}

  // The element, or its pseudo-element of the map's kind; null without one.
  Node* StyledNode() const;
  TypedValueList GetProperty(int32_t property);
  // The typed values of a custom property ("--name"); empty when it has no value.
  TypedValueList GetCustomProperty(const RefString& name);
  // The names of every property the map lists, in the computed declaration's order.
  std::vector<RefString> PropertyNames() const;

  TypedValueList ValuesOfProperty(int32_t property) override { return GetProperty(property); }
  std::vector<PropertyMapEntry> IterationEntries() override;

  void Trace(GcTracer* tracer) const override;

 private:
  Element* element_;
  int32_t pseudo_id_;
  ComputedStyleDeclaration* declaration_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_COMPUTED_STYLE_MAP_H_
