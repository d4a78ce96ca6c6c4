/*
 * Builds quads and keeps their bounding box. The factories end in Create, which allocates an empty
 * quad and lets Construct fill in the points and then the bounds. The bounds are stored values
 * that the getters return as they are, so code that replaces a point must call UpdateBounds again.
 */
#include "engine/html/canvas/dom_quad.h"

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

// The points are null until Construct has run, and UpdateBounds and ToJson need them set.
DOMQuad* DOMQuad::Allocate() { return MakeGarbageCollected<DOMQuad>(); }

DOMQuad* DOMQuad::Create(const DOMPointInit& p1, const DOMPointInit& p2, const DOMPointInit& p3,
                         const DOMPointInit& p4) {
  DOMQuad* quad = Allocate();
  quad->Construct(p1, p2, p3, p4);
  return quad;
}

DOMQuad* DOMQuad::FromQuad(const DOMQuadInit& init) {
  const DOMPointInit origin;
  // The has flags decide: a point filled in without its flag is ignored.
  return Create(init.has_p1 ? init.p1 : origin, init.has_p2 ? init.p2 : origin,
                init.has_p3 ? init.p3 : origin, init.has_p4 ? init.p4 : origin);
}

DOMQuad* DOMQuad::FromRect(double x, double y, double width, double height) {
  // The corners run from (x, y) along the width, then the height. A negative size is kept in the
  // points; only the bounds are put in order.
  return Create({x, y, 0, 1}, {x + width, y, 0, 1}, {x + width, y + height, 0, 1},
                {x, y + height, 0, 1});
}

void DOMQuad::Construct(const DOMPointInit& p1, const DOMPointInit& p2, const DOMPointInit& p3,
                        const DOMPointInit& p4) {
  p1_ = DOMPoint::Create(p1);
  p2_ = DOMPoint::Create(p2);
  p3_ = DOMPoint::Create(p3);
  p4_ = DOMPoint::Create(p4);
  UpdateBounds();
}

void DOMQuad::UpdateBounds() {
  const DOMPoint* later[] = {p2_, p3_, p4_};
  // The first point seeds all four bounds, so only the later three are compared.
  left_ = right_ = p1_->x();
  top_ = bottom_ = p1_->y();
  // Comparisons with NaN are false, so a NaN is never taken and a NaN bound is never left.
  for (const DOMPoint* point : later) {
    if (point->x() < left_) left_ = point->x();
    if (point->x() > right_) right_ = point->x();
    if (point->y() < top_) top_ = point->y();
    if (point->y() > bottom_) bottom_ = point->y();
  }
}

v8::Local<v8::Object> DOMQuad::ToJson(v8::Isolate* isolate) const {
  // Handles made here die with the scope; only the object passed to Escape outlives it.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, DOMPoint*> points[] = {
      {"p1", p1_}, {"p2", p2_}, {"p3", p3_}, {"p4", p4_}};
  for (const auto& [name, point] : points) {
    v8::Local<v8::Value> wrapper = WrapNative(point, context->Global(), isolate);
    v8::Local<v8::String> key;
    // A failed wrapper, key or property drops the half-filled object, so callers get all four
    // points or an empty handle.
    if (wrapper.IsEmpty() || !v8::String::NewFromUtf8(isolate, name).ToLocal(&key) ||
        !object->CreateDataProperty(context, key, wrapper).FromMaybe(false)) {
      return {};
    }
  }
  return scope.Escape(object);
}

void DOMQuad::Trace(GcTracer* tracer) const {
  // The points are collected objects: one left out here could be freed while the quad still uses
  // it.
  tracer->TraceMember(p1_);
  tracer->TraceMember(p2_);
  tracer->TraceMember(p3_);
  tracer->TraceMember(p4_);
}

}  // namespace engine
