/*
 * Builds paths by appending to three parallel arrays and reads them back by walking the verbs with
 * a cursor into the others. The arrays must stay in step: each verb owns PointsOfVerb points, and
 * each conic also owns one weight. A non-empty path starts with a move, and so does whatever
 * follows a close, because drawing verbs call EnsureMoveTo first. Contains and other consumers of
 * curves go through ForEachCubic, so they meet only lines and cubics.
 */
#include "gfx2d/path.h"

#include <algorithm>
#include <cmath>

namespace gfx2d {

// The start point is not counted, since it is the end of the previous verb: move, quad, close own
// 1 + 2 + 0 = 3 points.
int Path::PointsOfVerb(Verb verb) {
  switch (verb) {
    case Verb::kMove:
    case Verb::kLine:
      return 1;
    case Verb::kQuad:
    case Verb::kConic:
      return 2;
    case Verb::kCubic:
      return 3;
    case Verb::kClose:
      return 0;
  }
  return 0;
}

void Path::MoveTo(float x, float y) {
  verbs_.push_back(Verb::kMove);
  points_.push_back({x, y});
  bounds_stale_ = true;
  needs_move_ = false;
}

void Path::EnsureMoveTo() {
  if (!needs_move_) return;
  // A contour after a close starts where the last one started; an empty path starts at 0, 0.
  Point start{0, 0};
  // Walks back with `p` at the first point of the verb being looked at. For move (1, 2), line (3,
  // 4), close, `p` goes 2, 2, 1, 0, and the new contour starts at (1, 2).
  for (size_t i = verbs_.size(), p = points_.size(); i-- > 0;) {
    p -= PointsOfVerb(verbs_[i]);
    if (verbs_[i] == Verb::kMove) {
      start = points_[p];
      break;
    }
  }
  MoveTo(start.x, start.y);
}

void Path::LineTo(float x, float y) {
  EnsureMoveTo();
  verbs_.push_back(Verb::kLine);
  points_.push_back({x, y});
  bounds_stale_ = true;
}

void Path::QuadTo(float x1, float y1, float x2, float y2) {
  EnsureMoveTo();
  verbs_.push_back(Verb::kQuad);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  bounds_stale_ = true;
}

void Path::ConicTo(float x1, float y1, float x2, float y2, float weight) {
  // Written as a negated comparison so that NaN is caught too. With the shortcut for weight 1,
  // this leaves only positive finite weights in weights_, so the division in ForEachCubic cannot
  // meet a zero divisor.
  if (!(weight > 0) || !std::isfinite(weight)) {
    LineTo(x2, y2);
    return;
  }
  if (weight == 1) {
    QuadTo(x1, y1, x2, y2);
    return;
  }
  EnsureMoveTo();
  verbs_.push_back(Verb::kConic);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  weights_.push_back(weight);
  bounds_stale_ = true;
}

void Path::CubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  EnsureMoveTo();
  verbs_.push_back(Verb::kCubic);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  points_.push_back({x3, y3});
  bounds_stale_ = true;
}

void Path::Close() {
  // Bounds are left alone here, as a close adds no point. A second close in a row is dropped, as
  // is one on an empty path.
  if (verbs_.empty() || verbs_.back() == Verb::kClose) return;
  verbs_.push_back(Verb::kClose);
  needs_move_ = true;
}

// Runs left to right along the top and then down the right side. AddOval and AddRRect turn the
// same way, so nested shapes add up: a point in two of them has winding 2, filled under kWinding
// and a hole under kEvenOdd.
void Path::AddRect(const Rect& r) {
  MoveTo(r.left, r.top);
  LineTo(r.right, r.top);
  LineTo(r.right, r.bottom);
  LineTo(r.left, r.bottom);
  Close();
}

void Path::AddOval(const Rect& r) {
  // Four quarter conics with weight sqrt(2)/2 trace an ellipse exactly.
  constexpr float kWeight = 0.70710678f;
  float cx = r.CenterX(), cy = r.CenterY();
  MoveTo(r.right, cy);
  ConicTo(r.right, r.bottom, cx, r.bottom, kWeight);
  ConicTo(r.left, r.bottom, r.left, cy, kWeight);
  ConicTo(r.left, r.top, cx, r.top, kWeight);
  ConicTo(r.right, r.top, r.right, cy, kWeight);
  Close();
}

void Path::AddRRect(const RoundedRectangle& rr) {
  if (rr.IsEmpty()) return;
  const Rect& r = rr.rect();
  if (rr.IsRect()) {
    AddRect(r);
    return;
  }
  constexpr float kWeight = 0.70710678f;
  Point ul = rr.radii(RoundedRectangle::kUpperLeft), ur = rr.radii(RoundedRectangle::kUpperRight);
  Point lr = rr.radii(RoundedRectangle::kLowerRight), ll = rr.radii(RoundedRectangle::kLowerLeft);
  // Starts where the upper-left arc will end, so the last conic comes back to this point. With
  // radii 4 and 3 on a top edge from 0 to 10, the first line runs from 4 to 7.
  MoveTo(r.left + ul.x, r.top);
  LineTo(r.right - ur.x, r.top);
  // A corner without a radius gets no conic; the two lines then meet at the corner itself.
  if (ur.x > 0) ConicTo(r.right, r.top, r.right, r.top + ur.y, kWeight);
  LineTo(r.right, r.bottom - lr.y);
  if (lr.x > 0) ConicTo(r.right, r.bottom, r.right - lr.x, r.bottom, kWeight);
  LineTo(r.left + ll.x, r.bottom);
  if (ll.x > 0) ConicTo(r.left, r.bottom, r.left, r.bottom - ll.y, kWeight);
  LineTo(r.left, r.top + ul.y);
  if (ul.x > 0) ConicTo(r.left, r.top, r.left + ul.x, r.top, kWeight);
  Close();
}

