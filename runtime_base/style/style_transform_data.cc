/*
 * Builds, compares and composes transform operations. The static constructors pack parameters into
 * the fixed slots of a TransformOperation; the small operation classes read those slots back with
 * From, multiply a matrix with Apply and repack with ToOperation. ApplyTransformOperations turns
 * each list entry into its own matrix through OperationMatrix, where percentages meet the box
 * size, and multiplies it on the right of the caller's matrix. Storage is m[column][row]
 * throughout, so translations sit in m[3], and right multiplication means that the last operation
 * in a list acts on a point first.
 */
#include "runtime_base/style/style_transform_data.h"

#include <math.h>

#include <cmath>

namespace runtime_base {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

// How many leading entries of `numbers` carry parameters for a kind. Matrix() copies this many and
// operator== compares this many, so a kind that gains a parameter must be counted here or the new
// value is neither copied nor compared. kRotate counts 6 because its point sits in entries 4 and
// 5, after the axis and the angle.
int NumberCount(TransformOperationKind kind) {
  switch (kind) {
    case TransformOperationKind::kMatrix3D:
      return 16;
    case TransformOperationKind::kMatrix:
      return 6;
    case TransformOperationKind::kRotate:
      return 6;
    case TransformOperationKind::kRotateX:
    case TransformOperationKind::kRotateY:
    case TransformOperationKind::kRotate3D:
      return 4;
    case TransformOperationKind::kScaleX:
    case TransformOperationKind::kScaleY:
    case TransformOperationKind::kScale:
    case TransformOperationKind::kScaleZ:
    case TransformOperationKind::kScale3D:
      return 3;
    case TransformOperationKind::kSkewX:
    case TransformOperationKind::kSkewY:
    case TransformOperationKind::kSkew:
      return 2;
    default:
      return 1;  // translations (z) and perspective
  }
}

// Tells operator== when the lengths x and y matter; the other kinds leave them at their defaults.
bool IsTranslation(TransformOperationKind kind) {
  return kind == TransformOperationKind::kTranslateX ||
         kind == TransformOperationKind::kTranslateY ||
         kind == TransformOperationKind::kTranslate ||
         kind == TransformOperationKind::kTranslateZ ||
         kind == TransformOperationKind::kTranslate3D;
}

// A length of a translation in pixels against `base`.
double Resolve(const Length& length, float base) {
  // Calculated lengths are evaluated against the same base as percentages: 50% of a base of 200
  // gives 100. A length that is neither calculated, percent nor fixed resolves to 0 and so moves
  // nothing.
  if (length.IsCalculated()) return length.Calculation().Evaluate(base);
  if (length.IsPercent()) return static_cast<double>(length.Value()) * base / 100;
  if (length.IsFixed()) return length.Value();
  return 0;
}

// Axis-angle rotation: the axis is scaled to unit length, then the nine upper entries follow from
// its cosine, sine and 1 - cosine. The signs of the sine terms fit m[column][row]: for the z axis
// and 90 degrees, m[0][1] is 1 and m[1][0] is -1, so (1, 0) goes to (0, 1). Swapping the indices
// would turn the other way.
TransformMatrix RotationMatrix(double x, double y, double z, double degrees) {
  TransformMatrix r;
  // A NaN component makes the length NaN, which the self-comparison in the test below catches, so
  // a NaN axis also yields the identity.
  double length = sqrt(x * x + y * y + z * z);
  // A zero axis names no direction: the rotation leaves points where they are.
  if (length == 0 || !(length == length)) return r;
  x /= length;
  y /= length;
  z /= length;
  double angle = degrees * kRadiansPerDegree;
  double c = cos(angle);
  double s = sin(angle);
  double t = 1 - c;
  r.m[0][0] = t * x * x + c;
  r.m[0][1] = t * x * y + s * z;
  r.m[0][2] = t * x * z - s * y;
  r.m[1][0] = t * x * y - s * z;
  r.m[1][1] = t * y * y + c;
  r.m[1][2] = t * y * z + s * x;
  r.m[2][0] = t * x * z + s * y;
  r.m[2][1] = t * y * z - s * x;
  r.m[2][2] = t * z * z + c;
  return r;
}

// The matrix of one operation on its own. It starts as the identity, so the Apply calls below,
// which multiply on the right, leave exactly the operation's own matrix in `r`. Width and height
// matter only to translations.
TransformMatrix OperationMatrix(const TransformOperation& op, float width, float height) {
  TransformMatrix r;
  const double* n = op.numbers;
  switch (op.kind) {
    case TransformOperationKind::kScaleX:
    case TransformOperationKind::kScaleY:
    case TransformOperationKind::kScale:
    case TransformOperationKind::kScaleZ:
    case TransformOperationKind::kScale3D:
      // All three factors are used for each scale kind, so a one-axis scale has to carry 1 for the
      // other axes; a 0 there would flatten the box.
      r.m[0][0] = n[0];
      r.m[1][1] = n[1];
      r.m[2][2] = n[2];
      break;
    case TransformOperationKind::kTranslateX:
    case TransformOperationKind::kTranslateY:
    case TransformOperationKind::kTranslate:
    case TransformOperationKind::kTranslateZ:
    case TransformOperationKind::kTranslate3D:
      // Column 3 holds the translation. x takes percentages of the width and y of the height,
      // while z is a plain number in n[0], not a Length.
      r.m[3][0] = Resolve(op.x, width);
      r.m[3][1] = Resolve(op.y, height);
      r.m[3][2] = n[0];
      break;
    case TransformOperationKind::kRotate:
      // A rotation about a point away from the origin needs the two extra translations. That path
      // reads only the angle and the point and turns about the z axis; with a point of (0, 0) the
      // stored axis is used instead.
      if (n[4] != 0 || n[5] != 0) {
        RotateAboutPointOperation::From(op).Apply(&r);
        return r;
      }
      return RotationMatrix(n[0], n[1], n[2], n[3]);
    case TransformOperationKind::kRotateX:
    case TransformOperationKind::kRotateY:
    case TransformOperationKind::kRotate3D:
      return RotationMatrix(n[0], n[1], n[2], n[3]);
    case TransformOperationKind::kSkewX:
    case TransformOperationKind::kSkewY:
    case TransformOperationKind::kSkew:
      SkewOperation::From(op).Apply(&r);
      break;
    case TransformOperationKind::kMatrix:
      AffineMatrixOperation::From(op).Apply(&r);
      break;
    case TransformOperationKind::kMatrix3D:
      MatrixOperation3D::From(op).Apply(&r);
      break;
    case TransformOperationKind::kPerspective:
      // With a distance of 0 or less Apply does nothing, so `r` stays the identity.
      PerspectiveOperation::From(op).Apply(&r);
      break;
  }
  return r;
}

}  // namespace

