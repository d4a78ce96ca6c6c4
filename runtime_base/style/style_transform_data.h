// The transform of a computed style: the list of transform operations with their lengths, the
// transform origin, and the composition of the list into a 4x4 matrix for a box of a given size.
//
//   TransformOperation move = TransformOperation::Translate(Length::Percent(50), Length::Fixed(4),
//   0); TransformMatrix matrix; ApplyTransformOperations(data.operations, 200, 100, &matrix);   //
//   x: 100px, y: 4px
//
// Lengths stay unresolved in the style (a percentage of a translation is of the box's border box
// size), so the matrix is composed against the size that layout gives. Angles are in degrees,
// distances in zoomed pixels. Plain values; the record is shared between styles like the other
// groups.

#ifndef RUNTIME_BASE_STYLE_STYLE_TRANSFORM_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_TRANSFORM_DATA_H_

#include <stdint.h>

#include <optional>
#include <vector>

#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

enum class TransformOperationKind : int32_t {
  kScaleX = 0,
  kScaleY = 1,
  kScale = 2,
  kTranslateX = 3,
  kTranslateY = 4,
  kTranslate = 5,
  kRotate = 6,
  kSkewX = 7,
  kSkewY = 8,
  kSkew = 9,
  kMatrix = 10,
  kScaleZ = 11,
  kScale3D = 12,
  kTranslateZ = 13,
  kTranslate3D = 14,
  kRotateX = 15,
  kRotateY = 16,
  kRotate3D = 17,
  kMatrix3D = 18,
  kPerspective = 19,
};

// One operation. Which numbers it uses follows from its kind:
//   scales: numbers[0..2] x, y, z;  rotations: numbers[0..2] the axis, numbers[3] the angle
//   (a kRotate about a point also numbers[4..5], the point in pixels: 0, 0 for the origin);
//   skews: numbers[0..1] the x and y angles;  kMatrix: numbers[0..5] a..f;
//   kMatrix3D: numbers[0..15] in column order;  kPerspective: numbers[0] the distance;
//   translations: x and y, and numbers[0] the z distance.
struct TransformOperation {
  TransformOperationKind kind = TransformOperationKind::kScale;
  Length x = Length::Fixed(0);
  Length y = Length::Fixed(0);
  double numbers[16] = {};

  static TransformOperation Scale(TransformOperationKind kind, double x, double y, double z);
  static TransformOperation Translate(TransformOperationKind kind, const Length& x, const Length& y,
                                      double z);
  static TransformOperation Rotate(TransformOperationKind kind, double axis_x, double axis_y,
                                   double axis_z, double degrees);
  // A rotation in the plane about the point (x, y), in pixels from the transform origin.
  static TransformOperation RotateAboutPoint(double degrees, double x, double y);
  static TransformOperation Skew(TransformOperationKind kind, double x_degrees, double y_degrees);
  // Six numbers for kMatrix, sixteen for kMatrix3D.
  static TransformOperation Matrix(TransformOperationKind kind, const double* numbers);
  static TransformOperation Perspective(double distance);

  // Same kind and every parameter equal (a NaN is never equal).
  bool operator==(const TransformOperation& other) const;
};

using TransformOperationList = std::vector<TransformOperation>;

// Whether the list moves a point out of the plane or gives it depth.
bool TransformOperationsAre3D(const TransformOperationList& operations);

// A 4x4 matrix, m[column][row], mapping column vectors.
struct TransformMatrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  // this = this x other.
  void Multiply(const TransformMatrix& other);
  // Whether the matrix is a 2D affine transform (a, b, c, d, e, f); a NaN anywhere in the
  // entries it tests makes it not affine.
  bool IsAffine() const;

  // Each multiplies this matrix on the right by one elementary transform, as a transform list
  // applies its functions left to right. Angles are in degrees.
  void Translate3d(double x, double y, double z);
  void Scale3d(double sx, double sy, double sz);
  // About the z axis by rz, then the y axis by ry, then the x axis by rx.
  void Rotate3d(double rx, double ry, double rz);
  // About the axis (x, y, z), which need not be of unit length; a zero axis leaves it unchanged.
  void RotateAxisAngle(double x, double y, double z, double degrees);
  void Skew(double x_degrees, double y_degrees);
  // Writes the inverse into `out` and answers true; false, leaving `out` alone, when the matrix
  // has no inverse (a zero or non-finite determinant).
  [[nodiscard]] bool Invert(TransformMatrix* out) const;
};

// The operations that take no length, each as a record of its own parameters: the transform
// conversion builds them from a function's arguments and stores them in a list as
// TransformOperations (ToOperation); composing a list reads them back (From) and multiplies a
// matrix by each (Apply). Two records are equal when every parameter is (a NaN never is).

// A skew by two angles in degrees (kSkewX, kSkewY or kSkew).
class SkewOperation {
 public:
  SkewOperation(TransformOperationKind kind, double x_angle, double y_angle)
      : x_angle_(x_angle), y_angle_(y_angle), kind_(kind) {}
  static SkewOperation From(const TransformOperation& operation);

  TransformOperationKind Kind() const { return kind_; }
  double x_angle() const { return x_angle_; }
  double y_angle() const { return y_angle_; }
  void Apply(TransformMatrix* matrix) const;
  TransformOperation ToOperation() const;
  bool operator==(const SkewOperation& other) const;

