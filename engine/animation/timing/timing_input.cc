#include "engine/animation/timing/timing_input.h"

#include <cmath>

#include "engine/animation/timing/easing_text.h"
#include "engine/bindings/conversions/binding_error_state.h"

namespace engine {
namespace {

constexpr char kBadIterationStartMessage[] = "The iteration start must be a non-negative number.";
constexpr char kBadIterationCountMessage[] = "The iteration count must be a non-negative number.";
constexpr char kBadDurationMessage[] =
    "The duration must be a non-negative number of milliseconds or \"auto\".";

RefString Text(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// A finite number of milliseconds in seconds; anything else the fallback.
double SecondsOrDefault(double milliseconds, double fallback) {
  return std::isfinite(milliseconds) ? milliseconds / 1000 : fallback;
}

}  // namespace

EffectTiming::EffectTiming()
    : direction(Text("normal")),
      duration(Text("auto")),
      easing(Text("linear")),
      fill(Text("auto")) {}

void AnimationTiming::SetFillFromKeyword(AnimationTiming& record, const RefString& text) {
  if (text.EqualsCString("none")) {
    record.fill_mode = FillMode::kNone;
  } else if (text.EqualsCString("forwards")) {
    record.fill_mode = FillMode::kForwards;
  } else if (text.EqualsCString("backwards")) {
    record.fill_mode = FillMode::kBackwards;
  } else if (text.EqualsCString("both")) {
    record.fill_mode = FillMode::kBoth;
  } else {
    record.fill_mode = DefaultRecord().fill_mode;
  }
}

void AnimationTiming::SetDirectionFromKeyword(AnimationTiming& record, const RefString& text) {
  if (text.EqualsCString("reverse")) {
    record.direction = PlaybackDirection::kReverse;
  } else if (text.EqualsCString("alternate")) {
    record.direction = PlaybackDirection::kAlternate;
  } else if (text.EqualsCString("alternate-reverse")) {
    record.direction = PlaybackDirection::kAlternateReverse;
  } else {
    record.direction = DefaultRecord().direction;
  }
}

bool AnimationTiming::SetIterationCount(AnimationTiming& record, double value,
                                        BindingErrorState* errors) {
  if (std::isnan(value) || value < 0) {
    errors->ThrowTypeError(kBadIterationCountMessage);
    return false;
  }
  record.iteration_count = value;
  return true;
}

bool AnimationTiming::SetDuration(AnimationTiming& record, double milliseconds,
                                  BindingErrorState* errors) {
  if (std::isnan(milliseconds) || milliseconds < 0) {
    errors->ThrowTypeError(kBadDurationMessage);
    return false;
  }
  // +infinity stays +infinity.
  record.iteration_duration = milliseconds / 1000;
  return true;
}

bool AnimationTiming::SetDuration(AnimationTiming& record, const RefString& text,
                                  BindingErrorState* errors) {
  if (!text.EqualsCString("auto")) {
    errors->ThrowTypeError(kBadDurationMessage);
    return false;
  }
  record.iteration_duration = DefaultRecord().iteration_duration;
  return true;
}

void AnimationTiming::SetPlaybackRate(AnimationTiming& record, double value) {
  record.playback_rate = std::isfinite(value) ? value : DefaultRecord().playback_rate;
}

bool AnimationTiming::SetEasing(AnimationTiming& record, const RefString& text, Document* document,
                                BindingErrorState* errors) {
  TimingFunctionRef easing = ParseEasingText(text, document, errors);
  if (!easing) return false;
  record.timing_function = std::move(easing);
  return true;
}

bool SetDurationFromInput(AnimationTiming& record, const EffectTimingDuration& duration,
                          BindingErrorState* errors) {
  if (const double* milliseconds = std::get_if<double>(&duration)) {
    return AnimationTiming::SetDuration(record, *milliseconds, errors);
  }
  return AnimationTiming::SetDuration(record, std::get<RefString>(duration), errors);
}

bool ConvertTimingInput(const EffectTiming& input, AnimationTiming* record, Document* document,
                        BindingErrorState* errors) {
  const AnimationTiming& defaults = AnimationTiming::DefaultRecord();
  record->start_delay = SecondsOrDefault(input.delay, defaults.start_delay);
  record->end_delay = SecondsOrDefault(input.end_delay, defaults.end_delay);
  AnimationTiming::SetFillFromKeyword(*record, input.fill);
  if (std::isnan(input.iteration_start) || input.iteration_start < 0) {
    errors->ThrowTypeError(kBadIterationStartMessage);
    return false;
  }
  record->iteration_start = input.iteration_start;
  if (!AnimationTiming::SetIterationCount(*record, input.iterations, errors)) return false;
  if (!SetDurationFromInput(*record, input.duration, errors)) return false;
  // The dictionary carries no rate.
  AnimationTiming::SetPlaybackRate(*record, 1);
  AnimationTiming::SetDirectionFromKeyword(*record, input.direction);
  return AnimationTiming::SetEasing(*record, input.easing, document, errors);
}

}  // namespace engine
