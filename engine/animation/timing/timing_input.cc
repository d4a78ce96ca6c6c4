#include "engine/animation/timing/timing_input.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/animation/timing/easing_text.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/ref_string_utf8.h"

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

// Reads member `name` of `object` into `out` (undefined when absent); false when the read threw.
bool ReadMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                BindingErrorState* errors, v8::Local<v8::Value>* out) {
  v8::TryCatch try_catch(isolate);
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(out)) {
    errors->RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

bool ReadNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                BindingErrorState* errors, double* out) {
  v8::Local<v8::Value> value;
  if (!ReadMember(isolate, object, name, errors, &value)) return false;
  if (value->IsUndefined()) return true;
  *out = ConvertToNumberSlow(isolate, value, *errors);
  return !errors->HadError();
}

// A keyword member: its text must be one of `keywords`.
bool ReadKeyword(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                 std::initializer_list<const char*> keywords, BindingErrorState* errors,
                 RefString* out) {
  v8::Local<v8::Value> value;
  if (!ReadMember(isolate, object, name, errors, &value)) return false;
  if (value->IsUndefined()) return true;
  RefString text = ConvertToRefString(isolate, value, *errors);
  if (errors->HadError()) return false;
  for (const char* keyword : keywords) {
    if (text.EqualsCString(keyword)) {
      *out = text;
      return true;
    }
  }
  errors->ThrowTypeError(("'" + RefStringToUtf8(text) + "' is not a valid " + name + ".").c_str());
  return false;
}

}  // namespace

bool ReadEffectTiming(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState* errors,
                      EffectTiming* out) {
  if (value->IsUndefined() || value->IsNull()) return true;
  if (!value->IsObject()) {
    errors->ThrowTypeError("The timing options are not an object.");
    return false;
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (!ReadNumber(isolate, object, "delay", errors, &out->delay)) return false;
  if (!ReadKeyword(isolate, object, "direction",
                   {"normal", "reverse", "alternate", "alternate-reverse"}, errors,
                   &out->direction)) {
    return false;
  }
  v8::Local<v8::Value> duration;
  if (!ReadMember(isolate, object, "duration", errors, &duration)) return false;
  if (duration->IsNumber()) {
    out->duration = duration.As<v8::Number>()->Value();
  } else if (!duration->IsUndefined()) {
    RefString text = ConvertToRefString(isolate, duration, *errors);
    if (errors->HadError()) return false;
    out->duration = std::move(text);
  }
  v8::Local<v8::Value> easing;
  if (!ReadMember(isolate, object, "easing", errors, &easing)) return false;
  if (!easing->IsUndefined()) {
    out->easing = ConvertToRefString(isolate, easing, *errors);
    if (errors->HadError()) return false;
  }
  if (!ReadNumber(isolate, object, "endDelay", errors, &out->end_delay)) return false;
  if (!ReadKeyword(isolate, object, "fill", {"none", "forwards", "backwards", "both", "auto"},
                   errors, &out->fill)) {
    return false;
  }
  if (!ReadNumber(isolate, object, "iterationStart", errors, &out->iteration_start)) return false;
  return ReadNumber(isolate, object, "iterations", errors, &out->iterations);
}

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
