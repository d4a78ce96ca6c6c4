// Box effects: what a computed style asks the painter to do to a box beyond its background and
// borders, as geometry the painter, the hit test and the client rectangles share: the rounded
// border box of its corner radii and the rounded boxes inside its borders, the 2D matrix of its
// transform, its outer and inset shadows, its text shadows and its filter list in the 2D
// library's numbering.
//
//   gfx2d::RoundedRectangle outer = runtime_base::BorderBoxRounding(style, border_box);
//   gfx2d::Matrix matrix;
//   if (runtime_base::BoxTransformOf(style, border_box, &matrix) == TransformUse::kHides) ...
//
// Every value a page gives is outside input: radii, shadow offsets, blurs and spreads, filter
// amounts and matrix entries are bounded here (kMaxEffectReach, kMaxShadowBlur), and a matrix that
// is not finite or not invertible hides what it would transform. Plain functions over the
// style; main thread.

#ifndef RUNTIME_BASE_LAYOUT_BOX_EFFECTS_H_
#define RUNTIME_BASE_LAYOUT_BOX_EFFECTS_H_

#include <stdint.h>

#include <vector>

#include "gfx2d/canvas.h"
#include "gfx2d/filter_operation.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "gfx2d/rounded_rectangle.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/style/computed_style.h"

namespace runtime_base {

// How far beyond a box a shadow, a spread or a filter may reach, in pixels; larger values are
// held at it, so a page asking for a shadow of spread 1e9 paints a large but bounded one.
inline constexpr float kMaxEffectReach = 4096;
// The largest blur radius a shadow or blur filter draws with, in pixels.
inline constexpr float kMaxShadowBlur = 512;

// The border box `rect` with the style's corner radii (percentages of the box's width and
// height), scaled down together where adjacent corners would overlap. A plain rectangle without
// radii.
gfx2d::RoundedRectangle BorderBoxRounding(const ComputedStyle& style, const gfx2d::Rect& rect);

// `outer` moved in by `insets` (top, right, bottom, left), each corner's radii shrunk by the
// insets of the sides it joins (never below 0): the padding box inside a rounded border box,
// or a shadow's shape grown (negative insets) by its spread.
gfx2d::RoundedRectangle InsetRounding(const gfx2d::RoundedRectangle& outer,
                                      const float (&insets)[4]);

// Whether any corner of the style is rounded.
bool HasRoundedCorners(const ComputedStyle& style);

// What a box's transform does to its layer.
enum class TransformUse {
  kNone,     // no transform: paint as laid out
  kApplies,  // paint through the matrix
  kHides,    // the matrix is not finite or collapses the box: nothing of the layer shows
};

// The perspective a box's parent gives the transforms of its children: the distance to the
// viewer in pixels and the vanishing point, in the coordinates of the child's border box.
struct BoxPerspective {
  float distance = 0;
  gfx2d::Point origin;
};

// The 2D matrix of the style's transform for a box whose border box is `border_box` (in the
// painter's coordinates): about the transform origin, the translate, rotate and scale properties
// then the transform list, seen through `perspective` when given, with 3D parts flattened onto
// the plane (perspective kept). A box whose back faces the viewer and whose style hides its back
// face is hidden.
TransformUse BoxTransformOf(const ComputedStyle& style, const gfx2d::Rect& border_box,
                            gfx2d::Matrix* matrix, const BoxPerspective* perspective = nullptr);

// The perspective the parent of `box` gives it, when the parent's style has one; `border_box`
// is the box's border box in the coordinates the answer is given in.
bool ParentPerspectiveOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                         BoxPerspective* out);

// BoxTransformOf for `box`'s own style, through its parent's perspective. Where the parent
// preserves 3D, the box shares its 3D space: the matrix is that of the whole space (the parents
// that preserve 3D, up to a bounded depth, and the box) flattened once, relative to the parent's
// own flattened matrix, and the back face is judged in the whole space.
TransformUse BoxTransformOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                            gfx2d::Matrix* matrix);

// Whether the box's children share its 3D space: its style preserves 3D and it does not group
// what it holds (opacity, filters, clip paths, masks, blending, isolation, reflections and
// overflow clips flatten it).
bool UsedPreserves3D(const LayoutNodeBase& box);

