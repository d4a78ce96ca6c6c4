// ClientRectList: the fixed list of rectangles a geometry query with several boxes answers (an
// element's client rectangles), made once from the layout's quads, each item the axis-aligned
// bounding box of its quad; with its script interface ("DOMRectList": length, item and indexed
// access). A snapshot: later layout changes do not reach it.
//
//   engine::ClientRectList* list = engine::ClientRectList::Construct(quads);
//   list->item(0)->width();
//
// The items are the engine's read-only rectangles (DOMRectReadOnly to scripts). Lives on the
// collected heap; main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_CLIENT_RECT_LIST_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_CLIENT_RECT_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/names/float_quad.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

// The smallest axis-aligned rectangle holding the quad's four points.
FloatRect QuadBoundingBox(const FloatQuad& quad);

class ClientRectList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // One rectangle per quad, in the quads' order (no backing for none).
  static ClientRectList* Construct(const std::vector<FloatQuad>& quads);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  uint32_t length() const { return items_.size(); }
  // The rectangle at `index`; null past the end.
  DomRectReadOnly* item(uint32_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
  }
  uint32_t capacity() const { return items_.capacity(); }

 private:
  BufferVector<DomRectReadOnly*> items_;
};

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_CLIENT_RECT_LIST_H_
