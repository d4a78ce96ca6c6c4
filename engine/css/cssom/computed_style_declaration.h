// ComputedStyleDeclaration: the read-only declaration scripts get for the resolved style of an
// element or of one of its generated pseudo-elements (getComputedStyle). Every read brings the
// document's style up to date first and, for the properties whose value depends on layout (used
// sizes, insets, origins, grid tracks, margins and paddings that are not fixed), its layout too;
// the value is then read back from the computed style. Every edit fails with the
// no-modification error (code 5) and leaves the element's style alone.
//
//   auto* computed = ComputedStyleDeclaration::Construct(element, false, pseudo_name);
//   RefString width = computed->GetPropertyValueText(name);    // "20px"
//   computed->SetProperty(name, value, RefString(), &errors);  // errors: code 5
//
// The declaration holds its node (traced) and caches nothing. The list of properties that
// length, item and cssText walk is process-wide and built on first use. Main thread only.

#ifndef ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_H_
#define ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

class BindingErrorState;
class MutablePropertySet;
class Node;
class StyleValue;

// What layout has made of an element, as the layout-dependence test reads it.
struct LayoutNodeFacts {
  bool present = false;
  // The layout node is a box (flag word bit 0x10000).
  bool is_box = false;
  // The layout node holds grid tracks (kind 22).
  bool is_track_container = false;
};

// Whether reading `property` must bring layout up to date first, for an element whose layout
// node is described by `layout` and whose style is `style` (null: unknown, treated as not fixed).
// Without a layout node nothing depends on layout.
bool IsLayoutDependentProperty(int32_t property, const runtime_base::ComputedStyle* style,
                               const LayoutNodeFacts& layout);

// The properties a computed declaration lists, in order: the enabled longhands.
const std::vector<int32_t>& ResolvableProperties();

class ComputedStyleDeclaration final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // `pseudo_name` names a generated pseudo-element with one or two leading colons ("::before"),
  // or is null or empty for the element itself; an unknown name gives pseudo id 0.
  static ComputedStyleDeclaration* Construct(Node* node, bool allow_visited,
                                             const RefString& pseudo_name);
  ComputedStyleDeclaration(Node* node, int32_t pseudo_id, bool allow_visited)
      : node_(node), pseudo_id_(pseudo_id), allow_visited_(allow_visited ? 1 : 0) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  Node* node() const { return node_; }
  int32_t pseudo_id() const { return pseudo_id_; }
  bool allow_visited() const { return allow_visited_ != 0; }

  // The node whose style is reported: the element's generated pseudo-element of the asked kind
  // (first letter, before, after, backdrop) when it exists, else the node; null without a node.
  Node* StyledNode() const;

  // The computed value of `property` (alias bit ignored), or null: no node, no style, or no
  // conversion for the property yet.
  const StyleValue* GetPropertyValue(int32_t property) const;
  // The value text of a custom property ("--name"), or the null string when it has none.
  RefString GetVariableValue(const RefString& name) const;
  // By name: the null string for a name of no property, else the value's text (the empty text
  // when there is no value).
  RefString GetPropertyValueText(const RefString& name) const;
  // By id: the value's text, empty when there is none.
  RefString GetPropertyTextById(int32_t property) const;
  // Computed values carry no priority: always the empty text.
  RefString GetPropertyPriority(const RefString& name) const;

  // How many properties the declaration lists: 0 unless the node is connected in an active
  // document.
  uint32_t Length() const;
  // The name of the listed property at `index`, or the empty text.
  RefString Item(uint32_t index) const;
  // "name: value;" for every listed property, separated by spaces.
  RefString CssText() const;

  // Every edit reports code 5 through `errors` and changes nothing.
  void SetCssText(const RefString& text, BindingErrorState* errors);
  void SetProperty(const RefString& name, const RefString& value, const RefString& priority,
                   BindingErrorState* errors);
  RefString RemoveProperty(const RefString& name, BindingErrorState* errors);
  void SetPropertyInternal(int32_t property, const RefString& custom_name, const RefString& value,
                           bool important, BindingErrorState* errors);

  // Whether the computed value of `property` equals `value` (the same object, or equal values).
  // A font-size keyword also matches a computed size that came from that keyword.
  bool PropertyMatches(int32_t property, const StyleValue* value) const;
  // A new set holding the computed values of `properties` that have one, in the order given
  // (what an edit copies of a node's style).
  MutablePropertySet* CopyPropertiesInSet(const std::vector<int32_t>& properties) const;
  // Whether the styled node's font is the monospace generic family alone.
  bool IsMonospaceFont() const;

  // The ids asked for whose value was null; only recorded.
  static const std::vector<int32_t>& UnsupportedProperties();

 private:
  // The styled node's style for the asked kind (null when there is none).
  runtime_base::ComputedStyle* StyleOf(Node* styled) const;

  Node* node_;
  int32_t pseudo_id_;
  uint8_t allow_visited_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_H_
