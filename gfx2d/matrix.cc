/*
 * Builds, multiplies, inverts and applies 3x3 float transforms, and builds, classifies and
 * multiplies 4x4 ones that can be flattened to 3x3. Points are column vectors, so the right-hand
 * factor of a product applies first. The 3x3 type carries a cached mask that point and rectangle
 * mapping use to pick a short or a general path, so code that writes the entries directly must
 * also refresh that mask or mark it stale. Products and determinants are worked out in double and
 * rounded to float at the end.
 */
#include "gfx2d/matrix.h"

#include <cmath>
#include <numbers>

namespace gfx2d {

Matrix Matrix::MakeAll(float scale_x, float skew_x, float trans_x, float skew_y, float scale_y,
                       float trans_y, float persp0, float persp1, float persp2) {
  Matrix m;
  m.m_ = {scale_x, skew_x, trans_x, skew_y, scale_y, trans_y, persp0, persp1, persp2};
  // A new matrix holds the identity mask; without this step MapRect would treat a rotation as
  // plain scale and translation.
  m.RecomputeType();
  return m;
}

Matrix Matrix::MakeTranslate(float dx, float dy) { return MakeAll(1, 0, dx, 0, 1, dy, 0, 0, 1); }

Matrix Matrix::MakeScale(float sx, float sy) { return MakeAll(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

Matrix Matrix::MakeRotate(float degrees) {
  double radians = degrees * std::numbers::pi / 180.0;
  float s = static_cast<float>(std::sin(radians));
  float c = static_cast<float>(std::cos(radians));
  // Snap tiny values so that quarter turns stay exact.
  if (std::fabs(s) < 1e-7f) s = 0;
  // At 90 degrees the cosine comes out near 6e-17. Left in, a 4 x 2 rectangle turned about the
  // origin would end at x = 2.4e-16 instead of 0.
  if (std::fabs(c) < 1e-7f) c = 0;
  return MakeAll(c, -s, 0, s, c, 0, 0, 0, 1);
}

Matrix Matrix::MakeRectToRect(const Rect& src, const Rect& dst) {
  // Tested before the divisions by the source's width and height; every point then lands on dst's
  // top left corner.
  if (src.IsEmpty()) return MakeAll(0, 0, dst.left, 0, 0, dst.top, 0, 0, 1);
  float sx = dst.width() / src.width();
  float sy = dst.height() / src.height();
  // The translation cancels the scaled source origin. From (10, 10, 20, 30) to (0, 0, 100, 40), sx
  // is 10 and the x translation is 0 - 10 x 10 = -100, so x = 10 maps to 0 and x = 20 to 100.
  return MakeAll(sx, 0, dst.left - src.left * sx, 0, sy, dst.top - src.top * sy, 0, 0, 1);
}

Matrix Matrix::Concat(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += double{a.m_[row * 3 + k]} * b.m_[k * 3 + col];
      r.m_[row * 3 + col] = static_cast<float>(sum);
    }
  }
  r.RecomputeType();
  return r;
}

int32_t Matrix::GetType() const {
  // This const method writes the cache when the mask is stale, so threads sharing a matrix need
  // its type resolved beforehand.
  if (mask_ & kStaleMask) mask_ = ComputeType();
  return mask_;
}

int32_t Matrix::ComputeType() const {
  // A last entry other than 1 counts as perspective even with the other two at 0, because the
  // result then still needs dividing by w. All four bits are set, giving 0x0f.
  if (m_[kPersp0] != 0 || m_[kPersp1] != 0 || m_[kPersp2] != 1) {
    return kTranslateMask | kScaleMask | kAffineMask | kPerspectiveMask;
  }
  int32_t mask = 0;
  if (m_[kTransX] != 0 || m_[kTransY] != 0) mask |= kTranslateMask;
  // Skew sets the scale bit as well, even when both diagonal entries are 1.
  if (m_[kSkewX] != 0 || m_[kSkewY] != 0) mask |= kAffineMask | kScaleMask;
  if (m_[kScaleX] != 1 || m_[kScaleY] != 1) mask |= kScaleMask;
  return mask;
}

void Matrix::PreScale(float sx, float sy) {
  if (sx == 1 && sy == 1) return;
  m_[kScaleX] *= sx;
  m_[kSkewY] *= sx;
  m_[kPersp0] *= sx;
  m_[kSkewX] *= sy;
  m_[kScaleY] *= sy;
  m_[kPersp1] *= sy;
  int32_t mask = GetType();
  // The scale bit goes only when both factors are back at exactly 1, as when 0.5 is scaled by 2.
  // Skewed and perspective matrices keep it, since ComputeType sets it for them whatever the
  // diagonal holds.
  if (m_[kScaleX] == 1 && m_[kScaleY] == 1 && !(mask & (kAffineMask | kPerspectiveMask))) {
    mask_ = mask & ~kScaleMask;
  } else {
    mask_ = mask | kScaleMask;
  }
}

void Matrix::MapHomogeneous(float x, float y, float out[3]) const {
  out[0] = m_[0] * x + m_[1] * y + m_[2];
  out[1] = m_[3] * x + m_[4] * y + m_[5];
  out[2] = m_[6] * x + m_[7] * y + m_[8];
}

Point Matrix::MapPoint(Point p) const {
  float h[3];
  MapHomogeneous(p.x, p.y, h);
  if (!(GetType() & kPerspectiveMask)) return {h[0], h[1]};
  // A w of -2 is replaced by 1e-6, so h[0] = 3 gives about 3,000,000 and not -1.5; a zero or NaN w
  // takes the same branch.
  float w = h[2] > 1e-6f ? h[2] : 1e-6f;
  return {h[0] / w, h[1] / w};
}

Rect Matrix::MapRect(const Rect& r) const {
  if (IsScaleTranslate()) {
    // Two opposite corners are enough without skew, but a negative scale swaps edges: 0..4 scaled
    // by -1 gives 0..-4, which the sort turns into -4..0.
    return Rect{r.left * m_[0] + m_[2], r.top * m_[4] + m_[5], r.right * m_[0] + m_[2],
                r.bottom * m_[4] + m_[5]}
        .MakeSorted();
  }
  Point corners[4] = {MapPoint({r.left, r.top}), MapPoint({r.right, r.top}),
                      MapPoint({r.right, r.bottom}), MapPoint({r.left, r.bottom})};
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& c : corners) {
    out.left = std::min(out.left, c.x);
    out.top = std::min(out.top, c.y);
    out.right = std::max(out.right, c.x);
    out.bottom = std::max(out.bottom, c.y);
  }
  return out;
}