 private:
  double x_angle_;
  double y_angle_;
  TransformOperationKind kind_;
};

// A 2D matrix (a, b, c, d, e, f): it multiplies as the 4x4 matrix with rows (a, b, 0, 0),
// (c, d, 0, 0), (0, 0, 1, 0), (e, f, 0, 1).
class AffineMatrixOperation {
 public:
  AffineMatrixOperation(double a, double b, double c, double d, double e, double f)
      : a_(a), b_(b), c_(c), d_(d), e_(e), f_(f) {}
  static AffineMatrixOperation From(const TransformOperation& operation);

  TransformOperationKind Kind() const { return TransformOperationKind::kMatrix; }
  double a() const { return a_; }
  double b() const { return b_; }
  double c() const { return c_; }
  double d() const { return d_; }
  double e() const { return e_; }
  double f() const { return f_; }
  void Apply(TransformMatrix* matrix) const;
  TransformOperation ToOperation() const;
  bool operator==(const AffineMatrixOperation& other) const;

 private:
  double a_, b_, c_, d_, e_, f_;
};

// A 4x4 matrix of sixteen numbers in column order; entries start as the identity and the given
// numbers overwrite them.
class MatrixOperation3D {
 public:
  explicit MatrixOperation3D(const double* numbers);
  explicit MatrixOperation3D(const TransformMatrix& matrix);
  static MatrixOperation3D From(const TransformOperation& operation);

  TransformOperationKind Kind() const { return TransformOperationKind::kMatrix3D; }
  const TransformMatrix& matrix() const { return matrix_; }
  void Apply(TransformMatrix* matrix) const;
  TransformOperation ToOperation() const;
  bool operator==(const MatrixOperation3D& other) const;

 private:
  TransformMatrix matrix_;
};

// A viewer at `distance` pixels in front of the plane; a distance of 0 or less puts the viewer
// nowhere and leaves the matrix as it is.
class PerspectiveOperation {
 public:
  explicit PerspectiveOperation(double distance) : distance_(distance) {}
  static PerspectiveOperation From(const TransformOperation& operation);

  TransformOperationKind Kind() const { return TransformOperationKind::kPerspective; }
  double distance() const { return distance_; }
  void Apply(TransformMatrix* matrix) const;
  TransformOperation ToOperation() const;
  bool operator==(const PerspectiveOperation& other) const;

 private:
  double distance_;
};

// A rotation in the plane by `angle` degrees about the point (x, y), in pixels from the origin.
class RotateAboutPointOperation {
 public:
  RotateAboutPointOperation(double angle, double x, double y) : angle_(angle), x_(x), y_(y) {}
  static RotateAboutPointOperation From(const TransformOperation& operation);

  TransformOperationKind Kind() const { return TransformOperationKind::kRotate; }
  double angle() const { return angle_; }
  double x() const { return x_; }
  double y() const { return y_; }
  void Apply(TransformMatrix* matrix) const;
  TransformOperation ToOperation() const;
  bool operator==(const RotateAboutPointOperation& other) const;

 private:
  double angle_;
  double x_;
  double y_;
};

// Multiplies `matrix` by each operation in order; translations resolve percentages against
// `width` and `height` (pixels).
void ApplyTransformOperations(const TransformOperationList& operations, float width, float height,
                              TransformMatrix* matrix);

// The individual transform properties, each absent ("none") until a declaration sets it. The
// translation keeps its lengths unresolved like a translate operation (zoomed pixels, z in
// zoomed pixels); the rotation is about an axis that need not be of unit length, in degrees.
struct TranslateRecord {
  Length x = Length::Fixed(0);
  Length y = Length::Fixed(0);
  float z = 0;
  bool operator==(const TranslateRecord& other) const = default;
};

struct AxisAngleRotation {
  double axis_x = 0;
  double axis_y = 0;
  double axis_z = 1;
  double angle = 0;
  bool operator==(const AxisAngleRotation& other) const = default;
};

struct ScaleRecord {
  double x = 1;
  double y = 1;
  double z = 1;
  bool operator==(const ScaleRecord& other) const = default;
};

inline constexpr uint32_t kOffsetRotateAuto = 0;
inline constexpr uint32_t kOffsetRotateFixed = 1;

// The transform of a style (ExtraData::transform): its operations, its origin, the offset
// rotation and the individual translation, rotation and scale.
class TransformData : public StyleDataGroup<TransformData> {
 public:
  TransformOperationList operations;
  Length origin_x = Length::Percent(50);
  Length origin_y = Length::Percent(50);
  float origin_z = 0;
  // The rotation of a box placed along its offset path: an angle in degrees and its kind word,
  // kOffsetRotateAuto (the path's direction plus the angle) or kOffsetRotateFixed (the angle
  // alone). The initial rotation is the path's direction.
  float offset_rotate_angle = 0;
  uint32_t offset_rotate_kind = 0;
  std::optional<TranslateRecord> translate;
  std::optional<AxisAngleRotation> rotate;
  std::optional<ScaleRecord> scale;

  bool operator==(const TransformData& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_TRANSFORM_DATA_H_
