// Script-visible points and 4 x 4 matrices: DOMPointReadOnly / DOMPoint and DOMMatrixReadOnly /
// DOMMatrix. A matrix owns a transform record of sixteen doubles (m11 .. m44; a, b, c, d, e, f
// are m11, m12, m21, m22, m41, m42) and an is-2D flag. The copy-and-transform operations return
// a new DOMMatrix and leave the receiver alone; the *Self operations change it in place.
//
//   DOMMatrixInit init;  init.has_a = true;  init.a = 2;
//   DOMMatrix* m = DOMMatrixReadOnly::FromMatrix(&init, &errors);   // null on a type error
//   DOMPoint* p = m->TransformPoint({1, 2, 0, 1});
//   m->SetMatrixValueFromText(text, &errors);   // code 10 for text that is no transform
//
// Errors go to the caller's BindingErrorState: type errors for mismatched initialiser pairs, 2D
// initialisers with 3D entries and sequences of a length other than 6 or 16; code 10 for transform
// text that does not parse, is a CSS-wide keyword, uses relative lengths or depends on the box
// size. Collected; main thread.

#ifndef ENGINE_HTML_CANVAS_DOM_MATRIX_H_
#define ENGINE_HTML_CANVAS_DOM_MATRIX_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

class BindingErrorState;

// The point dictionary, with the defaults of the geometry interfaces filled in.
struct DOMPointInit {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;
};

// The matrix dictionary: presence flags for the members that pair up or may be absent, plain
// numbers (with their defaults) for the others.
struct DOMMatrixInit {
  bool has_a = false, has_b = false, has_c = false, has_d = false, has_e = false, has_f = false;
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  bool has_m11 = false, has_m12 = false, has_m21 = false, has_m22 = false, has_m41 = false,
       has_m42 = false;
  double m11 = 0, m12 = 0, m21 = 0, m22 = 0, m41 = 0, m42 = 0;
  double m13 = 0, m14 = 0, m23 = 0, m24 = 0, m31 = 0, m32 = 0, m33 = 1, m34 = 0, m43 = 0, m44 = 1;
  bool has_is_2d = false;
  bool is_2d = false;
};

// Checks the initialiser's pairs and 2D claim, then fills the absent members (an absent is2D
// becomes whether the 3D members are all at their defaults). False after reporting a type error.
bool ValidateAndFixupMatrixInit(DOMMatrixInit* init, BindingErrorState* errors);
// Each absent one of m11, m12, m21, m22, m41, m42 takes its partner a, b, c, d, e, f when present,
// else the identity's value; all six become present.
void FixupMatrixInit(DOMMatrixInit* init);

class DOMPoint;

class DOMPointReadOnly : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  DOMPointReadOnly(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}
  static DOMPointReadOnly* Create(double x, double y, double z, double w);

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double w() const { return w_; }
  DOMPointInit AsInit() const { return {x_, y_, z_, w_}; }

  // The point through the matrix `init` describes; null after the initialiser's type error.
  DOMPoint* MatrixTransform(DOMMatrixInit* init, BindingErrorState* errors) const;
  // {x, y, z, w} as a plain object; empty when a property cannot be defined.
  v8::Local<v8::Object> ToJson(v8::Isolate* isolate) const;

 protected:
  double x_, y_, z_, w_;
};

class DOMPoint final : public DOMPointReadOnly {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  using DOMPointReadOnly::DOMPointReadOnly;
  static DOMPoint* Allocate();
  static DOMPoint* Create(double x, double y, double z, double w);
  static DOMPoint* Create(const DOMPointInit& init) {
    return Create(init.x, init.y, init.z, init.w);
  }

  void set_x(double v) { x_ = v; }
  void set_y(double v) { y_ = v; }
  void set_z(double v) { z_ = v; }
  void set_w(double v) { w_ = v; }
};

class DOMMatrix;