// The depth of the middle of the box's border box in the 3D space it shares with its parents
// (greater is nearer the viewer); false where it is not finite or lies behind the viewer.
bool BoxDepthOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box, double* depth);

// Whether the style gives its box a transform.
bool HasBoxTransform(const ComputedStyle& style);

// Whether the style isolates its box: what it holds blends only with what the box paints,
// composited as one group.
inline bool BoxIsolates(const ComputedStyle& style) {
  return (style.extra().bits_b & (1u << 14)) != 0;
}

// The box's opacity, held in 0..1 (a NaN as 1).
float BoxOpacityOf(const ComputedStyle& style);

// The style's filter as the 2D library's filter operations, amounts bounded. Empty without a
// filter, and for a list with a url() reference: the document has no filter elements for one to
// name, and a list naming a missing one is ignored whole.
std::vector<gfx2d::FilterOperation> BoxFilterOperations(const ComputedStyle& style);

// The style's backdrop filter as the 2D library's filter operations, as BoxFilterOperations
// gives the filter. Empty without one.
std::vector<gfx2d::FilterOperation> BoxBackdropFilterOperations(const ComputedStyle& style);

// How far the style's filter may spread what it filters beyond it, in pixels (each side).
float FilterReach(const std::vector<gfx2d::FilterOperation>& operations);

// Draws the style's outer box shadows for the border box `outer`, the last given undermost:
// each is the border box moved by its offset and grown by its spread, blurred by half its blur
// radius as standard deviation, shown only outside the border box. Their colours are drawn at
// `alpha` (of 255) of their own.
void DrawOuterBoxShadows(const ComputedStyle& style, const gfx2d::RoundedRectangle& outer,
                         gfx2d::Canvas* canvas, uint8_t alpha = 255);

// Draws the style's inset box shadows inside `padding_box` (the rounded box inside the borders):
// each the area outside that box moved by its offset and shrunk by its spread, blurred, shown
// only inside it.
void DrawInsetBoxShadows(const ComputedStyle& style, const gfx2d::RoundedRectangle& padding_box,
                         gfx2d::Canvas* canvas);

// How far the outer shadows reach beyond the border box, per side (top, right, bottom, left),
// bounded; zero without them.
void OuterShadowReach(const ComputedStyle& style, float (&reach)[4]);

// Calls `draw(dx, dy)` once per text shadow of the style, the last given first (undermost), each
// inside a layer that blurs what it draws and tints it with the shadow's colour, so `draw` only
// has to draw the glyphs moved by (dx, dy). `bounds` is what the glyphs cover (unmoved).
template <typename Draw>
void DrawTextShadows(const ComputedStyle& style, const gfx2d::Rect& bounds, gfx2d::Canvas* canvas,
                     Draw draw);

// `bounds` (what glyphs cover) grown to what the style's text shadows of them cover too.
gfx2d::Rect TextShadowBounds(const ComputedStyle& style, const gfx2d::Rect& bounds);

// The paint one text shadow's layer is drawn with: the shadow's colour laid over the glyphs'
// alpha, blurred. `bounds` is grown to what the shadow covers. False for a shadow that draws
// nothing (transparent, or values that are not finite).
bool TextShadowLayer(const ShadowRecord& shadow, uint32_t current_color, gfx2d::Rect* bounds,
                     gfx2d::Paint* paint, float* dx, float* dy);

template <typename Draw>
void DrawTextShadows(const ComputedStyle& style, const gfx2d::Rect& bounds, gfx2d::Canvas* canvas,
                     Draw draw) {
  const ShadowRecordList* shadows = style.inherited_extra().text_shadows.get();
  if (shadows == nullptr) return;
  for (auto it = shadows->shadows.rbegin(); it != shadows->shadows.rend(); ++it) {
    gfx2d::Rect area = bounds;
    gfx2d::Paint paint;
    float dx = 0;
    float dy = 0;
    if (!TextShadowLayer(*it, style.font().color, &area, &paint, &dx, &dy)) continue;
    canvas->SaveLayer(&area, &paint);
    draw(dx, dy);
    canvas->Restore();
  }
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_BOX_EFFECTS_H_
