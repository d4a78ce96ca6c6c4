// AdjustComputedStyle: the fixes a cascaded style gets before it is used: absolutely positioned,
// floated and root boxes become block-level, children of flexible and grid containers lose their
// float and become block-level, z-index applies only to positioned boxes and flex or grid items
// (which then form stacking contexts), a visible overflow paired with a non-visible one becomes
// auto, backdrops and elements of the top layer are never in flow (static and relative
// positions become absolute), the pseudo-element styles of first letters are inline or floated
// blocks, text decorations are taken from the parent, some HTML and vector-graphics elements
// keep fixed layouts, plain-text editing keeps its white space, and auto alignments take the
// layout parent's.
//
//   AdjustComputedStyle(style, parent_style, layout_parent_style, element);
//
// `parent_style` and `layout_parent_style` are never null; `element` may be (a pseudo-element's
// style). The steps rewrite the style in place, copying a shared group only when a value in it
// changes. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_
#define ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

class Document;
class Element;
using runtime_base::ComputedStyle;

// The pseudo-element kinds of a first letter and of a backdrop.
inline constexpr uint32_t kPseudoKindFirstLetter = 2;
inline constexpr uint32_t kPseudoKindBackdrop = 5;

void AdjustComputedStyle(ComputedStyle* style, const ComputedStyle* parent_style,
                         const ComputedStyle* layout_parent_style, const Element* element);

// The fixes some HTML elements need whatever their declarations say: table cells with the legacy
// nowrap, tables with legacy alignment, frames and framesets, ruby text, legends, marquees and
// text areas.
void AdjustForHtmlElement(ComputedStyle* style, const Element& element);
// The fixes a style takes from the box it is laid out in: a writing mode other than the
// parent's makes an inline box atomic, table parts lose relative and sticky positions and take
// the table's writing mode, and flex and grid items lose their float and become block-level
// (`document`, when given, counts their block-axis margins and paddings that are percentages or
// calculations).
void AdjustForLayoutParent(ComputedStyle* style, const ComputedStyle& layout_parent,
                           Document* document);
// Overflow on both axes: tables only clip (and both axes agree), elsewhere a visible overflow
// paired with another becomes auto; a control whose appearance never scrolls keeps both visible.
void AdjustOverflowPair(ComputedStyle* style);
// Whether the element starts its text decorations afresh: inline-level atomic boxes, floats,
// absolutely positioned boxes, shadow tree tops, embedded drawings and ruby text.
bool DoesNotInheritDecorations(const ComputedStyle& style, const Element* element);
// The decorations on the element's text: the parent's (unless the element starts afresh), then
// the element's own lines with its decoration style and colour. A font or anchor element
// recolours the inherited lines drawn in the parent's decoration colour with its own (a visited
// parent's colour keeps the alpha of its unvisited chain). The group is written only when the
// list changes.
void ApplyPropagatedDecorations(ComputedStyle* style, const ComputedStyle& parent_style,
                                const Element* element);
// The colour of `parent`'s text decorations: its decoration colour, or when that is the current
// colour its stroke colour (while the stroke has a width and the colour is visible), else its
// fill colour, else its colour. A visited parent takes the red, green and blue of the same chain
// of its visited colours and the alpha of the unvisited chain.
uint32_t ParentDecorationColor(const ComputedStyle& parent);
// Plain-text editing keeps white space: normal and pre-line become pre-wrap, nowrap pre.
void AdjustWhiteSpaceForPlainTextEditing(ComputedStyle* style);
// Auto alignments take the layout parent's: justify-items its legacy value, justify-self its
// justify-items, align-self its align-items unless that is the initial one.
void AdjustAlignmentFromParent(ComputedStyle* style, const ComputedStyle& layout_parent);

// A background (or mask) chain of more than one layer drops the layers no list reached, then each
// list shorter than the chain repeats over the layers it did not reach; the layer group is copied
// only when that changes something.
void AdjustBackgroundLayers(ComputedStyle* style);
void AdjustMaskLayers(ComputedStyle* style);

// The block-level counterpart of a display kind (none and the block kinds keep theirs).
uint32_t BlockifiedDisplayKind(uint32_t display);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_ADJUSTER_H_