class DOMMatrixReadOnly : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  DOMMatrixReadOnly(const runtime_base::TransformMatrix& matrix, bool is_2d);
  ~DOMMatrixReadOnly() override;
  DOMMatrixReadOnly(const DOMMatrixReadOnly&) = delete;
  DOMMatrixReadOnly& operator=(const DOMMatrixReadOnly&) = delete;

  // The identity, 2D.
  static DOMMatrixReadOnly* CreateIdentity();
  // 6 values: the affine [a, b, c, d, e, f], 2D; 16 values: m11 .. m44, not 2D. Null (and a type
  // error when `errors` is given) for any other count.
  static DOMMatrixReadOnly* CreateFromValues(const double* values, size_t count,
                                             BindingErrorState* errors);
  static DOMMatrixReadOnly* CreateFromFloats(const float* values, size_t count,
                                             BindingErrorState* errors);
  static DOMMatrixReadOnly* CreateFromDoubles(const double* values, size_t count,
                                              BindingErrorState* errors) {
    return CreateFromValues(values, count, errors);
  }
  static DOMMatrixReadOnly* CreateFromSequence(const std::vector<double>& values,
                                               BindingErrorState* errors);
  // The geometry interfaces' fromMatrix; null after the initialiser's type error.
  static DOMMatrixReadOnly* FromMatrix(DOMMatrixInit* init, BindingErrorState* errors);

  const runtime_base::TransformMatrix& matrix() const { return *matrix_; }
  bool is_2d() const { return is_2d_; }
  // Entry (row, column) of the standard's naming, both 1..4: m(4, 1) is m41.
  double m(int row, int column) const { return matrix_->m[row - 1][column - 1]; }
  double a() const { return m(1, 1); }
  double b() const { return m(1, 2); }
  double c() const { return m(2, 1); }
  double d() const { return m(2, 2); }
  double e() const { return m(4, 1); }
  double f() const { return m(4, 2); }

  // Replaces the matrix with the composition of the transform text (an empty text is the
  // identity); code 10, keeping the matrix, for text that cannot stand for a free matrix.
  void SetMatrixValueFromText(const RefString& text, BindingErrorState* errors);

  // Copy-and-transform operations.
  DOMMatrix* Translate(double tx, double ty, double tz) const;
  DOMMatrix* Scale(double sx, double sy, double sz, double ox, double oy, double oz) const;
  DOMMatrix* Scale3d(double s, double ox, double oy, double oz) const;
  // One angle rotates about z (rx is that angle); two about x then y; three about all axes.
  DOMMatrix* Rotate(double rx, double ry, double rz, int angle_count) const;
  DOMMatrix* RotateFromVector(double x, double y) const;
  DOMMatrix* RotateAxisAngle(double x, double y, double z, double angle) const;
  DOMMatrix* SkewX(double sx) const;
  DOMMatrix* SkewY(double sy) const;
  DOMMatrix* FlipX() const;
  DOMMatrix* FlipY() const;
  DOMMatrix* Inverse() const;
  DOMMatrix* Multiply(const DOMMatrixReadOnly& other) const;
  DOMPoint* TransformPoint(const DOMPointInit& point) const;

  bool IsIdentity() const;
  std::vector<float> ToFloat32Array() const;
  std::vector<double> ToFloat64Array() const;
  // "matrix(a, b, c, d, e, f)" or "matrix3d(m11, ..., m44)", six significant digits.
  std::string ToText() const;
  v8::Local<v8::Object> ToJson(v8::Isolate* isolate) const;

 protected:
  std::unique_ptr<runtime_base::TransformMatrix> matrix_;
  bool is_2d_;
};

class DOMMatrix final : public DOMMatrixReadOnly {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  using DOMMatrixReadOnly::DOMMatrixReadOnly;
  static DOMMatrix* Create(const runtime_base::TransformMatrix& matrix, bool is_2d);
  static DOMMatrix* CopyOf(const DOMMatrixReadOnly& other);
  // The creations of the read-only matrix, as writable matrices: 6 values make a 2D matrix, 16 a
  // 3D one, any other count a type error (null).
  static DOMMatrix* CreateFromSequence(const std::vector<double>& values,
                                       BindingErrorState* errors);
  static DOMMatrix* FromFloat32Array(const float* values, size_t count, BindingErrorState* errors);
  static DOMMatrix* FromFloat64Array(const double* values, size_t count, BindingErrorState* errors);
  static DOMMatrix* FromMatrix(DOMMatrixInit* init, BindingErrorState* errors);

  // Scales about (ox, oy, oz); a scale of 1, 1, 1 changes nothing; sz other than 1 or oz other
  // than 0 makes the matrix 3D.
  DOMMatrix* ScaleSelf(double sx, double sy, double sz, double ox, double oy, double oz);
  // Rotates by rz about z, then ry about y, then rx about x, each only when not 0; rx or ry not
  // 0 makes the matrix 3D.
  DOMMatrix* RotateSelf(double rx, double ry, double rz);
  // A matrix without an inverse becomes sixteen NaNs, 3D.
  DOMMatrix* InvertSelf();
  DOMMatrix* TranslateSelf(double tx, double ty, double tz);
  DOMMatrix* MultiplySelf(const DOMMatrixReadOnly& other);
  // The same with the matrix `other` describes; null (nothing changed) after its type error.
  DOMMatrix* MultiplySelf(DOMMatrixInit* other, BindingErrorState* errors);
  // While the matrix is 2D, `flag` becomes its is-2D flag: it can clear the flag, never set it.
  void ClearIs2DIfSet(bool flag) {
    if (is_2d_) is_2d_ = flag;
  }

  void SetEntry(int row, int column, double value);
  void set_is_2d(bool is_2d) { is_2d_ = is_2d; }
};

// A float 4 x 4 matrix (a canvas transform) as the doubles of a matrix record, entry for entry.
runtime_base::TransformMatrix ConvertFloatMatrix(const float (&matrix)[4][4]);

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_DOM_MATRIX_H_
