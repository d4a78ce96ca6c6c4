/*
 * Finds the hit region of a canvas under a point; a source installed for the calling thread
 * answers before the canvas element.
 */
#include "engine/html/canvas/canvas_hit_regions.h"

#include "engine/dom/nodes/element.h"
#include "engine/html/canvas/canvas_element.h"

namespace engine {
namespace {

// Returns a reference, so the setter can assign the thread's slot through it.
CanvasHitRegionSource*& CurrentSource() {
  static thread_local CanvasHitRegionSource* source = nullptr;
  return source;
}

}  // namespace

bool IsHtmlCanvasElement(const Element& element) {
  return element.IsHtmlElement() && element.localName().string().EqualsCString("canvas");
}

CanvasHitRegion CanvasHitRegionAt(Element& canvas, const runtime_base::SubpixelPair& point) {
  if (CanvasHitRegionSource* source = CurrentSource()) return source->HitRegionAt(canvas, point);
  // Without an installed source the canvas's own context answers.
  auto* element = dynamic_cast<CanvasElement*>(&canvas);
  if (element == nullptr) return {};
  const CanvasHitRegionResult result =
      element->HitRegionAt(point.first.ToFloat(), point.second.ToFloat());
  return {result.id, result.control};
}

// The source is not owned: it must be replaced before it is destroyed, and passing the result back
// restores the previous one.
CanvasHitRegionSource* SetCanvasHitRegionSource(CanvasHitRegionSource* source) {
  CanvasHitRegionSource* previous = CurrentSource();
  CurrentSource() = source;
  return previous;
}

}  // namespace engine
