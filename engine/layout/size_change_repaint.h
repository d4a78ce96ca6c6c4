// Whether a box's size change repaints its decorations: background and mask layers whose
// geometry follows the box's size (a position, a size or a repeat that depends on it), and
// border images. The box-side tests are BoxLayoutNode::WidthChangeRepaintsDecorations and
// HeightChangeRepaintsDecorations; the layer-list tests are here.
//
//   if (engine::FillLayersNeedRepaintOnWidthChange(style->layers().first)) ...
//
// A layer's image slot holds the style value the cascade put there (a gradient, a URL image or
// another image value, engine/css/values/gradient_image.h); only the tests below read it. Main
// thread.

#ifndef ENGINE_LAYOUT_SIZE_CHANGE_REPAINT_H_
#define ENGINE_LAYOUT_SIZE_CHANGE_REPAINT_H_

#include "runtime_base/style/style_edges.h"
#include "runtime_base/style/style_layers.h"

namespace engine {

// Whether a change of the box's width (height) must repaint the layer list that starts at
// `first`: always with more than one layer; never without an image that renders; otherwise
// when the image repeats in a way that fits it to the box (round, space), is placed by a
// non-zero percentage or from the far edge, or is sized from the box.
bool FillLayersNeedRepaintOnWidthChange(const runtime_base::LayerRecord& first);
bool FillLayersNeedRepaintOnHeightChange(const runtime_base::LayerRecord& first);

// What an image slot of a style can do: whether it renders now, whether it is generated (drawn
// for the box, like a gradient), whether its size comes from the box it is drawn in, and
// whether it finished loading. A null slot renders nothing.
struct StyleImageTraits {
  bool can_render = false;
  bool generated = false;
  bool uses_container_size = false;
  bool loaded = false;
};
StyleImageTraits TraitsOfStyleImage(const runtime_base::StyleImage* image);

}  // namespace engine

#endif  // ENGINE_LAYOUT_SIZE_CHANGE_REPAINT_H_
