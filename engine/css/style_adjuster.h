// AdjustComputedStyle: the fixes a cascaded style gets before it is used: absolutely positioned,
// floated and root boxes become block-level, children of flexible and grid containers lose their
// float and become block-level, z-index applies only to positioned boxes and flex or grid items
// (which then form stacking contexts), a visible overflow paired with a non-visible one becomes
// auto, and the pseudo-element styles of first letters are inline or floated blocks.
//
//   AdjustComputedStyle(style, parent_style, layout_parent_style, element);
//
// `element` may be null (a style built for no element). Main thread only.

#ifndef ENGINE_CSS_STYLE_ADJUSTER_H_
#define ENGINE_CSS_STYLE_ADJUSTER_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

class Element;
using runtime_base::ComputedStyle;

// The pseudo-element kind of a first letter.
inline constexpr uint32_t kPseudoFirstLetter = 2;

void AdjustComputedStyle(ComputedStyle* style, const ComputedStyle* parent_style,
                         const ComputedStyle* layout_parent_style, const Element* element);

// The block-level counterpart of a display kind (none and the block kinds keep theirs).
uint32_t BlockifiedDisplayKind(uint32_t display);

}  // namespace engine

#endif  // ENGINE_CSS_STYLE_ADJUSTER_H_
