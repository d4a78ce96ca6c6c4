// Comparing editing styles with what is already there: which properties of a style a computed
// style (or another property set) does not already show, with the editing rules for decorations,
// boldness, colours and alignment; the style rules matching an element; and the helpers the
// EditStyle comparisons (tri-states, preparing a style for a position, serialisation wrapper
// styles) are built from.
//
//   StyleValueSource computed(declaration);
//   MutablePropertySet* left = PropertiesDifferentFromComputed(*style->properties(), computed);
//
// Nothing here keeps state or changes a computed style. Main thread only.

#ifndef ENGINE_EDITING_STYLE_STYLE_COMPARISON_H_
#define ENGINE_EDITING_STYLE_STYLE_COMPARISON_H_

#include <stdint.h>

namespace engine {

class ComputedStyleDeclaration;
class Element;
class MutablePropertySet;
class PropertySet;
class StyleValue;

// Rule filters of StyleFromMatchedRules: bit 0x04 author rules, bit 0x02 the default sheet's
// rules and the presentational hints, bit 0x10 rules of sheets from other origins (every sheet
// is readable here, so the bit selects nothing more).
inline constexpr int32_t kAuthorMatchedRules = 20;
inline constexpr int32_t kAllMatchedRules = 22;

// What a style is compared against: a computed declaration, or a property set viewed as one.
// A computed declaration may also be read with one property taken from elsewhere, so that a
// comparison can see a value the node does not compute without touching the node's style.
class StyleValueSource {
 public:
  explicit StyleValueSource(const ComputedStyleDeclaration* declaration)
      : declaration_(declaration) {}
  explicit StyleValueSource(const PropertySet* set) : set_(set) {}

  // Reads `id` as `value` instead.
  void Override(int32_t id, const StyleValue* value) {
    override_id_ = id;
    override_value_ = value;
  }
  const StyleValue* Value(int32_t id) const;
  // Whether the source's value of `id` is equivalent to `value` (a computed declaration also
  // matches a font-size keyword against the size it produced).
  bool Matches(int32_t id, const StyleValue* value) const;

 private:
  const ComputedStyleDeclaration* declaration_ = nullptr;
  const PropertySet* set_ = nullptr;
  int32_t override_id_ = 0;
  const StyleValue* override_value_ = nullptr;
};

// A new set: `set` without the properties `source` already shows.
MutablePropertySet* PropertiesDifferentFromComputed(const PropertySet& set,
                                                    const StyleValueSource& source);
// The declarations of the style rules matching `element` under `filter`, merged in cascade order
// (later rules replace earlier values), in a new set of parser mode 1.
MutablePropertySet* StyleFromMatchedRules(Element* element, int32_t filter);
// Sets `id` to the text of the decoration list `list` (a value list) with `important`; an empty
// list removes the property.
void SetTextDecorationListProperty(MutablePropertySet* set, int32_t id, const StyleValue& list,
                                   bool important);
// Removes from `a` every id `b` holds.
void RemovePropertiesPresentIn(MutablePropertySet* a, const PropertySet& b);

}  // namespace engine

#endif  // ENGINE_EDITING_STYLE_STYLE_COMPARISON_H_
