/*
 * Checks the 3x3 and 4x4 transforms on small numbers that can be worked out by hand, covering
 * mapping, the cached type mask, product order, inversion and scale extraction. Results that
 * floats hold exactly are compared with equality, rotated and perspective ones mostly within a
 * tolerance.
 */
#include "gfx2d/matrix.h"

#include <gtest/gtest.h>

namespace gfx2d {
namespace {

TEST(MatrixTest, UsageExample) {
  Matrix m = Matrix::MakeTranslate(10, 0);
  m.PreScale(2, 2);
  // The scale applies first: (1, 1) becomes (2, 2), then moves to (12, 2). The inverse holds 0.5
  // and -5, both exact in float, so equality works on the way back too.
  EXPECT_EQ(m.MapPoint({1, 1}), (Point{12, 2}));
  Matrix inverse;
  ASSERT_TRUE(m.Invert(&inverse));
  EXPECT_EQ(inverse.MapPoint({12, 2}), (Point{1, 1}));
  EXPECT_EQ(inverse.GetType(), Matrix::kTranslateMask | Matrix::kScaleMask);
}

TEST(MatrixTest, TypeMask) {
  struct Case {
    Matrix m;
    int32_t mask;
  } cases[] = {
      {Matrix(), 0},
      {Matrix::MakeTranslate(1, 0), Matrix::kTranslateMask},
      {Matrix::MakeScale(2, 1), Matrix::kScaleMask},
      {Matrix::MakeRotate(30), Matrix::kAffineMask | Matrix::kScaleMask},
      {Matrix::MakeAll(1, 0, 0, 0, 1, 0, 0.01f, 0, 1), 0x0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(c.m.GetType(), c.mask);
  }
  Matrix m;
  m.Set(Matrix::kTransX, 3);
  // The stored mask has to be read before GetType, which replaces the stale mark with the computed
  // type.
  EXPECT_EQ(m.stored_mask(), Matrix::kStaleMask);
  EXPECT_EQ(m.GetType(), Matrix::kTranslateMask);
  EXPECT_EQ(m.stored_mask(), Matrix::kTranslateMask);
}

TEST(MatrixTest, RectToRectAndConcatOrder) {
  Matrix r = Matrix::MakeRectToRect(Rect::MakeLTRB(10, 10, 20, 30), Rect::MakeWH(100, 40));
  EXPECT_EQ(r.MapRect(Rect::MakeLTRB(10, 10, 20, 30)), Rect::MakeWH(100, 40));
  Matrix t = Matrix::MakeTranslate(5, 0);
  Matrix s = Matrix::MakeScale(2, 2);
  // Concat(a, b) maps through b first.
  EXPECT_EQ(Matrix::Concat(t, s).MapPoint({1, 1}), (Point{7, 2}));
  // The translation goes first here: (1 + 5) x 2 = 12, against 1 x 2 + 5 = 7 above.
  EXPECT_EQ(Matrix::Concat(s, t).MapPoint({1, 1}), (Point{12, 2}));
  Matrix quarter = Matrix::MakeRotate(90);
  EXPECT_EQ(quarter.MapRect(Rect::MakeWH(4, 2)), Rect::MakeLTRB(-2, 0, 0, 4));
}

TEST(MatrixTest, PreScaleMultipliesColumnsAndKeepsTheMask) {
  Matrix m = Matrix::MakeAll(1, 2, 3, 4, 5, 6, 0.5f, 0.25f, 1);
  m.PreScale(2, 4);
  // Column 0 (1, 4, 0.5) doubles to 2, 8, 1 and column 1 (2, 5, 0.25) times 4 gives 8, 20, 1; the
  // translation column stays 3, 6, 1.
  EXPECT_EQ(m.entries(), (std::array<float, 9>{2, 8, 3, 8, 20, 6, 1, 1, 1}));
  Matrix half = Matrix::MakeScale(0.5f, 0.5f);
  half.PreScale(2, 2);
  EXPECT_EQ(half.GetType(), 0);
  Matrix shifted = Matrix::MakeTranslate(1, 1);
  shifted.PreScale(3, 1);
  EXPECT_EQ(shifted.GetType(), Matrix::kTranslateMask | Matrix::kScaleMask);
}

TEST(MatrixTest, InvertAndDecompose) {
  Matrix singular = Matrix::MakeScale(0, 1);
  // A recognisable value, so that a write by the failed inversion would show.
  Matrix out = Matrix::MakeTranslate(9, 9);
  EXPECT_FALSE(singular.Invert(&out));
  EXPECT_EQ(out, Matrix::MakeTranslate(9, 9));

  Matrix persp = Matrix::MakeAll(1, 0, 0, 0, 1, 0, 0.001f, 0, 1);
  ASSERT_TRUE(persp.Invert(&out));
  // The forward map divides by w = 1 + 0.001 x 30 = 1.03, and the inverse must undo that division
  // as well.
  Point p = out.MapPoint(persp.MapPoint({30, 40}));
  EXPECT_NEAR(p.x, 30, 1e-3);
  EXPECT_NEAR(p.y, 40, 1e-3);

  float sx = 0, sy = 0;
  Matrix rotated = Matrix::Concat(Matrix::MakeRotate(30), Matrix::MakeScale(3, 2));
  ASSERT_TRUE(rotated.DecomposeScale(&sx, &sy));
  EXPECT_NEAR(sx, 3, 1e-5);
  EXPECT_NEAR(sy, 2, 1e-5);
  Matrix flat = Matrix::MakeAll(0, 1, 0, 0, 1, 0, 0, 0, 1);  // first column zero
  EXPECT_FALSE(flat.DecomposeScale(&sx, &sy));
  EXPECT_FALSE(persp.DecomposeScale(&sx, &sy));
}

TEST(Matrix44Test, ColumnMajorAndTypes) {
  // The last four numbers are column 3, so 7, 8 and 9 are the x, y and z translation; flattening
  // below drops the 9.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  Matrix44 t = Matrix44::FromColumnMajor(m);
  EXPECT_EQ(t.Get(0, 3), 7);
  EXPECT_EQ(t.Get(2, 3), 9);
  EXPECT_EQ(t.ComputeType(), Matrix::kTranslateMask);
  EXPECT_EQ(Matrix44().ComputeType(), 0);
  Matrix44 p;
  p.Set(3, 1, 0.5f);
  EXPECT_EQ(p.ComputeType() & Matrix::kPerspectiveMask, Matrix::kPerspectiveMask);
  Matrix flat = t.To3x3();
  EXPECT_EQ(flat.stored_mask(), Matrix::kStaleMask);
  EXPECT_EQ(flat.entries(), (std::array<float, 9>{1, 0, 7, 0, 1, 8, 0, 0, 1}));
  Matrix44 both = Matrix44::Concat(Matrix44::MakeTranslate(1, 2, 3), Matrix44::MakeScale(2, 2, 2));
  EXPECT_EQ(both.Get(0, 0), 2);
  // The scale applies first, so the translation stays 1; the opposite order would give 2.
  EXPECT_EQ(both.Get(0, 3), 1);
}

}  // namespace
}  // namespace gfx2d
