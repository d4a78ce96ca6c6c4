#include "engine/html/canvas/canvas_hit_regions.h"

#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

CanvasHitRegionSource*& CurrentSource() {
  static thread_local CanvasHitRegionSource* source = nullptr;
  return source;
}

}  // namespace

bool IsHtmlCanvasElement(const Element& element) {
  return element.IsHtmlElement() && element.localName().string().EqualsCString("canvas");
}

CanvasHitRegion CanvasHitRegionAt(Element& canvas, const runtime_base::SubpixelPair& point) {
  CanvasHitRegionSource* source = CurrentSource();
  if (source == nullptr) return {};
  return source->HitRegionAt(canvas, point);
}

CanvasHitRegionSource* SetCanvasHitRegionSource(CanvasHitRegionSource* source) {
  CanvasHitRegionSource* previous = CurrentSource();
  CurrentSource() = source;
  return previous;
}

}  // namespace engine
