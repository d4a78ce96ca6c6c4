/*
 * Evaluates cubic and stepped easings. The curve's constructor turns the control points into
 * polynomial coefficients and end slopes; Solve then handles NaN, the ends and outside fractions
 * itself and leaves only the open interval to SolveParameter.
 */
#include "runtime_base/style/easing_curves.h"

#include <cmath>

namespace runtime_base {

EasingCurve::EasingCurve(double x1, double y1, double x2, double y2, PresetKind preset)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2), preset_(preset) {
  // Each set of coefficients sums to 1, so the curve ends on 1 at t = 1. With x1 = x2 = 0.25: cx =
  // 0.75, bx = -0.75, ax = 1.
  cx_ = 3.0 * x1;
  bx_ = 3.0 * (x2 - x1) - cx_;
  ax_ = 1.0 - cx_ - bx_;
  cy_ = 3.0 * y1;
  by_ = 3.0 * (y2 - y1) - cy_;
  ay_ = 1.0 - cy_ - by_;
  // The tangent at an end runs through the nearest control point that differs from it; a curve
  // whose control points all sit on the end has the straight line's slope.
  if (x1 > 0) {
    start_gradient_ = y1 / x1;
  } else if (y1 == 0 && x2 > 0) {
    start_gradient_ = y2 / x2;
  } else if (y1 == 0 && y2 == 0) {
    start_gradient_ = 1;
  } else {
    start_gradient_ = 0;
  }
  if (x2 < 1) {
    end_gradient_ = (y2 - 1) / (x2 - 1);
  } else if (y2 == 1 && x1 < 1) {
    end_gradient_ = (y1 - 1) / (x1 - 1);
  } else if (y2 == 1 && y1 == 1) {
    end_gradient_ = 1;
  } else {
    end_gradient_ = 0;
  }
}

double EasingCurve::SolveParameter(double x, double epsilon) const {
  double t = x;
  for (int i = 0; i < 8; ++i) {
    double error = SampleX(t) - x;
    if (std::fabs(error) < epsilon) return t;
    double derivative = SampleDerivativeX(t);
    // A nearly flat x(t) would throw the next Newton step far away, so bisection takes over.
    if (std::fabs(derivative) < 1e-6) break;
    t -= error / derivative;
  }
  // x(t) is monotonic on [0, 1] because both control x values lie in [0, 1]: bisect.
  double low = 0.0;
  double high = 1.0;
  // Starts afresh from x, because Newton's last t may lie outside [0, 1].
  t = x;
  for (int i = 0; i < 64 && low < high; ++i) {
    double sample = SampleX(t);
    if (std::fabs(sample - x) < epsilon) return t;
    if (x > sample) {
      low = t;
    } else {
      high = t;
    }
    t = (low + high) * 0.5;
  }
  return t;
}

double EasingCurve::Solve(double x, double epsilon) const {
  if (std::isnan(x)) return x;
  if (x < 0.0) return start_gradient_ * x;
  if (x > 1.0) return 1.0 + end_gradient_ * (x - 1.0);
  if (x == 0.0 || x == 1.0) return x;
  return SampleY(SolveParameter(x, epsilon));
}

EasingSteps::EasingSteps(int32_t count, uint32_t position)
    : count_(count < 1 ? 1 : count), position_(position > kEnd ? kEnd : position) {}

double EasingSteps::Evaluate(double fraction) const {
  if (std::isnan(fraction)) return fraction;
  double steps = static_cast<double>(count_);
  double scaled = fraction * steps;
  double step = std::floor(scaled);
  if (position_ == kStart) {
    step = std::floor(scaled) + 1.0;
  } else if (position_ == kMiddle) {
    step = std::floor(scaled + 0.5);
  }
  if (fraction >= 0.0 && step < 0.0) step = 0.0;
  // With four start steps, fraction 1 gives 4 + 1 = 5, cut to 4, so the result is 1. Fraction 1.3
  // is not cut: 6 / 4 = 1.5.
  if (fraction <= 1.0 && step > steps) step = steps;
  return step / steps;
}

}  // namespace runtime_base
