// Path: a sequence of contours built from lines, quadratic and conic curves and cubics, with a
// fill type (winding or even-odd, each also inverse) and cached bounds.
//
//   gfx2d::Path path;
//   path.MoveTo(0, 0);
//   path.LineTo(10, 0);
//   path.QuadTo(10, 10, 0, 10);
//   path.Close();
//   path.SetFillType(gfx2d::Path::FillType::kEvenOdd);
//   gfx2d::Rect bounds = path.GetBounds();   // (0, 0, 10, 10)
//
// Verbs use the library's numbering: kMove 0, kLine 1, kQuad 2, kConic 3, kCubic 4, kClose 5.
// Bounds are the bounds of every point (control points included); edits mark them stale and the
// next GetBounds recomputes them. ForEachCubic walks the path with quads and conics raised to
// cubics, the form the rasteriser takes. Plain value: copies are deep.

#ifndef GFX2D_PATH_H_
#define GFX2D_PATH_H_

#include <stdint.h>

#include <functional>
#include <vector>

#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "gfx2d/rounded_rectangle.h"

namespace gfx2d {

class Path {
 public:
  enum class Verb : uint8_t { kMove = 0, kLine = 1, kQuad = 2, kConic = 3, kCubic = 4, kClose = 5 };
  enum class FillType : int32_t {
    kWinding = 0,
    kEvenOdd = 1,
    kInverseWinding = 2,
    kInverseEvenOdd = 3,
  };

  Path() = default;

  FillType fill_type() const { return fill_type_; }
  void SetFillType(FillType type) { fill_type_ = type; }
  bool IsInverseFillType() const { return static_cast<int32_t>(fill_type_) & 2; }
  void ToggleInverseFillType() {
    fill_type_ = static_cast<FillType>(static_cast<int32_t>(fill_type_) ^ 2);
  }
  bool IsEvenOdd() const { return static_cast<int32_t>(fill_type_) & 1; }

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void QuadTo(float x1, float y1, float x2, float y2);
  void ConicTo(float x1, float y1, float x2, float y2, float weight);
  void CubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void Close();
  void AddRect(const Rect& r);
  void AddOval(const Rect& r);
  void AddCircle(float cx, float cy, float radius) {
    AddOval(Rect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius));
  }
  void AddRRect(const RoundedRectangle& rr);
  // Appends every contour of `other`.
  void AddPath(const Path& other);
  void Reset();

  bool IsEmpty() const { return verbs_.empty(); }
  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<Point>& points() const { return points_; }
  const std::vector<float>& conic_weights() const { return weights_; }
  // Number of points a verb consumes.
  static int PointsOfVerb(Verb verb);

  // The cached bounds, recomputed first when stale.
  const Rect& GetBounds() const;
  bool bounds_are_stale() const { return bounds_stale_; }
  // Every point mapped through `m` (perspective divides each point; curves stay curves).
  void Transform(const Matrix& m);

  // Walks the path as move, line, cubic and close steps. Callbacks receive points in order.
  struct CubicSink {
    std::function<void(Point)> move_to;
    std::function<void(Point)> line_to;
    std::function<void(Point, Point, Point)> cubic_to;
    std::function<void()> close;
  };
  void ForEachCubic(const CubicSink& sink) const;

  // Whether (x, y) is inside the filled path under its fill type (every contour closed, curves
  // flattened into 16 segments each); an empty path contains nothing (its inverse, everything).
  bool Contains(float x, float y) const;

  friend bool operator==(const Path& a, const Path& b) {
    return a.fill_type_ == b.fill_type_ && a.verbs_ == b.verbs_ && a.points_ == b.points_ &&
           a.weights_ == b.weights_;
  }

 private:
  void EnsureMoveTo();

  std::vector<Verb> verbs_;
  std::vector<Point> points_;
  std::vector<float> weights_;
  FillType fill_type_ = FillType::kWinding;
  mutable Rect bounds_;
  mutable bool bounds_stale_ = false;
  bool needs_move_ = true;
};

}  // namespace gfx2d

#endif  // GFX2D_PATH_H_
