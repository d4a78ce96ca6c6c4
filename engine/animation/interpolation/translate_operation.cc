#include "engine/animation/interpolation/translate_operation.h"

namespace engine {
namespace {

using runtime_base::Length;

double Mix(double a, double b, double fraction) { return a + (b - a) * fraction; }

float PixelsOf(const Length& length) {
  if (length.IsCalculated()) return length.Calculation().pixels;
  return length.IsPercent() ? 0 : length.Value();
}

float PercentOf(const Length& length) {
  if (length.IsCalculated()) return length.Calculation().percent;
  return length.IsPercent() ? length.Value() : 0;
}

Length MixLength(const Length& from, const Length& to, double fraction) {
  const auto pixels = static_cast<float>(Mix(PixelsOf(from), PixelsOf(to), fraction));
  const auto percent = static_cast<float>(Mix(PercentOf(from), PercentOf(to), fraction));
  if (from.IsFixed() && to.IsFixed()) return Length::Fixed(pixels);
  if (from.IsPercent() && to.IsPercent()) return Length::Percent(percent);
  return Length::Calculated(pixels, percent, false);
}

}  // namespace

bool TranslateOperation::DependsOnBoxSize() const {
  return x_.IsPercent() || x_.IsCalculated() || y_.IsPercent() || y_.IsCalculated();
}

void TranslateOperation::Apply(runtime_base::TransformMatrix* matrix, float box_width,
                               float box_height) const {
  matrix->Translate3d(runtime_base::ResolveLengthFloat(x_, box_width),
                      runtime_base::ResolveLengthFloat(y_, box_height), z_);
}

bool TranslateOperation::Equals(const TranslateOperation& other) const {
  return kind_ == other.kind_ && x_ == other.x_ && y_ == other.y_ && z_ == other.z_;
}

TranslateOperation TranslateOperation::Blend(const TranslateOperation* from,
                                             double fraction) const {
  const TranslateOperation none(kind_, Length::Fixed(0), Length::Fixed(0), 0);
  const TranslateOperation& start = from != nullptr ? *from : none;
  return TranslateOperation(kind_, MixLength(start.x_, x_, fraction),
                            MixLength(start.y_, y_, fraction), Mix(start.z_, z_, fraction));
}

}  // namespace engine
