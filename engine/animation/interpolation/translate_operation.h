// TranslateOperation: one translation of a transform list (x and y lengths, a z distance and the
// operation's kind), as the transform interpolation works on it: whether it depends on the box
// size, applying it to a matrix, comparing and blending two of them.
//
//   TranslateOperation move(TransformOperationKind::kTranslate, Length::Percent(50),
//                           Length::Fixed(4), 0);
//   move.Apply(&matrix, {200, 100});                         // x 100px, y 4px
//   TranslateOperation half = move.Blend(nullptr, 0.5);      // from no translation
//
// A plain value; any thread.

#ifndef ENGINE_ANIMATION_INTERPOLATION_TRANSLATE_OPERATION_H_
#define ENGINE_ANIMATION_INTERPOLATION_TRANSLATE_OPERATION_H_

#include <stdint.h>

#include <utility>

#include "runtime_base/style/style_length.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

class TranslateOperation {
 public:
  TranslateOperation(runtime_base::TransformOperationKind kind, runtime_base::Length x,
                     runtime_base::Length y, double z)
      : kind_(kind), x_(std::move(x)), y_(std::move(y)), z_(z) {}

  runtime_base::TransformOperationKind Kind() const { return kind_; }
  const runtime_base::Length& x() const { return x_; }
  const runtime_base::Length& y() const { return y_; }
  double z() const { return z_; }

  // Whether either length is a percentage or a calculation (resolved against the box).
  bool DependsOnBoxSize() const;
  // Translates `matrix` by x against the box width, y against the box height, and z.
  void Apply(runtime_base::TransformMatrix* matrix, float box_width, float box_height) const;
  // The same kind, equal lengths and an equal z.
  bool Equals(const TranslateOperation& other) const;
  // This operation `fraction` of the way from `from` (null: no translation); lengths of one unit
  // stay that unit, mixed units become a calculation.
  TranslateOperation Blend(const TranslateOperation* from, double fraction) const;

 private:
  runtime_base::TransformOperationKind kind_;
  runtime_base::Length x_;
  runtime_base::Length y_;
  double z_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TRANSLATE_OPERATION_H_