// Needs no EnsureMoveTo, because a non-empty `other` brings its own leading move. The fill type of
// `other` is not taken over. If its last contour is open, the next LineTo continues that contour.
void Path::AddPath(const Path& other) {
  verbs_.insert(verbs_.end(), other.verbs_.begin(), other.verbs_.end());
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  weights_.insert(weights_.end(), other.weights_.begin(), other.weights_.end());
  bounds_stale_ = true;
  needs_move_ = verbs_.empty() || verbs_.back() == Verb::kClose;
}

// Also puts the fill type back to kWinding.
void Path::Reset() { *this = Path(); }

// The first call after an edit writes the mutable cache even though the path is const, so threads
// sharing a path must not make that call at the same time.
const Rect& Path::GetBounds() const {
  if (!bounds_stale_) return bounds_;
  bounds_stale_ = false;
  if (points_.empty()) {
    bounds_ = {};
    return bounds_;
  }
  // Seeded from the first point rather than from zeros, which would pull the origin into the
  // bounds of a path lying far from it.
  Rect b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& p : points_) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  bounds_ = b;
  return bounds_;
}

void Path::Transform(const Matrix& m) {
  if (m.IsIdentity()) return;
  // FIXME: under perspective a conic's weight should be remapped too; the rasteriser flattens
  // perspective paths itself, so only the canvas's own transforms of recorded paths land here.
  for (Point& p : points_) p = m.MapPoint(p);
  bounds_stale_ = true;
}

// `p` and `w` are the cursors into points_ and weights_, and `last` is the current point that a
// curve starts from. A close leaves `last` as it is, which is harmless since a move comes next.
// Every callback the path can reach must be set, as calling an empty std::function throws.
void Path::ForEachCubic(const CubicSink& sink) const {
  size_t p = 0, w = 0;
  Point last{0, 0};
  for (Verb verb : verbs_) {
    switch (verb) {
      case Verb::kMove:
        last = points_[p++];
        sink.move_to(last);
        break;
      case Verb::kLine:
        last = points_[p++];
        sink.line_to(last);
        break;
      case Verb::kQuad:
      case Verb::kConic: {
        Point c = points_[p], e = points_[p + 1];
        p += 2;
        float weight = verb == Verb::kConic ? weights_[w++] : 1.0f;
        // A rational quadratic of weight w is close to the cubic whose controls lie
        // 4w / (3 (1 + w)) of the way to the middle point: exact for w = 1 and for quarter
        // circles within 0.03% of the radius.
        float k = 4 * weight / (3 * (1 + weight));
        Point c1{last.x + k * (c.x - last.x), last.y + k * (c.y - last.y)};
        Point c2{e.x + k * (c.x - e.x), e.y + k * (c.y - e.y)};
        sink.cubic_to(c1, c2, e);
        last = e;
        break;
      }
      case Verb::kCubic:
        sink.cubic_to(points_[p], points_[p + 1], points_[p + 2]);
        last = points_[p + 2];
        p += 3;
        break;
      case Verb::kClose:
        sink.close();
        break;
    }
  }
}

bool Path::Contains(float x, float y) const {
  // The winding number of the point: each edge crossing the horizontal ray to its right counts
  // +1 going down and -1 going up.
  int32_t winding = 0;
  Point start{0, 0};
  Point last{0, 0};
  bool open = false;
  auto edge = [&](Point a, Point b) {
    // An end exactly at height y counts as above it, so a vertex shared by two edges is not
    // counted twice, and horizontal edges drop out before the division. For the rectangle 0, 0,
    // 10, 10 this makes the top edge inside and the bottom edge outside.
    if ((a.y <= y) == (b.y <= y)) return;
    float t = (y - a.y) / (b.y - a.y);
    if (a.x + t * (b.x - a.x) > x) winding += b.y > a.y ? 1 : -1;
  };
  // Adds the closing edge of a contour that was left open. Runs on each move, on each close verb
  // and once after the walk; `open` makes the extra runs harmless.
  auto close = [&] {
    if (open) edge(last, start);
    last = start;
    open = false;
  };
  CubicSink sink;
  sink.move_to = [&](Point p) {
    close();
    start = last = p;
    open = true;
  };
  sink.line_to = [&](Point p) {
    edge(last, p);
    last = p;
    open = true;
  };
  sink.cubic_to = [&](Point c1, Point c2, Point e) {
    constexpr int kSegments = 16;
    // The start is kept apart because `last` advances with every segment. At i = 16, u is 0 and
    // the point is the curve's end, so the next edge joins without a gap.
    Point from = last;
    for (int i = 1; i <= kSegments; ++i) {
      float t = static_cast<float>(i) / kSegments, u = 1 - t;
      Point p{u * u * u * from.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
              u * u * u * from.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y};
      edge(last, p);
      last = p;
    }
    open = true;
  };
  sink.close = close;
  ForEachCubic(sink);
  close();
  // For (5, 5) in the rectangle 0, 0, 10, 10 only the right edge counts, going down, so winding is
  // 1 and both rules say inside.
  bool inside = (fill_type_ == FillType::kEvenOdd || fill_type_ == FillType::kInverseEvenOdd)
                    ? (winding & 1) != 0
                    : winding != 0;
  return IsInverseFillType() ? !inside : inside;
}

}  // namespace gfx2d
