// Canvas hit regions as the frame's hit testing asks them: the region of a canvas element under a
// point in the canvas's own coordinates, with the id scripts gave it and the control element
// that stands for it.
//
//   engine::CanvasHitRegion region = engine::CanvasHitRegionAt(*canvas, local_point);
//   if (region.control != nullptr) result.SetInnerNode(region.control);
//
// The regions belong to the canvas's two-dimensional rendering context: without an installed
// source the canvas element asks its context (a canvas without a 2D context has no regions);
// an installed source (tests) answers in its place. Main thread only.

#ifndef ENGINE_HTML_CANVAS_CANVAS_HIT_REGIONS_H_
#define ENGINE_HTML_CANVAS_CANVAS_HIT_REGIONS_H_

#include "engine/heap/ref_string.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Element;

// A hit region: its id (null: none) and its control element (null: none).
struct CanvasHitRegion {
  RefString id;
  Element* control = nullptr;
};

// What answers for the regions of the canvases of this thread.
class CanvasHitRegionSource {
 public:
  virtual ~CanvasHitRegionSource() = default;
  // The region of `canvas` under `point` (the canvas's coordinates, layout units).
  virtual CanvasHitRegion HitRegionAt(Element& canvas, const runtime_base::SubpixelPair& point) = 0;
};

// Whether `element` is an HTML canvas element.
bool IsHtmlCanvasElement(const Element& element);
// The region of `canvas` under `point`: the installed source's answer; none without a source.
CanvasHitRegion CanvasHitRegionAt(Element& canvas, const runtime_base::SubpixelPair& point);
// Installs the source of this thread's regions (null: none); returns the one it replaces.
CanvasHitRegionSource* SetCanvasHitRegionSource(CanvasHitRegionSource* source);

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_HIT_REGIONS_H_
