// Comparing computed styles: per property (StylePropertiesEqual, what starts a transition) and as
// a whole (ComputeStyleChange, what the style recalculation does with a changed element).
//
//   if (!StylePropertiesEqual(kPropertyOpacity, *old_style, *new_style)) ...
//   StyleChange change = ComputeStyleChange(old_style, new_style);   // 0 .. 6
//
// The change scale: 0 none, 1 the element changed but its children need not inherit, 2 update
// pseudo-elements, 3 only independently inherited properties changed, 4 inherit, 5 force (a
// child inherits a non-inherited property explicitly), 6 reattach (the display changed, or a
// style appeared or went away). Main thread only.

#ifndef ENGINE_CSS_COMPUTED_COMPUTED_STYLE_DIFFERENCE_H_
#define ENGINE_CSS_COMPUTED_COMPUTED_STYLE_DIFFERENCE_H_

#include <stdint.h>

#include <string_view>

#include "runtime_base/style/computed_style.h"

namespace engine {

using runtime_base::ComputedStyle;

enum StyleChange : int32_t {
  kStyleChangeNone = 0,
  kStyleChangeNoInherit = 1,
  kStyleChangeUpdatePseudoElements = 2,
  kStyleChangeIndependentInherit = 3,
  kStyleChangeInherit = 4,
  kStyleChangeForce = 5,
  kStyleChangeReattach = 6,
};

// True when the two styles hold the same value of `property`; properties without a comparison
// compare equal.
bool StylePropertiesEqual(int32_t property, const ComputedStyle& a, const ComputedStyle& b);

// True when the two styles hold the same value of custom property `name` (with its two hyphens):
// both without one, or both with the same token text.
bool CustomPropertiesEqual(std::string_view name, const ComputedStyle& a, const ComputedStyle& b);

// Every applied field of the two styles (words and groups) is equal.
bool ComputedStylesEqual(const ComputedStyle& a, const ComputedStyle& b);

// The inherited properties nothing else depends on (visibility, pointer events, white space and
// the table and list keywords kept in the words): a change of only these reaches descendants by
// copying the values, without resolving them again.
bool IsIndependentlyInheritedProperty(int32_t property);
// The bits of the four style words that hold inherited properties, with the link state, the text
// alignment and the visual ordering, which travel with them.
const uint32_t* InheritedWordBits();
// The word bits those properties occupy (four words).
const uint32_t* IndependentInheritedWordBits();
// Copies the independently inherited values of `parent` into `style`.
void CopyIndependentInheritedValues(const ComputedStyle& parent, ComputedStyle* style);

// Either style may be null.
StyleChange ComputeStyleChange(const ComputedStyle* old_style, const ComputedStyle* new_style);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_COMPUTED_STYLE_DIFFERENCE_H_
