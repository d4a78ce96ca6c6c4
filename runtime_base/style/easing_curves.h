// EasingCurve and EasingSteps: the evaluation of the two parametric easings for a fraction.
//
//   runtime_base::EasingCurve curve(0.25, 0.1, 0.25, 1.0);
//   double eased = curve.Solve(0.5, runtime_base::EasingCurve::kDefaultEpsilon);
//   runtime_base::EasingSteps steps(4, runtime_base::EasingSteps::kEnd);
//   double stepped = steps.Evaluate(0.3);   // 0.25
//
// EasingCurve is the cubic curve from (0, 0) to (1, 1) with the two control points (x1, y1) and
// (x2, y2); Solve finds the parameter whose x is the fraction (Newton's method, then bisection
// when it does not converge) and returns that parameter's y. Outside [0, 1] the curve continues
// along its tangent at the nearer end, so a fraction below 0 or above 1 (a negative delay, an
// overshooting keyframe easing) gets a finite, continuous value. The curve also keeps the preset
// kind it was made for (kCustom when made from explicit points). Plain values, any thread.

#ifndef RUNTIME_BASE_STYLE_EASING_CURVES_H_
#define RUNTIME_BASE_STYLE_EASING_CURVES_H_

#include <stdint.h>

namespace runtime_base {

class EasingCurve {
 public:
  // The preset kinds: ease, ease-in, ease-out, ease-in-out; kCustom for explicit points.
  enum PresetKind : uint32_t { kEase = 0, kEaseIn = 1, kEaseOut = 2, kEaseInOut = 3, kCustom = 4 };

  // The accuracy used when a caller asks for none finer.
  static constexpr double kDefaultEpsilon = 1e-7;

  EasingCurve(double x1, double y1, double x2, double y2, PresetKind preset = kCustom);

  // The y of the point whose x is `x`, with x found to within `epsilon`.
  double Solve(double x, double epsilon) const;

  PresetKind preset() const { return preset_; }
  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }

 private:
  double SampleX(double t) const { return ((ax_ * t + bx_) * t + cx_) * t; }
  double SampleY(double t) const { return ((ay_ * t + by_) * t + cy_) * t; }
  double SampleDerivativeX(double t) const { return (3.0 * ax_ * t + 2.0 * bx_) * t + cx_; }
  double SolveParameter(double x, double epsilon) const;

  double x1_, y1_, x2_, y2_;
  PresetKind preset_;
  // Polynomial coefficients of x(t) and y(t).
  double ax_, bx_, cx_, ay_, by_, cy_;
  // Tangent slopes at the start and the end, for fractions outside [0, 1].
  double start_gradient_, end_gradient_;
};

class EasingSteps {
 public:
  // Where each step jumps: at the start of its interval, in its middle, or at its end.
  enum Position : uint32_t { kStart = 0, kMiddle = 1, kEnd = 2 };

  // A count below 1 is taken as 1; a position beyond kEnd as kEnd.
  EasingSteps(int32_t count, uint32_t position);

  // The stepped value of `fraction`. Inside [0, 1] the result stays in [0, 1]; outside, the
  // steps continue at the same spacing.
  double Evaluate(double fraction) const;

  int32_t count() const { return count_; }
  uint32_t position() const { return position_; }

 private:
  int32_t count_;
  uint32_t position_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_EASING_CURVES_H_