// The kind does not fill in unused axes: a kScaleX by 2 has to be passed as (2, 1, 1), since
// OperationMatrix and TransformOperationsAre3D read the numbers as stored.
TransformOperation TransformOperation::Scale(TransformOperationKind kind, double x, double y,
                                             double z) {
  TransformOperation op;
  op.kind = kind;
  op.numbers[0] = x;
  op.numbers[1] = y;
  op.numbers[2] = z;
  return op;
}

// The z distance goes to numbers[0], the only number slot a translation uses; x and y keep their
// units until a box size is known.
TransformOperation TransformOperation::Translate(TransformOperationKind kind, const Length& x,
                                                 const Length& y, double z) {
  TransformOperation op;
  op.kind = kind;
  op.x = x;
  op.y = y;
  op.numbers[0] = z;
  return op;
}

// Entries 4 and 5 stay 0, which OperationMatrix takes as a rotation about the origin. The axis is
// stored as given and normalized only when the matrix is built, so axes (0, 0, 1) and (0, 0, 2)
// compare unequal though they turn alike.
TransformOperation TransformOperation::Rotate(TransformOperationKind kind, double axis_x,
                                              double axis_y, double axis_z, double degrees) {
  TransformOperation op;
  op.kind = kind;
  op.numbers[0] = axis_x;
  op.numbers[1] = axis_y;
  op.numbers[2] = axis_z;
  op.numbers[3] = degrees;
  return op;
}

// The z axis is stored as well as the point, because a point of (0, 0) sends the operation down
// the plain axis path, where a zero axis would mean no rotation.
TransformOperation TransformOperation::RotateAboutPoint(double degrees, double x, double y) {
  TransformOperation op = Rotate(TransformOperationKind::kRotate, 0, 0, 1, degrees);
  op.numbers[4] = x;
  op.numbers[5] = y;
  return op;
}

