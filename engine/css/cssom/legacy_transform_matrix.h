// LegacyTransformMatrix: the script-held 4x4 transform of the legacy matrix interface. A script
// builds one from transform text and combines it with further transforms; every combining
// operation returns a new object and leaves the receiver alone, and only the text setter replaces
// the receiver's matrix.
//
//   engine::LegacyTransformMatrix* m = engine::LegacyTransformMatrix::Create({});  // identity
//   m->SetMatrixValue(text, &errors);           // "translate(10px) rotate(45deg)", ...
//   engine::LegacyTransformMatrix* moved = m->Translate(5, NAN, NAN);  // NaN arguments are 0
//   RefString text = moved->ToText();           // "matrix(a, b, c, d, e, f)" or "matrix3d(...)"
//
// The matrix is held in its own block, owned by the object and freed with it. Entries are the
// column-major m11..m44 of runtime_base::TransformMatrix (m[0][1] is m12). Errors go to the
// caller's BindingErrorState: code 10 for text that is no transform or whose functions need a box
// size (percentages), code 7 for the inverse of a singular matrix; either way the receiver keeps
// its matrix. Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_LEGACY_TRANSFORM_MATRIX_H_
#define ENGINE_CSS_CSSOM_LEGACY_TRANSFORM_MATRIX_H_

#include <memory>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

class BindingErrorState;
class StyleValue;

struct LengthConversionData;

// What lengths in free-standing transform text convert against (for CreateTransformOperations):
// the initial style's font, made once for the process, at zoom 1, marking no style.
const LengthConversionData& TransformTextConversionData();
// Whether the operation's lengths are fractions of the box it would apply to.
bool TransformOperationDependsOnBoxSize(const runtime_base::TransformOperation& op);

class LegacyTransformMatrix final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A new object holding a copy of `matrix`.
  static LegacyTransformMatrix* Create(const runtime_base::TransformMatrix& matrix);
  explicit LegacyTransformMatrix(const runtime_base::TransformMatrix& matrix);
  LegacyTransformMatrix(const LegacyTransformMatrix&) = delete;
  LegacyTransformMatrix& operator=(const LegacyTransformMatrix&) = delete;

  const runtime_base::TransformMatrix& matrix() const { return *matrix_; }

  // Replaces the matrix by the composition of the transform functions of `text`. A null or empty
  // text and "none" change nothing; text that does not parse as a transform, or whose functions
  // depend on the box size, reports code 10 and keeps the matrix.
  void SetMatrixValue(const RefString& text, BindingErrorState* errors);

  // this x `second`; null when `second` is null.
  LegacyTransformMatrix* Multiply(const LegacyTransformMatrix* second) const;
  // The inverse; code 7 and null when the matrix has none.
  LegacyTransformMatrix* Inverse(BindingErrorState* errors) const;
  // Each NaN argument becomes 0.
  LegacyTransformMatrix* Translate(double x, double y, double z) const;
  // sx NaN becomes 1, then sy NaN becomes sx, and sz NaN becomes 1.
  LegacyTransformMatrix* Scale(double sx, double sy, double sz) const;
  // Degrees. rx NaN becomes 0; with ry and rz both NaN a single angle rotates about the z axis
  // (the angles become 0, 0, rx); any remaining NaN becomes 0.
  LegacyTransformMatrix* Rotate(double rx, double ry, double rz) const;
  // Each NaN becomes 0; the axis (0, 0, 0) becomes the z axis.
  LegacyTransformMatrix* RotateAxisAngle(double x, double y, double z, double angle) const;
  // NaN becomes 0.
  LegacyTransformMatrix* SkewX(double angle) const;
  LegacyTransformMatrix* SkewY(double angle) const;

  // "matrix(m11, m12, m21, m22, m41, m42)" for an affine matrix, otherwise "matrix3d(...)" with
  // all sixteen entries in storage order.
  RefString ToText() const;

 private:
  std::unique_ptr<runtime_base::TransformMatrix> matrix_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_LEGACY_TRANSFORM_MATRIX_H_
