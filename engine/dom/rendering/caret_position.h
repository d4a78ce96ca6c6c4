// CaretPosition: where a caret stands for a point of the viewport (CSSOM View's
// caretPositionFromPoint): the node and the offset in it that layout answers for the point, and
// the caret's rectangle there.
//
//   engine::CaretPosition* caret = engine::CaretPositionFromPoint(*document, 15, 5);
//   if (caret != nullptr) caret->offset_node(), caret->offset();
//
// Lives on the collected heap; main thread.

#ifndef ENGINE_DOM_RENDERING_CARET_POSITION_H_
#define ENGINE_DOM_RENDERING_CARET_POSITION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class Document;
class Node;

class CaretPosition final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  CaretPosition(Node* offset_node, int32_t offset) : offset_node_(offset_node), offset_(offset) {}
  void Trace(GcTracer* tracer) const override;

  Node* offset_node() const { return offset_node_; }
  int32_t offset() const { return offset_; }
  // The caret's rectangle in client coordinates, after bringing layout up to date: zero wide,
  // as tall as the text box it stands in. False where there is none (the node is not laid-out
  // text).
  bool GetClientRect(FloatRect* rect) const;

 private:
  Node* offset_node_;
  int32_t offset_;
};

// The caret position for the point (`x`, `y`) of the viewport of `document`'s frame, after
// bringing style and layout up to date; null without a layout or when layout answers no node.
CaretPosition* CaretPositionFromPoint(Document& document, double x, double y);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_CARET_POSITION_H_
