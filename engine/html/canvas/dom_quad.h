// DOMQuad: four points and the bounding box of them (left, right, top, bottom), computed when the
// quad is made. Quads come from four point dictionaries, from a quad dictionary (absent points
// are the default point 0, 0, 0, 1) or from a rectangle.
//
//   DOMQuad* quad = DOMQuad::FromRect(1, 2, 3, 4);   // (1, 2) (4, 2) (4, 6) (1, 6)
//   quad->left();                                    // 1
//
// A NaN in the first point stays in each bound it starts; a NaN in a later point is skipped.
// Collected; main thread.

#ifndef ENGINE_HTML_CANVAS_DOM_QUAD_H_
#define ENGINE_HTML_CANVAS_DOM_QUAD_H_

#include "engine/html/canvas/dom_matrix.h"

namespace engine {

struct DOMQuadInit {
  bool has_p1 = false, has_p2 = false, has_p3 = false, has_p4 = false;
  DOMPointInit p1, p2, p3, p4;
};

class DOMQuad final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static DOMQuad* Allocate();
  static DOMQuad* Create(const DOMPointInit& p1, const DOMPointInit& p2, const DOMPointInit& p3,
                         const DOMPointInit& p4);
  static DOMQuad* FromQuad(const DOMQuadInit& init);
  static DOMQuad* FromRect(double x, double y, double width, double height);

  // Copies the four points into new points and computes the bounds.
  void Construct(const DOMPointInit& p1, const DOMPointInit& p2, const DOMPointInit& p3,
                 const DOMPointInit& p4);
  void UpdateBounds();

  DOMPoint* p1() const { return p1_; }
  DOMPoint* p2() const { return p2_; }
  DOMPoint* p3() const { return p3_; }
  DOMPoint* p4() const { return p4_; }
  double left() const { return left_; }
  double right() const { return right_; }
  double top() const { return top_; }
  double bottom() const { return bottom_; }

  // {p1, p2, p3, p4} with the points' wrappers; empty when a property cannot be set.
  v8::Local<v8::Object> ToJson(v8::Isolate* isolate) const;
  void Trace(GcTracer* tracer) const override;

 private:
  DOMPoint* p1_ = nullptr;
  DOMPoint* p2_ = nullptr;
  DOMPoint* p3_ = nullptr;
  DOMPoint* p4_ = nullptr;
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_DOM_QUAD_H_
