// Matrix: the 2D library's 3x3 transform (nine floats, row by row, and a cached type mask);
// Matrix44: the 4x4 transform stored column by column with its type computation.
//
//   gfx2d::Matrix m = gfx2d::Matrix::MakeTranslate(10, 0);
//   m.PreScale(2, 2);                                   // m = translate x scale
//   gfx2d::Point p = m.MapPoint({1, 1});                // (12, 2)
//   gfx2d::Matrix inverse;
//   if (m.Invert(&inverse)) { ... }
//
// The nine entries are scale-x, skew-x, translate-x, skew-y, scale-y, translate-y and the three
// perspective entries. The type mask has bits kTranslateMask (1), kScaleMask (2), kAffineMask (4,
// skew or rotation) and kPerspectiveMask (8); 0 is the identity. kStaleMask (0x80) marks a mask
// that must be recomputed (GetType does so). Setters keep the mask right; Set(index, value) marks
// it stale. Plain values.

#ifndef GFX2D_MATRIX_H_
#define GFX2D_MATRIX_H_

#include <stdint.h>

#include <array>

#include "gfx2d/geometry.h"

namespace gfx2d {

class Matrix {
 public:
  enum : int32_t {
    kIdentityMask = 0,
    kTranslateMask = 1,
    kScaleMask = 2,
    kAffineMask = 4,
    kPerspectiveMask = 8,
    kStaleMask = 0x80,
  };
  enum Index : int32_t {
    kScaleX = 0,
    kSkewX = 1,
    kTransX = 2,
    kSkewY = 3,
    kScaleY = 4,
    kTransY = 5,
    kPersp0 = 6,
    kPersp1 = 7,
    kPersp2 = 8,
  };

  Matrix() = default;
  static Matrix MakeTranslate(float dx, float dy);
  static Matrix MakeScale(float sx, float sy);
  // Rotation by `degrees` about the origin.
  static Matrix MakeRotate(float degrees);
  static Matrix MakeAll(float scale_x, float skew_x, float trans_x, float skew_y, float scale_y,
                        float trans_y, float persp0, float persp1, float persp2);
  // The matrix that maps `src` onto `dst`, scaling each axis to fill it. The identity's
  // counterpart of a failure: an empty `src` gives the zero scale matrix translated to dst.
  static Matrix MakeRectToRect(const Rect& src, const Rect& dst);
  // a x b: maps through b first, then a.
  static Matrix Concat(const Matrix& a, const Matrix& b);

  float operator[](int index) const { return m_[index]; }
  float Get(int index) const { return m_[index]; }
  void Set(int index, float value) {
    m_[index] = value;
    mask_ = kStaleMask;
  }
  const std::array<float, 9>& entries() const { return m_; }

  // The type mask, recomputing a stale one.
  int32_t GetType() const;
  // The stored mask as it stands (may hold kStaleMask).
  int32_t stored_mask() const { return mask_; }
  // Stores a mask as given (used to keep a stale mark).
  void SetStoredMask(int32_t mask) { mask_ = mask; }
  void RecomputeType() const { mask_ = ComputeType(); }
  int32_t ComputeType() const;

  bool IsIdentity() const { return GetType() == kIdentityMask; }
  bool HasPerspective() const { return GetType() & kPerspectiveMask; }
  // Only translation and scale (no skew, rotation or perspective).
  bool IsScaleTranslate() const { return !(GetType() & (kAffineMask | kPerspectiveMask)); }

  float scale_x() const { return m_[kScaleX]; }
  float scale_y() const { return m_[kScaleY]; }
  float skew_x() const { return m_[kSkewX]; }
  float skew_y() const { return m_[kSkewY]; }
  float trans_x() const { return m_[kTransX]; }
  float trans_y() const { return m_[kTransY]; }

  void Reset() { *this = Matrix(); }
  // this = this x other (other applies first).
  void PreConcat(const Matrix& other) { *this = Concat(*this, other); }
  // this = other x this.
  void PostConcat(const Matrix& other) { *this = Concat(other, *this); }
  void PreTranslate(float dx, float dy) { PreConcat(MakeTranslate(dx, dy)); }
  // this = this x scale(sx, sy): the first column and first perspective entry times sx, the
  // second column and second perspective entry times sy.
  void PreScale(float sx, float sy);

  // Maps a point, dividing by w for perspective (a point at w <= 0 maps to itself divided by a
  // tiny positive w, so it lands far away rather than mirrored).
  Point MapPoint(Point p) const;
  // The bounds of the four mapped corners, sorted.
  Rect MapRect(const Rect& r) const;
  // Maps (x, y, 1) and returns the homogeneous result.
  void MapHomogeneous(float x, float y, float out[3]) const;

  // The inverse into `out`; false (out untouched) when the matrix is singular or not finite.
  bool Invert(Matrix* out) const;
  // Splits an affine matrix into a positive scale (the column lengths) and the rest; false for a
  // perspective matrix or a column of near-zero or non-finite length.
  bool DecomposeScale(float* sx, float* sy) const;
  bool IsFinite() const;

  friend bool operator==(const Matrix& a, const Matrix& b) { return a.m_ == b.m_; }

 private:
  std::array<float, 9> m_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  mutable int32_t mask_ = kIdentityMask;
};

// A 4x4 transform, column-major: entries 0..3 are column 0 (rows 0 to 3).
class Matrix44 {
 public:
  Matrix44() = default;
  static Matrix44 FromColumnMajor(const float m[16]);
  static Matrix44 MakeTranslate(float dx, float dy, float dz);
  static Matrix44 MakeScale(float sx, float sy, float sz);

  float Get(int row, int column) const { return m_[column * 4 + row]; }
  void Set(int row, int column, float value) { m_[column * 4 + row] = value; }
  const std::array<float, 16>& column_major() const { return m_; }

  // The 3x3 type mask of the whole matrix: 0 identity; translate, scale, affine (any other
  // non-perspective entry, z included) and perspective bits as Matrix defines them.
  int32_t ComputeType() const;
  // The 2D matrix of rows and columns 0, 1 and 3, its mask marked stale.
  Matrix To3x3() const;
  // a x b.
  static Matrix44 Concat(const Matrix44& a, const Matrix44& b);

  friend bool operator==(const Matrix44&, const Matrix44&) = default;

 private:
  std::array<float, 16> m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace gfx2d

#endif  // GFX2D_MATRIX_H_
