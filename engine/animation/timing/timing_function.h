// TimingFunction: the shared, counted easing object of animation timing records and keyframes,
// with its three kinds: linear (LinearEasing), cubic bezier (CubicBezierEasing) and steps
// (StepsEasing).
//
//   TimingFunctionRef linear = TimingFunctionRef::Share(TimingFunction::SharedLinear());
//   TimingFunctionRef curve = TimingFunctionRef::Adopt(
//       CubicBezierEasing::CreateExplicit(0.1, 0.7, 1.0, 0.1));
//   double eased = curve->Evaluate(0.5, runtime_base::EasingCurve::kDefaultEpsilon);
//   std::string text = curve->ToText();   // "cubic-bezier(0.1, 0.7, 1, 0.1)"
//
// The count is plain (main thread only). A new function starts with one reference, the caller's;
// releasing the last one destroys it. The process-wide functions (the linear one, the four cubic
// presets of GetPresetCubicBezier and the three one-step functions of StepsEasing::Shared) are
// each made once under a thread-safe one-time initialisation and keep a permanent reference, so
// they are never destroyed. Presets keep their control-point members at 0: they are known by the
// preset kind their curve carries.

#ifndef ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_H_
#define ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "runtime_base/style/easing_curves.h"

namespace engine {

class TimingFunction {
 public:
  enum Kind : uint32_t { kLinear = 0, kCubicBezier = 1, kSteps = 2 };

  TimingFunction(const TimingFunction&) = delete;
  TimingFunction& operator=(const TimingFunction&) = delete;

  // The easing text of the function ("linear", "ease", "steps(3, start)", ...).
  virtual std::string ToText() const = 0;
  // The eased value of `fraction`, solved to within `accuracy` where the kind solves.
  virtual double Evaluate(double fraction, double accuracy) const = 0;

  void AddRef() const { ++ref_count_; }
  void Release() const;
  uint32_t ref_count() const { return ref_count_; }
  Kind kind() const { return kind_; }

  // Equal by value: the same kind and the same parameters (a preset equals explicit points that
  // match it).
  bool Equals(const TimingFunction& other) const;

  // The process-wide linear function (borrowed; callers take their own reference).
  static TimingFunction* SharedLinear();

 protected:
  explicit TimingFunction(Kind kind) : kind_(kind) {}
  virtual ~TimingFunction() = default;

 private:
  mutable uint32_t ref_count_ = 1;
  Kind kind_;
};

class LinearEasing final : public TimingFunction {
 public:
  LinearEasing() : TimingFunction(kLinear) {}
  std::string ToText() const override { return "linear"; }
  double Evaluate(double fraction, double) const override { return fraction; }
};

class CubicBezierEasing final : public TimingFunction {
 public:
  // A new function with reference count 1 from explicit control points; always a new object,
  // even when the points equal a preset's.
  static CubicBezierEasing* CreateExplicit(double x1, double y1, double x2, double y2);
  // A preset's function (used by GetPresetCubicBezier): zero control-point members.
  static CubicBezierEasing* CreatePreset(runtime_base::EasingCurve::PresetKind preset);

  std::string ToText() const override;
  double Evaluate(double fraction, double accuracy) const override;

  const runtime_base::EasingCurve& curve() const { return *curve_; }
  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }

 private:
  CubicBezierEasing(std::unique_ptr<runtime_base::EasingCurve> curve, double x1, double y1,
                    double x2, double y2);

  std::unique_ptr<runtime_base::EasingCurve> curve_;
  double x1_, y1_, x2_, y2_;
};

class StepsEasing final : public TimingFunction {
 public:
  // A new function with reference count 1.
  static StepsEasing* Create(int32_t step_count, uint32_t position);
  // The process-wide one-step function of position 0, 1 or 2 (borrowed); other positions give
  // null. Every call ensures all three exist.
  static StepsEasing* Shared(uint32_t position);
  // Destroys the owned step record and, when `free_object`, the function itself.
  static void Destroy(StepsEasing* function, bool free_object);

  std::string ToText() const override;
  double Evaluate(double fraction, double accuracy) const override;

  const runtime_base::EasingSteps& steps() const { return *steps_; }

 private:
  StepsEasing(int32_t step_count, uint32_t position);

  std::unique_ptr<runtime_base::EasingSteps> steps_;
};

// The shared cubic presets (borrowed): 0 ease, 1 ease-in, 2 ease-out, 3 ease-in-out; any other
// kind gives null. Every call ensures all four exist.
CubicBezierEasing* GetPresetCubicBezier(uint32_t kind);

// A handle owning one reference to a timing function (or none).
class TimingFunctionRef {
 public:
  TimingFunctionRef() = default;
  // Takes over the reference a creation handed out.
  static TimingFunctionRef Adopt(TimingFunction* function) { return TimingFunctionRef(function); }
  // Takes a new reference on a borrowed function.
  static TimingFunctionRef Share(TimingFunction* function) {
    if (function != nullptr) function->AddRef();
    return TimingFunctionRef(function);
  }

  TimingFunctionRef(const TimingFunctionRef& other) : function_(other.function_) {
    if (function_ != nullptr) function_->AddRef();
  }
  TimingFunctionRef(TimingFunctionRef&& other) noexcept : function_(other.function_) {
    other.function_ = nullptr;
  }
  TimingFunctionRef& operator=(TimingFunctionRef other) noexcept {
    TimingFunction* old = function_;
    function_ = other.function_;
    other.function_ = old;
    return *this;
  }
  ~TimingFunctionRef() {
    if (function_ != nullptr) function_->Release();
  }

  TimingFunction* get() const { return function_; }
  TimingFunction* operator->() const { return function_; }
  TimingFunction& operator*() const { return *function_; }
  explicit operator bool() const { return function_ != nullptr; }

 private:
  explicit TimingFunctionRef(TimingFunction* function) : function_(function) {}
  TimingFunction* function_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_H_
