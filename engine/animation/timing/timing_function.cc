/*
 * Implements the counted easing functions: their lifetime, comparison, text and evaluation.
 * Creation hands out one reference and Release destroys the object when the last goes. The
 * process-wide instances are function-local statics whose first reference is kept for good, so
 * callers balance just the references they take. Curves and step records do the numeric work.
 */
#include "engine/animation/timing/timing_function.h"

#include <charconv>

namespace engine {
namespace {

using runtime_base::EasingCurve;
using runtime_base::EasingSteps;

struct PresetPoints {
  double x1, y1, x2, y2;
};

// Indexed by preset kind, as is kPresetText, so both tables and the switch in GetPresetCubicBezier
// must keep the same order.
constexpr PresetPoints kPresetPoints[4] = {
    {0.25, 0.1, 0.25, 1.0},  // ease
    {0.42, 0.0, 1.0, 1.0},   // ease-in
    {0.0, 0.0, 0.58, 1.0},   // ease-out
    {0.42, 0.0, 0.58, 1.0},  // ease-in-out
};

constexpr const char* kPresetText[4] = {"ease", "ease-in", "ease-out", "ease-in-out"};

void AppendNumber(double value, std::string* text) {
  char buffer[32];
  // Gives the shortest text that reads back as the same double, independent of locale, so 1.0
  // prints as "1". No terminator is written, hence the append up to result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text->append(buffer, result.ptr);
}

}  // namespace

// Const because counting does not alter the function's value; the cast lets the last holder of a
// const pointer destroy it. Step functions go through Destroy, which frees their step record
// first.
void TimingFunction::Release() const {
  if (--ref_count_ != 0) return;
  if (kind_ == kSteps) {
    StepsEasing::Destroy(static_cast<StepsEasing*>(const_cast<TimingFunction*>(this)), true);
    return;
  }
  delete this;
}

bool TimingFunction::Equals(const TimingFunction& other) const {
  if (this == &other) return true;
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case kLinear:
      return true;
    case kCubicBezier: {
      // Compares the points held by the curves, not the x1_ to y2_ members: those are 0 in every
      // preset, so ease and ease-in would look equal.
      const EasingCurve& a = static_cast<const CubicBezierEasing&>(*this).curve();
      const EasingCurve& b = static_cast<const CubicBezierEasing&>(other).curve();
      return a.x1() == b.x1() && a.y1() == b.y1() && a.x2() == b.x2() && a.y2() == b.y2();
    }
    case kSteps: {
      const EasingSteps& a = static_cast<const StepsEasing&>(*this).steps();
      const EasingSteps& b = static_cast<const StepsEasing&>(other).steps();
      return a.count() == b.count() && a.position() == b.position();
    }
  }
  return false;
}

TimingFunction* TimingFunction::SharedLinear() {
  static TimingFunction* const linear = new LinearEasing();
  return linear;
}

CubicBezierEasing::CubicBezierEasing(std::unique_ptr<EasingCurve> curve, double x1, double y1,
                                     double x2, double y2)
    : TimingFunction(kCubicBezier), curve_(std::move(curve)), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

CubicBezierEasing* CubicBezierEasing::CreateExplicit(double x1, double y1, double x2, double y2) {
  return new CubicBezierEasing(std::make_unique<EasingCurve>(x1, y1, x2, y2), x1, y1, x2, y2);
}

// `preset` must be one of the four table kinds, since it indexes the table unchecked. The curve
// receives the real points and the kind; ToText later finds the name from that kind.
CubicBezierEasing* CubicBezierEasing::CreatePreset(EasingCurve::PresetKind preset) {
  const PresetPoints& p = kPresetPoints[preset];
  return new CubicBezierEasing(std::make_unique<EasingCurve>(p.x1, p.y1, p.x2, p.y2, preset), 0, 0,
                               0, 0);
}

std::string CubicBezierEasing::ToText() const {
  // Presets must leave here, because the members printed below are 0 for them.
  if (curve_->preset() < EasingCurve::kCustom) return kPresetText[curve_->preset()];
  std::string text = "cubic-bezier(";
  AppendNumber(x1_, &text);
  text += ", ";
  AppendNumber(y1_, &text);
  text += ", ";
  AppendNumber(x2_, &text);
  text += ", ";
  AppendNumber(y2_, &text);
  text += ")";
  return text;
}

double CubicBezierEasing::Evaluate(double fraction, double accuracy) const {
  return curve_->Solve(fraction, accuracy);
}

CubicBezierEasing* GetPresetCubicBezier(uint32_t kind) {
  static CubicBezierEasing* const ease = CubicBezierEasing::CreatePreset(EasingCurve::kEase);
  static CubicBezierEasing* const ease_in = CubicBezierEasing::CreatePreset(EasingCurve::kEaseIn);
  static CubicBezierEasing* const ease_out = CubicBezierEasing::CreatePreset(EasingCurve::kEaseOut);
  static CubicBezierEasing* const ease_in_out =
      CubicBezierEasing::CreatePreset(EasingCurve::kEaseInOut);
  switch (kind) {
    case 0:
      return ease;
    case 1:
      return ease_in;
    case 2:
      return ease_out;
    case 3:
      return ease_in_out;
    default:
      return nullptr;
  }
}

StepsEasing::StepsEasing(int32_t step_count, uint32_t position)
    : TimingFunction(kSteps), steps_(std::make_unique<EasingSteps>(step_count, position)) {}

StepsEasing* StepsEasing::Create(int32_t step_count, uint32_t position) {
  return new StepsEasing(step_count, position);
}

StepsEasing* StepsEasing::Shared(uint32_t position) {
  static StepsEasing* const start = Create(1, EasingSteps::kStart);
  static StepsEasing* const middle = Create(1, EasingSteps::kMiddle);
  static StepsEasing* const end = Create(1, EasingSteps::kEnd);
  switch (position) {
    case EasingSteps::kStart:
      return start;
    case EasingSteps::kMiddle:
      return middle;
    case EasingSteps::kEnd:
      return end;
    default:
      return nullptr;
  }
}

// With `free_object` false the object survives without its step record. ToText and Evaluate allow
// for that, giving "steps(1)" and the unchanged fraction, but steps() dereferences the record and
// must not be called then.
void StepsEasing::Destroy(StepsEasing* function, bool free_object) {
  if (function == nullptr) return;
  function->steps_.reset();
  if (free_object) delete function;
}

std::string StepsEasing::ToText() const {
  if (steps_ == nullptr) return "steps(1)";
  std::string text = "steps(" + std::to_string(steps_->count());
  // The end position adds nothing, so four steps at the end print as "steps(4)".
  if (steps_->position() == runtime_base::EasingSteps::kStart) {
    text += ", start";
  } else if (steps_->position() == runtime_base::EasingSteps::kMiddle) {
    text += ", middle";
  }
  text += ")";
  return text;
}

double StepsEasing::Evaluate(double fraction, double) const {
  return steps_ == nullptr ? fraction : steps_->Evaluate(fraction);
}

}  // namespace engine