bool Matrix::IsFinite() const {
  for (float v : m_) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool Matrix::Invert(Matrix* out) const {
  const auto& m = m_;
  double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  // Cofactors of the first row serve twice: for the determinant here and as the first column of
  // the inverse below.
  double c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
  double det = a * c00 + b * c01 + c * c02;
  // The limit is absolute, so a matrix scaling both axes by 1e-7 (determinant 1e-14) counts as
  // singular.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double inv = 1.0 / det;
  Matrix r;
  r.m_ = {static_cast<float>(c00 * inv),
          static_cast<float>(-(b * i - c * h) * inv),
          static_cast<float>((b * f - c * e) * inv),
          static_cast<float>(c01 * inv),
          static_cast<float>((a * i - c * g) * inv),
          static_cast<float>(-(a * f - c * d) * inv),
          static_cast<float>(c02 * inv),
          static_cast<float>(-(a * h - b * g) * inv),
          static_cast<float>((a * e - b * d) * inv)};
  // An entry that is finite in double can overflow float. The result is built in a local, so `out`
  // keeps its value on failure and may be this matrix itself.
  if (!r.IsFinite()) return false;
  r.RecomputeType();
  *out = r;
  return true;
}

bool Matrix::DecomposeScale(float* sx, float* sy) const {
  if (HasPerspective()) return false;
  // A rotation applied after a scale keeps column lengths, so rotate(30) x scale(3, 2) gives 3 and
  // 2. Mirroring is lost: a scale of -3 also gives 3.
  double x = std::hypot(double{m_[kScaleX]}, double{m_[kSkewY]});
  double y = std::hypot(double{m_[kSkewX]}, double{m_[kScaleY]});
  constexpr double kNearlyZero = 1.0 / (1 << 12);
  if (!std::isfinite(x) || !std::isfinite(y) || x <= kNearlyZero || y <= kNearlyZero) return false;
  *sx = static_cast<float>(x);
  *sy = static_cast<float>(y);
  return true;
}

Matrix44 Matrix44::FromColumnMajor(const float m[16]) {
  Matrix44 r;
  for (int i = 0; i < 16; ++i) r.m_[i] = m[i];
  return r;
}

Matrix44 Matrix44::MakeTranslate(float dx, float dy, float dz) {
  Matrix44 r;
  // Column 3 holds the translation, which is entries 12 to 14 in storage.
  r.Set(0, 3, dx);
  r.Set(1, 3, dy);
  r.Set(2, 3, dz);
  return r;
}

Matrix44 Matrix44::MakeScale(float sx, float sy, float sz) {
  Matrix44 r;
  r.Set(0, 0, sx);
  r.Set(1, 1, sy);
  r.Set(2, 2, sz);
  return r;
}

int32_t Matrix44::ComputeType() const {
  if (Get(3, 0) != 0 || Get(3, 1) != 0 || Get(3, 2) != 0 || Get(3, 3) != 1) {
    return Matrix::kTranslateMask | Matrix::kScaleMask | Matrix::kAffineMask |
           Matrix::kPerspectiveMask;
  }
  int32_t mask = 0;
  if (Get(0, 3) != 0 || Get(1, 3) != 0 || Get(2, 3) != 0) mask |= Matrix::kTranslateMask;
  // A change in z alone sets bits here too, although To3x3 drops that row and column.
  if (Get(0, 0) != 1 || Get(1, 1) != 1 || Get(2, 2) != 1) mask |= Matrix::kScaleMask;
  if (Get(0, 1) != 0 || Get(0, 2) != 0 || Get(1, 0) != 0 || Get(1, 2) != 0 || Get(2, 0) != 0 ||
      Get(2, 1) != 0) {
    mask |= Matrix::kAffineMask | Matrix::kScaleMask;
  }
  return mask;
}

Matrix Matrix44::To3x3() const {
  Matrix m = Matrix::MakeAll(Get(0, 0), Get(0, 1), Get(0, 3), Get(1, 0), Get(1, 1), Get(1, 3),
                             Get(3, 0), Get(3, 1), Get(3, 3));
  // MakeAll has just computed a mask; this replaces it, so the first GetType call works it out
  // again.
  m.SetStoredMask(Matrix::kStaleMask);
  return m;
}

Matrix44 Matrix44::Concat(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double{a.Get(row, k)} * b.Get(k, col);
      r.Set(row, col, static_cast<float>(sum));
    }
  }
  return r;
}

}  // namespace gfx2d
