/*
 * Builds rounded rectangles in a normal form, with sorted edges, radii that fit the sides and a
 * kind that matches them. The oval and uniform-radius factories go through MakeRectRadii, which
 * cleans and scales the radii before Classify picks the kind. MakeInset goes the same way, while
 * MakeOffset only moves the edges. Contains relies on this form, since it tests a point against
 * each corner's ellipse separately.
 */
#include "gfx2d/rounded_rectangle.h"

#include <algorithm>
#include <cmath>

namespace gfx2d {

RoundedRectangle RoundedRectangle::MakeRect(const Rect& r) {
  RoundedRectangle out;
  out.rect_ = r.MakeSorted();
  out.Classify();
  return out;
}

RoundedRectangle RoundedRectangle::MakeOval(const Rect& r) {
  Rect sorted = r.MakeSorted();
  Point radii[4];
  // Two radii of half a side add up to that side, so MakeRectRadii has no overlap to scale away.
  for (Point& p : radii) p = {sorted.width() / 2, sorted.height() / 2};
  return MakeRectRadii(sorted, radii);
}

RoundedRectangle RoundedRectangle::MakeRectXY(const Rect& r, float rx, float ry) {
  Point radii[4];
  for (Point& p : radii) p = {rx, ry};
  return MakeRectRadii(r, radii);
}

RoundedRectangle RoundedRectangle::MakeRectRadii(const Rect& r, const Point radii[4]) {
  RoundedRectangle out;
  out.rect_ = r.MakeSorted();
  // Infinite or NaN edges give the empty shape at the origin, since no radii could be fitted to
  // them.
  if (!out.rect_.IsFinite()) {
    out.rect_ = {};
    out.Classify();
    return out;
  }
  for (int i = 0; i < 4; ++i) {
    Point p = radii[i];
    // Written as !(p.x > 0) so that NaN is caught along with zero and negative radii. One bad
    // component squares the whole corner.
    if (!(p.x > 0) || !(p.y > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) p = {0, 0};
    out.radii_[i] = p;
  }
  // Scale every radius by one factor so that no two adjacent corners overlap.
  double w = out.rect_.width(), h = out.rect_.height();
  double scale = 1.0;
  // Lowers the shared factor when two radii on one side exceed its length. On a 20 x 10 rectangle
  // with radii of 8, the top needs 16 of 20, but the left side needs 16 of 10, so the factor is
  // 0.625 and every radius becomes 5.
  auto limit = [&](double a, double b, double side) {
    if (a + b > side && a + b > 0) scale = std::min(scale, side / (a + b));
  };
  limit(out.radii_[0].x, out.radii_[1].x, w);
  limit(out.radii_[3].x, out.radii_[2].x, w);
  limit(out.radii_[0].y, out.radii_[3].y, h);
  limit(out.radii_[1].y, out.radii_[2].y, h);
  if (scale < 1.0) {
    for (Point& p : out.radii_) {
      p.x = static_cast<float>(p.x * scale);
      p.y = static_cast<float>(p.y * scale);
    }
  }
  out.Classify();
  return out;
}

// The tests run from most to least specific, and the first match wins. An oval also has equal
// radii, so it must be recognised before kSimple.
void RoundedRectangle::Classify() {
  if (rect_.IsEmpty()) {
    rect_ = rect_.MakeSorted();
    for (Point& p : radii_) p = {0, 0};
    kind_ = Kind::kEmpty;
    return;
  }
  bool all_square = true, all_same = true;
  for (const Point& p : radii_) {
    if (p.x != 0 && p.y != 0) all_square = false;
    if (!(p == radii_[0])) all_same = false;
  }
  if (all_square) {
    for (Point& p : radii_) p = {0, 0};
    kind_ = Kind::kRect;
    return;
  }
  // A 20 x 10 rectangle needs radii of at least (10, 5) here; with (5, 5) it has round ends but is
  // kSimple.
  if (all_same && radii_[0].x >= rect_.width() / 2 && radii_[0].y >= rect_.height() / 2) {
    kind_ = Kind::kOval;
    return;
  }
  if (all_same) {
    kind_ = Kind::kSimple;
    return;
  }
  bool nine_patch = radii_[kUpperLeft].x == radii_[kLowerLeft].x &&
                    radii_[kUpperRight].x == radii_[kLowerRight].x &&
                    radii_[kUpperLeft].y == radii_[kUpperRight].y &&
                    radii_[kLowerLeft].y == radii_[kLowerRight].y;
  kind_ = nine_patch ? Kind::kNinePatch : Kind::kComplex;
}

bool RoundedRectangle::Contains(float x, float y) const {
  if (kind_ == Kind::kEmpty || !rect_.Contains(x, y)) return false;
  // Find the corner the point lies in, if any, and test against its ellipse.
  struct {
    float cx, cy;
    bool in;
  } c[4] = {
      {rect_.left + radii_[0].x, rect_.top + radii_[0].y,
       x < rect_.left + radii_[0].x && y < rect_.top + radii_[0].y},
      {rect_.right - radii_[1].x, rect_.top + radii_[1].y,
       x > rect_.right - radii_[1].x && y < rect_.top + radii_[1].y},
      {rect_.right - radii_[2].x, rect_.bottom - radii_[2].y,
       x > rect_.right - radii_[2].x && y > rect_.bottom - radii_[2].y},
      {rect_.left + radii_[3].x, rect_.bottom - radii_[3].y,
       x < rect_.left + radii_[3].x && y > rect_.bottom - radii_[3].y},
  };
  // Only points in a corner's box can be cut off. With radii of 4 at the origin, (0.2, 0.2) is
  // 0.95 radii from the centre on each axis, and 0.9025 + 0.9025 exceeds 1. A zero radius is
  // skipped, which also avoids dividing by it.
  for (int i = 0; i < 4; ++i) {
    if (!c[i].in || radii_[i].x == 0) continue;
    double dx = (x - c[i].cx) / radii_[i].x, dy = (y - c[i].cy) / radii_[i].y;
    if (dx * dx + dy * dy > 1.0) return false;
  }
  return true;
}

RoundedRectangle RoundedRectangle::MakeInset(float d) const {
  Rect r = rect_;
  r.Inset(d, d);
  if (r.IsEmpty()) return RoundedRectangle();
  Point radii[4];
  for (int i = 0; i < 4; ++i) {
    radii[i] = radii_[i];
    // Square corners stay square, even when a negative d grows the shape. A radius that drops to
    // zero or below is squared by MakeRectRadii.
    if (radii[i].x != 0 && radii[i].y != 0) radii[i] = {radii[i].x - d, radii[i].y - d};
  }
  return MakeRectRadii(r, radii);
}

RoundedRectangle RoundedRectangle::MakeOffset(float dx, float dy) const {
  // Radii and kind are copied as they are; Classify does not run again.
  RoundedRectangle out = *this;
  out.rect_.Offset(dx, dy);
  return out;
}

bool operator==(const RoundedRectangle& a, const RoundedRectangle& b) {
  if (a.kind_ != b.kind_ || !(a.rect_ == b.rect_)) return false;
  for (int i = 0; i < 4; ++i) {
    if (!(a.radii_[i] == b.radii_[i])) return false;
  }
  return true;
}

}  // namespace gfx2d
