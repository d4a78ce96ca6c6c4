// AdjustComputedStyle: the fixes a cascaded style gets before it is used: absolutely positioned,
// floated and root boxes become block-level, children of flexible and grid containers lose their
// float and become block-level, z-index applies only to positioned boxes and flex or grid items
// (which then form stacking contexts), a visible overflow paired with a non-visible one becomes
// auto, backdrops and elements of the top layer are never in flow (static and relative
// positions become absolute), the pseudo-element styles of first letters are inline or floated
// blocks, some HTML elements keep fixed layouts, and plain-text editing keeps its white space.
//
//   AdjustComputedStyle(style, parent_style, layout_parent_style, element);
//
// `element` may be null (a style built for no element). Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_
#define ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

class Element;
using runtime_base::ComputedStyle;

// The pseudo-element kinds of a first letter and of a backdrop.
inline constexpr uint32_t kPseudoFirstLetter = 2;
inline constexpr uint32_t kPseudoBackdrop = 5;

void AdjustComputedStyle(ComputedStyle* style, const ComputedStyle* parent_style,
                         const ComputedStyle* layout_parent_style, const Element* element);

// The fixes some HTML elements need whatever their declarations say: table cells with the legacy
// nowrap, tables with legacy alignment, frames and framesets, ruby text, legends, marquees and
// text areas.
void AdjustForHtmlElement(ComputedStyle* style, const Element& element);
// Whether the element starts its text decorations afresh: inline-level atomic boxes, floats,
// absolutely positioned boxes, shadow tree tops and ruby text.
bool DoesNotInheritDecorations(const ComputedStyle& style, const Element* element);
// The decorations on the element's text: the parent's (unless the element starts afresh), then
// the element's own lines with its decoration style and colour.
void ApplyPropagatedDecorations(ComputedStyle* style, const ComputedStyle* parent_style,
                                const Element* element);
// Plain-text editing keeps white space: normal and pre-line become pre-wrap, nowrap pre.
void AdjustWhiteSpaceForPlainTextEditing(ComputedStyle* style);

// A background (or mask) list shorter than the chain of layers repeats over the layers it did not
// reach; the layer group is copied only when that changes something.
void AdjustBackgroundLayers(ComputedStyle* style);
void AdjustMaskLayers(ComputedStyle* style);

// The block-level counterpart of a display kind (none and the block kinds keep theirs).
uint32_t BlockifiedDisplayKind(uint32_t display);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_