// Both angles are stored and later applied whatever the kind, so a one-axis skew passes 0 for the
// other.
TransformOperation TransformOperation::Skew(TransformOperationKind kind, double x_degrees,
                                            double y_degrees) {
  TransformOperation op;
  op.kind = kind;
  op.numbers[0] = x_degrees;
  op.numbers[1] = y_degrees;
  return op;
}

// `numbers` must hold at least NumberCount(kind) values, as no length is passed; entries past that
// count stay 0.
TransformOperation TransformOperation::Matrix(TransformOperationKind kind, const double* numbers) {
  TransformOperation op;
  op.kind = kind;
  int count = NumberCount(kind);
  for (int i = 0; i < count; ++i) op.numbers[i] = numbers[i];
  return op;
}

TransformOperation TransformOperation::Perspective(double distance) {
  TransformOperation op;
  op.kind = TransformOperationKind::kPerspective;
  op.numbers[0] = distance;
  return op;
}

// Compares parameters, not effect: a kScaleX and a kScale that both hold (2, 1, 1) give the same
// matrix but are unequal.
bool TransformOperation::operator==(const TransformOperation& other) const {
  if (kind != other.kind) return false;
  if (IsTranslation(kind) && !(x == other.x && y == other.y)) return false;
  int count = NumberCount(kind);
  for (int i = 0; i < count; ++i) {
    if (!(numbers[i] == other.numbers[i])) return false;
  }
  return true;
}

// --- Operations of their own parameters ---

SkewOperation SkewOperation::From(const TransformOperation& operation) {
  // The kind is carried along so that ToOperation gives back the same one of the three skew kinds;
  // it has no effect on the matrix.
  return SkewOperation(operation.kind, operation.numbers[0], operation.numbers[1]);
}

void SkewOperation::Apply(TransformMatrix* matrix) const { matrix->Skew(x_angle_, y_angle_); }

TransformOperation SkewOperation::ToOperation() const {
  return TransformOperation::Skew(kind_, x_angle_, y_angle_);
}

bool SkewOperation::operator==(const SkewOperation& other) const {
  return kind_ == other.kind_ && x_angle_ == other.x_angle_ && y_angle_ == other.y_angle_;
}

AffineMatrixOperation AffineMatrixOperation::From(const TransformOperation& operation) {
  const double* n = operation.numbers;
  return AffineMatrixOperation(n[0], n[1], n[2], n[3], n[4], n[5]);
}

// a and b fill column 0, c and d column 1, e and f the translation column, so a point (x, y) goes
// to (a*x + c*y + e, b*x + d*y + f). The z row and column stay those of the identity.
void AffineMatrixOperation::Apply(TransformMatrix* matrix) const {
  TransformMatrix t;
  t.m[0][0] = a_;
  t.m[0][1] = b_;
  t.m[1][0] = c_;
  t.m[1][1] = d_;
  t.m[3][0] = e_;
  t.m[3][1] = f_;
  matrix->Multiply(t);
}

TransformOperation AffineMatrixOperation::ToOperation() const {
  const double numbers[6] = {a_, b_, c_, d_, e_, f_};
  return TransformOperation::Matrix(TransformOperationKind::kMatrix, numbers);
}

bool AffineMatrixOperation::operator==(const AffineMatrixOperation& other) const {
  return a_ == other.a_ && b_ == other.b_ && c_ == other.c_ && d_ == other.d_ && e_ == other.e_ &&
         f_ == other.f_;
}

// `numbers` must point to sixteen values. Entry i lands in column i / 4, row i % 4, so
// numbers[12..14] become the translation m[3][0..2].
MatrixOperation3D::MatrixOperation3D(const double* numbers) {
  for (int i = 0; i < 16; ++i) matrix_.m[i / 4][i % 4] = numbers[i];
}

MatrixOperation3D::MatrixOperation3D(const TransformMatrix& matrix) : matrix_(matrix) {}

MatrixOperation3D MatrixOperation3D::From(const TransformOperation& operation) {
  return MatrixOperation3D(operation.numbers);
}

