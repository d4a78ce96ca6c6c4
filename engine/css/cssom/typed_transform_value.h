// The typed transform: TypedTransformValue, an ordered list of TypedTransformComponents
// (translation, rotation, scale, skew, perspective and matrix components), each holding typed
// numeric values, and their conversions from and to parsed transform lists.
//
//   TypedTransformValue* typed = TypedTransformValue::FromStyleValue(*parsed);  // null: no form
//   const StyleValue* back = typed->ToStyleValue();                             // a space list
//   TypedTranslate* move = TypedTranslate::Create(x, y, nullptr, &errors);      // 2D
//
// Reading a parsed list converts perspective, the rotations, the scales and the skews; a
// translation or matrix function, a calculated argument where a component needs a plain one, or
// anything but a function makes the whole list unconvertible (null). Writing always succeeds for
// components made through the checked constructors, which refuse percentages where the
// component takes none (type error, code 1001). Function keyword ids are those of the style
// tables (kKeywordMatrix ... kKeywordTranslate3d). Collected and immutable; main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_TRANSFORM_VALUE_H_
#define ENGINE_CSS_CSSOM_TYPED_TRANSFORM_VALUE_H_

#include <stdint.h>

#include <vector>

#include "engine/css/cssom/typed_style_value.h"

namespace engine {

class FunctionStyleValue;
class StyleValueList;
struct TransformMatrix;

class TypedTransformComponent : public TypedStyleValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  enum class Type : int32_t { kTranslate, kRotate, kScale, kSkew, kPerspective, kMatrix };

  // The component of a parsed transform function: perspective, rotate*, scale* and skew* only;
  // null for any other value.
  static TypedTransformComponent* FromStyleValue(const StyleValue& value);

  virtual Type ComponentType() const = 0;
  // Whether the component is two-dimensional.
  virtual bool Is2D() const { return true; }
  TypedValueKind Kind() const override { return TypedValueKind::kTransformComponent; }
};

class TypedTransformValue final : public TypedStyleValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit TypedTransformValue(std::vector<TypedTransformComponent*> components)
      : components_(std::move(components)) {}

  // Null for a value that is not a list, or when an item has no component.
  static TypedTransformValue* FromStyleValue(const StyleValue& value);

  const std::vector<TypedTransformComponent*>& components() const { return components_; }
  TypedValueKind Kind() const override { return TypedValueKind::kTransform; }
  // A space-separated list of each component's function, in order; null when a component has
  // no parsed form.
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  std::vector<TypedTransformComponent*> components_;
};

// translate(x, y) or translate3d(x, y, z).
class TypedTranslate final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedTranslate(TypedNumericValue* x, TypedNumericValue* y, TypedNumericValue* z)
      : x_(x), y_(y), z_(z) {}

  // `z` null for a 2D translation; a z that contains a percentage is refused with a type error.
  static TypedTranslate* Create(TypedNumericValue* x, TypedNumericValue* y, TypedNumericValue* z,
                                BindingErrorState* errors);

  TypedNumericValue* x() const { return x_; }
  TypedNumericValue* y() const { return y_; }
  TypedNumericValue* z() const { return z_; }
  Type ComponentType() const override { return Type::kTranslate; }
  bool Is2D() const override { return z_ == nullptr; }
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  TypedNumericValue* x_;
  TypedNumericValue* y_;
  TypedNumericValue* z_;
};

// skew(ax, ay), read from skew, skewX and skewY.
class TypedSkew final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedSkew(TypedNumericValue* ax, TypedNumericValue* ay) : ax_(ax), ay_(ay) {}

  static TypedSkew* Create(TypedNumericValue* ax, TypedNumericValue* ay);
  // Ids 653..655 with plain (not calculated) angles; null otherwise.
  static TypedSkew* FromStyleValue(const FunctionStyleValue& function);

  TypedNumericValue* ax() const { return ax_; }
  TypedNumericValue* ay() const { return ay_; }
  Type ComponentType() const override { return Type::kSkew; }
  // Always the two-angle skew().
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  TypedNumericValue* ax_;
  TypedNumericValue* ay_;
};

// perspective(length).
class TypedPerspective final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit TypedPerspective(TypedNumericValue* length) : length_(length) {}

  // A length that contains a percentage is refused with a type error.
  static TypedPerspective* Create(TypedNumericValue* length, BindingErrorState* errors);
  // Id 642; a calculated argument is held as its sum of lengths, and one with no such sum
  // gives null.
  static TypedPerspective* FromStyleValue(const FunctionStyleValue& function);

  TypedNumericValue* length() const { return length_; }
  Type ComponentType() const override { return Type::kPerspective; }
  bool Is2D() const override { return false; }
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  TypedNumericValue* length_;
};

// scale(x, y) or scale3d(x, y, z); a 2D scale has z = 1.
class TypedScale final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedScale(double x, double y, double z, bool is_2d) : x_(x), y_(y), z_(z), is_2d_(is_2d) {}

  static TypedScale* Create2D(double x, double y);
  static TypedScale* Create(double x, double y, double z);
  // scale (one or two numbers; one number n scales (n, n)).
  static TypedScale* FromScaleFunction(const FunctionStyleValue& function);
  // scaleX, scaleY and scaleZ.
  static TypedScale* FromSingleAxisScale(const FunctionStyleValue& function);
  static TypedScale* FromScale3d(const FunctionStyleValue& function);

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  Type ComponentType() const override { return Type::kScale; }
  bool Is2D() const override { return is_2d_; }
  // scale(x, y) when 2D, else scale3d(x, y, z).
  const StyleValue* ToStyleValue() const override;

 private:
  double x_;
  double y_;
  double z_;
  bool is_2d_;
};

// rotate(angle), or rotate3d(x, y, z, angle) about an axis.
class TypedRotate final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedRotate(TypedUnitValue* angle, double x, double y, double z, bool is_2d)
      : angle_(angle), x_(x), y_(y), z_(z), is_2d_(is_2d) {}

  static TypedRotate* Create2D(TypedUnitValue* angle);
  static TypedRotate* Create(double x, double y, double z, TypedUnitValue* angle);
  // Ids 643..647: rotate and rotate3d need a plain angle; rotateX/Y/Z any plain number.
  static TypedRotate* FromStyleValue(const FunctionStyleValue& function);

  TypedUnitValue* angle() const { return angle_; }
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  Type ComponentType() const override { return Type::kRotate; }
  bool Is2D() const override { return is_2d_; }
  // rotate(angle) when 2D, else rotate3d(x, y, z, angle).
  const StyleValue* ToStyleValue() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  TypedUnitValue* angle_;
  double x_;
  double y_;
  double z_;
  bool is_2d_;
};

// matrix(a, b, c, d, e, f) or matrix3d(...): owns its matrix record (sixteen doubles in row
// order, engine/heap/transform_matrix.h).
class TypedMatrixComponent final : public TypedTransformComponent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Takes over `matrix` (not null).
  TypedMatrixComponent(TransformMatrix* matrix, bool is_2d) : matrix_(matrix), is_2d_(is_2d) {}
  ~TypedMatrixComponent() override;

  static TypedMatrixComponent* Create(TransformMatrix* matrix, bool is_2d);

  const TransformMatrix& matrix() const { return *matrix_; }
  Type ComponentType() const override { return Type::kMatrix; }
  bool Is2D() const override { return is_2d_; }
  // matrix(m11, m12, m21, m22, m41, m42) when 2D, else matrix3d of all sixteen in row order.
  const StyleValue* ToStyleValue() const override;

 private:
  TransformMatrix* matrix_;
  bool is_2d_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_TRANSFORM_VALUE_H_
