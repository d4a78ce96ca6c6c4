// DomRectReadOnly: a rectangle handed to scripts (x, y, width and height as doubles, with the
// derived top, right, bottom and left, and their toJSON form), made by the engine and never
// changed afterwards.
//
//   auto* rect = engine::DomRectReadOnly::Create(8, 8, 100, 20);
//   rect->right();   // 108
//
// Lives on the collected heap; main thread.

#ifndef ENGINE_DOM_NAMES_DOM_RECT_READ_ONLY_H_
#define ENGINE_DOM_NAMES_DOM_RECT_READ_ONLY_H_

#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class DomRectReadOnly final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static DomRectReadOnly* Create(double x, double y, double width, double height);
  DomRectReadOnly(double x, double y, double width, double height)
      : x_(x), y_(y), width_(width), height_(height) {}

  double x() const { return x_; }
  double y() const { return y_; }
  double width() const { return width_; }
  double height() const { return height_; }
  // The edges: a negative width or height puts the origin on the far side. Each edge compares
  // the origin with the far side and is the far side unless the comparison holds, so a NaN
  // width or height makes the edges that use it NaN.
  double top() const { return y_ <= y_ + height_ ? y_ : y_ + height_; }
  double right() const { return x_ >= x_ + width_ ? x_ : x_ + width_; }
  double bottom() const { return y_ >= y_ + height_ ? y_ : y_ + height_; }
  double left() const { return x_ <= x_ + width_ ? x_ : x_ + width_; }

  // A plain object of the script state's context with x, y, width, height, top, right, bottom
  // and left, in that order; empty when a property could not be made.
  v8::Local<v8::Object> ToJson(v8::Isolate* isolate) const;

 private:
  double x_;
  double y_;
  double width_;
  double height_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOM_RECT_READ_ONLY_H_
