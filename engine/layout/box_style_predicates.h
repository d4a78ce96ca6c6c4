// Questions layout asks of a computed style before it decides how much work a change costs:
// whether the style draws borders, corner radii, an outline or effects that paint outside the
// border box, whether it groups what the box holds (so that it paints as one layer), whether it
// transforms the box, and whether the box draws decorations at all.
//
//   if (engine::HasVisualOverflowEffect(*style)) box->AddEffectInkOverflow();
//   if (!engine::DrawnWidthsEqual(*old_style, *style)) ...  // the drawn borders changed
//
// Pure functions of the style; a null image, list or record counts as none.

#ifndef ENGINE_LAYOUT_BOX_STYLE_PREDICATES_H_
#define ENGINE_LAYOUT_BOX_STYLE_PREDICATES_H_

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_edges.h"
#include "runtime_base/style/style_length.h"

namespace engine {

using runtime_base::ComputedStyle;

// --- Lengths and sides ---
// A length of no value (none) is not positive; a calculated one counts as positive, since its
// value is known only against a base; other lengths when their value is above 0.
bool IsPositiveOrCalculated(const runtime_base::Length& length);
// Whether one of the four outsets of an edge image is non-zero: a number side by its number, a
// length side when calculated or of non-zero value.
bool IsNonZero(const runtime_base::ImageSideQuad& outsets);

// --- Borders and outline ---
// Whether a corner has a horizontal radius that is calculated or non-zero (the vertical radius
// alone does not round a corner here).
bool HasBorderRadius(const ComputedStyle& style);
// Whether the drawn widths of the four borders (0 for none and hidden) are the same in both
// styles, side by side.
bool DrawnWidthsEqual(const ComputedStyle& a, const ComputedStyle& b);
// Whether the style draws an outline: a line style other than none and hidden, and a width of at
// least one whole pixel.
bool HasOutline(const ComputedStyle& style);
// Whether the style has a border image whose outsets reach beyond the border box.
bool HasBorderImageOutsets(const ComputedStyle& style);
// Whether something the style paints may reach beyond the border box: a box shadow, border-image
// outsets or an outline.
bool HasVisualOverflowEffect(const ComputedStyle& style);
// Whether the start or the end padding (in the style's writing mode and direction) is a
// percentage or calculated: it then depends on the containing block's width.
bool HasPercentageInlinePadding(const ComputedStyle& style);

// --- Grouping, transforms and decorations ---
// Whether the box paints what it holds as one group before showing it: it clips its overflow
// along x, filters, reflects, is not fully opaque, announces an opacity change, or runs an
// opacity animation.
bool HasGroupingEffect(const ComputedStyle& style);
// Whether the box's children share its 3D space: preserve-3d asked for and no grouping effect.
bool UsedPreserves3D(const ComputedStyle& style);
// Whether the style transforms the box or announces it may: a transform list or an individual
// translate, rotate or scale, a running transform animation, a used preserve-3d, a perspective,
// or a will-change naming a transform-like property.
bool HasTransformEffect(const ComputedStyle& style);
// Whether the style has a mask: mask image layers with an image, or a mask box image.
bool HasMask(const ComputedStyle& style);
// Whether the box draws decorations of its own besides its background: borders, a border image
// that fills, corner radii, an outline, a native appearance, a box shadow, a filter, a
// reflection, a backdrop filter or a resizer.
bool HasBoxDecorations(const ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_LAYOUT_BOX_STYLE_PREDICATES_H_