void MatrixOperation3D::Apply(TransformMatrix* matrix) const { matrix->Multiply(matrix_); }

TransformOperation MatrixOperation3D::ToOperation() const {
  double numbers[16];
  // The same index mapping as in the constructor, so a round trip through From keeps each entry in
  // place.
  for (int i = 0; i < 16; ++i) numbers[i] = matrix_.m[i / 4][i % 4];
  return TransformOperation::Matrix(TransformOperationKind::kMatrix3D, numbers);
}

bool MatrixOperation3D::operator==(const MatrixOperation3D& other) const {
  for (int i = 0; i < 16; ++i) {
    if (!(matrix_.m[i / 4][i % 4] == other.matrix_.m[i / 4][i % 4])) return false;
  }
  return true;
}

PerspectiveOperation PerspectiveOperation::From(const TransformOperation& operation) {
  return PerspectiveOperation(operation.numbers[0]);
}

void PerspectiveOperation::Apply(TransformMatrix* matrix) const {
  // A distance of zero (or less) puts the viewer nowhere: no perspective.
  if (!(distance_ > 0)) return;
  TransformMatrix t;
  // This entry makes w = 1 - z / distance for a point at depth z. With a distance of 100 and z =
  // 50, w is 0.5, and dividing by it draws the point twice as large.
  t.m[2][3] = -1 / distance_;
  matrix->Multiply(t);
}

TransformOperation PerspectiveOperation::ToOperation() const {
  return TransformOperation::Perspective(distance_);
}

bool PerspectiveOperation::operator==(const PerspectiveOperation& other) const {
  return distance_ == other.distance_;
}

RotateAboutPointOperation RotateAboutPointOperation::From(const TransformOperation& operation) {
  return RotateAboutPointOperation(operation.numbers[3], operation.numbers[4],
                                   operation.numbers[5]);
}

void RotateAboutPointOperation::Apply(TransformMatrix* matrix) const {
  // Move the point to the origin, turn, and move it back.
  matrix->Translate3d(x_, y_, 0);
  // Each call multiplies on the right, so a point meets them in reverse: the last translation
  // first, then the turn, then the first translation. For 90 degrees about (10, 0), the origin
  // goes to (-10, 0), then (0, -10), then (10, -10), while (10, 0) itself stays put. Exchanging
  // the two translations would turn about (-x, -y).
  matrix->RotateAxisAngle(0, 0, 1, angle_);
  matrix->Translate3d(-x_, -y_, 0);
}

TransformOperation RotateAboutPointOperation::ToOperation() const {
  return TransformOperation::RotateAboutPoint(angle_, x_, y_);
}

bool RotateAboutPointOperation::operator==(const RotateAboutPointOperation& other) const {
  return angle_ == other.angle_ && x_ == other.x_ && y_ == other.y_;
}

// Decides by kind and stored numbers, without building a matrix, and stops at the first operation
// that counts as 3D. An empty list is flat.
bool TransformOperationsAre3D(const TransformOperationList& operations) {
  for (const TransformOperation& op : operations) {
    const double* n = op.numbers;
    switch (op.kind) {
      case TransformOperationKind::kScaleZ:
      case TransformOperationKind::kScale3D:
        // A 3D function with flat values stays 2D: a z factor of 1 here and a z distance of 0
        // below change no depth.
        if (n[2] != 1) return true;
        break;
      case TransformOperationKind::kTranslateZ:
      case TransformOperationKind::kTranslate3D:
        if (n[0] != 0) return true;
        break;
      case TransformOperationKind::kRotateX:
      case TransformOperationKind::kRotateY:
      case TransformOperationKind::kRotate3D:
        // Only the axis is tested, not the angle, so a turn of 0 degrees about the x axis still
        // counts as 3D, while one about the z axis does not.
        if (n[0] != 0 || n[1] != 0) return true;
        break;
      case TransformOperationKind::kMatrix3D:
      case TransformOperationKind::kPerspective:
        // These two count by kind alone, whatever their numbers are, even an identity matrix.
        return true;
      default:
        break;
    }
  }
  return false;
}

// The product is gathered in a separate matrix because each sum still needs the old entries of
// this one, and `other` may be this same matrix.
void TransformMatrix::Multiply(const TransformMatrix& other) {
  TransformMatrix product;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      // Row `row` of this matrix times column `column` of the other; the index order looks swapped
      // because the first index is the column.
      for (int k = 0; k < 4; ++k) sum += m[k][row] * other.m[column][k];
      product.m[column][row] = sum;
    }
  }
  *this = product;
}

// Ten entries must equal those of the identity exactly, with no tolerance. The six left free are
// m[0][0..1], m[1][0..1] and m[3][0..1], which hold a to f.
bool TransformMatrix::IsAffine() const {
  return m[0][2] == 0 && m[0][3] == 0 && m[1][2] == 0 && m[1][3] == 0 && m[2][0] == 0 &&
         m[2][1] == 0 && m[2][2] == 1 && m[2][3] == 0 && m[3][2] == 0 && m[3][3] == 1;
}

// The move happens in the coordinates already set up by this matrix: after Scale3d(2, 2, 1), a
// Translate3d(10, 0, 0) shifts by 20.
void TransformMatrix::Translate3d(double x, double y, double z) {
  TransformMatrix t;
  t.m[3][0] = x;
  t.m[3][1] = y;
  t.m[3][2] = z;
  Multiply(t);
}

void TransformMatrix::Scale3d(double sx, double sy, double sz) {
  TransformMatrix t;
  t.m[0][0] = sx;
  t.m[1][1] = sy;
  t.m[2][2] = sz;
  Multiply(t);
}

// Rotations about different axes do not commute, so the order of these lines is part of the
// result. A point is turned about x first, then y, then z.
void TransformMatrix::Rotate3d(double rx, double ry, double rz) {
  Multiply(RotationMatrix(0, 0, 1, rz));
  Multiply(RotationMatrix(0, 1, 0, ry));
  Multiply(RotationMatrix(1, 0, 0, rx));
}

void TransformMatrix::RotateAxisAngle(double x, double y, double z, double degrees) {
  Multiply(RotationMatrix(x, y, z, degrees));
}

// x grows by y * tan(x_degrees) and y by x * tan(y_degrees): with 45 and 0, the point (0, 10) goes
// to about (10, 10). Both tangents go into one matrix, which is not the same as one skew
// multiplied by the other.
void TransformMatrix::Skew(double x_degrees, double y_degrees) {
  TransformMatrix t;
  t.m[1][0] = tan(x_degrees * kRadiansPerDegree);
  t.m[0][1] = tan(y_degrees * kRadiansPerDegree);
  Multiply(t);
}

bool TransformMatrix::Invert(TransformMatrix* out) const {
  // Cofactor expansion over the sixteen entries taken row-major (a[row * 4 + column]).
  double a[16];
  for (int row = 0; row < 4; ++row) {
    // The copy swaps the indices to row-major and also frees the rest of the method from reading
    // `m`, so `out` may point to this matrix.
    for (int column = 0; column < 4; ++column) a[row * 4 + column] = m[column][row];
  }
  double inv[16];
  // inv collects the adjugate, that is, the cofactors already transposed: entry 4 is the cofactor
  // of a[1], entry 1 that of a[4]. Dividing by the determinant is then all that remains.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expansion along the first row: the cofactors of a[0..3] are inv[0], inv[4], inv[8] and
  // inv[12]. For a scale by (2, 4, 1) the determinant is 8 and inv[0] is 4, so the inverse gets 4
  // / 8 = 0.5 on x.
  double determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Tested before the first write, which is what keeps `out` unchanged on failure. A NaN entry
  // that reaches the determinant fails the finite test; a scale by 0 fails the zero test.
  if (determinant == 0 || !std::isfinite(determinant)) return false;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      out->m[column][row] = inv[row * 4 + column] / determinant;
    }
  }
  return true;
}

// The matrix is extended, not reset, so the caller chooses the start: the identity, or a transform
// that the list should come after. An empty list leaves it as it is. For a translation by 10
// followed by a scale by 2, x = 1 is first doubled and then moved, giving 12.
void ApplyTransformOperations(const TransformOperationList& operations, float width, float height,
                              TransformMatrix* matrix) {
  for (const TransformOperation& op : operations) {
    matrix->Multiply(OperationMatrix(op, width, height));
  }
}

}  // namespace runtime_base
