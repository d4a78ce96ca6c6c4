/*
 * Decides whether a parsed media query list matches an environment. ParsedMediaQueryList::Evaluate
 * tries the queries in order and stops at the first match; EvaluateQuery checks the media type,
 * then the expressions up to the first false one, recording viewport- and device-dependent results
 * on the way. An expression carries a feature table position, whose name is split into a min-,
 * max- or plain kind and a base name, and one chain of name tests picks the comparison.
 * ResultsChanged later repeats the recorded expressions to see whether one has flipped.
 */
#include "engine/css/media/media_query_evaluator.h"

#include <math.h>
#include <string.h>

#include <limits>

#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"

namespace engine {

namespace {

// Feature-use counters of the prefixed features.
constexpr uint16_t kUseDevicePixelRatio = 233;
constexpr uint16_t kUseMaxDevicePixelRatio = 234;
constexpr uint16_t kUseMinDevicePixelRatio = 235;
constexpr uint16_t kUseTransform3d = 237;

// The printed page's resolution, in dots per pixel (300 dpi).
constexpr float kPrintResolution = 300.0f / 96;
// Dots per centimetre compare at three decimals.
constexpr double kDpcmScale = 1000;
constexpr double kDpcmOffset = 0.5;

bool EqualsIgnoringAsciiCase(const RefString& a, const RefString& b) {
  if (a.Length() != b.Length()) return false;
  for (uint32_t i = 0; i < a.Length(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

bool HasValue(const MediaFeatureValue& v) { return v.is_keyword || v.is_number || v.is_ratio; }

bool IsPlainNumber(const MediaFeatureValue& v) { return v.is_number && v.unit == kUnitNumber; }

int32_t IntegerReading(const MediaFeatureValue& v) {
  float number = static_cast<float>(v.number);
  if (!(number == number)) return 0;
  if (number >= 2147483647.0f) return 2147483647;
  if (number <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int32_t>(number);
}

// The first argument is the environment's value and the second the one in the query; swapping them
// would turn min into max.
template <typename T>
bool CompareByKind(T a, T b, int32_t kind) {
  if (kind == kMediaCompareMin) return a >= b;
  if (kind == kMediaCompareMax) return a <= b;
  return a == b;
}

bool CompareMediaLength(const MediaFeatureValue& v, int32_t kind, const MediaEnvironment& env,
                        double actual) {
  if (!v.is_number) return false;
  double expected = 0;
  if (v.unit == kUnitNumber) {
    double clamped = v.number > 2147483647.0    ? 2147483647.0
                     : v.number < -2147483648.0 ? -2147483648.0
                                                : v.number;
    // A unitless length is read as whole pixels, cut toward zero: 10.7 is compared as 10.
    expected = trunc(clamped);
    // Unitless lengths other than 0 are quirks.
    if (env.StrictMode() && v.number != 0) return false;
  } else if ((v.unit >= kUnitEms && v.unit <= kUnitUserUnits) || v.unit == kUnitQuirkyEms) {
    if (!env.ComputeLength(v.number, v.unit, &expected)) return false;
  } else {
    return false;
  }
  // The tolerance widens each bound: for 100px, min holds from 99.984375 up and max up to
  // 100.015625, so a width of 99.99 satisfies both.
  constexpr double t = kMediaLengthTolerance;
  if (kind == kMediaCompareMin) return actual >= expected - t;
  if (kind == kMediaCompareMax) return actual <= expected + t;
  return fabs(actual - expected) <= t;
}

float SaturateToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// Adding the offset before floor rounds to the nearest thousandth: 0.02646 becomes 26.46, then
// 26.96, then 0.026.
double RoundDpcm(double value) { return floor(value * kDpcmScale + kDpcmOffset) / kDpcmScale; }

bool EvaluateMediaResolution(const MediaFeatureValue& v, int32_t kind,
                             const MediaEnvironment& env) {
  RefString type = env.MediaType();
  // Stays 0 for a media type other than screen and print; the boolean form is then false, while a
  // max- query with a positive value holds.
  float actual = 0;
  if (EqualsIgnoringAsciiCase(type, "screen")) {
    actual = SaturateToFloat(env.DevicePixelRatio());
  } else if (EqualsIgnoringAsciiCase(type, "print")) {
    actual = kPrintResolution;
  }
  if (!HasValue(v)) return actual != 0;
  if (!v.is_number) return false;
  // Both sides are compared as floats. A ratio of 1.1 narrowed to float differs from the double
  // 1.1, so an exact match would fail if just one side were narrowed.
  if (v.unit == kUnitNumber) return CompareByKind(actual, SaturateToFloat(v.number), kind);
  if (v.unit < kUnitDotsPerPixel || v.unit > kUnitDotsPerCentimeter) return false;
  double expected = v.number * ConversionFactorToCanonicalUnit(v.unit);
  double real = actual;
  if (v.unit == kUnitDotsPerCentimeter) {
    // Both sides go through the same rounding, so that a small conversion error does not defeat
    // the plain form's exact equality.
    expected = RoundDpcm(expected);
    real = RoundDpcm(real);
  }
  return CompareByKind(SaturateToFloat(real), SaturateToFloat(expected), kind);
}

bool CompareRatio(const MediaFeatureValue& v, int32_t kind, int64_t width, int64_t height) {
  if (!HasValue(v)) return true;
  if (!v.is_ratio) return false;
  // Cross-multiplying avoids a division: for 500 by 300 and 5/3, 500 * 3 and 300 * 5 are both
  // 1500, so the plain form matches. For min 2/1 it is 500 against 600, which fails.
  return CompareByKind(width * static_cast<int64_t>(v.denominator),
                       height * static_cast<int64_t>(v.numerator), kind);
}

bool EvaluateColor(const MediaFeatureValue& v, int32_t kind, int32_t bits) {
  if (!HasValue(v)) return bits != 0;
  if (!IsPlainNumber(v)) return false;
  return CompareByKind(bits, IntegerReading(v), kind);
}

// Stands for a feature whose actual value is 0: min- with 0 holds, plain 1 does not.
bool CompareZero(const MediaFeatureValue& v, int32_t kind) {
  if (!IsPlainNumber(v)) return false;
  return CompareByKind(0, IntegerReading(v), kind);
}

void CountUse(const MediaEnvironment& env, uint16_t feature) {
  if (Document* document = env.GetDocument()) document->CountFeatureUse(feature);
}

// A feature name split into its comparison kind and its base name.
struct FeatureName {
  int32_t kind = kMediaComparePlain;
  const char* base = "";
};

// The base points into the given name, so the name must outlive the result.
// "-webkit-min-device-pixel-ratio" gives min and "device-pixel-ratio"; "-webkit-transform-3d"
// gives plain and "transform-3d"; "width" stays as it is.
FeatureName SplitFeatureName(const char* name) {
  FeatureName out;
  out.base = name;
  // The prefixed pixel ratio features carry min-/max- after their prefix.
  const char* prefix = "-webkit-";
  const char* rest = name;
  bool prefixed = strncmp(name, prefix, 8) == 0;
  if (prefixed) rest = name + 8;
  if (strncmp(rest, "min-", 4) == 0 || strncmp(rest, "max-", 4) == 0) {
    out.kind = rest[1] == 'i' ? kMediaCompareMin : kMediaCompareMax;
    out.base = rest + 4;
  } else if (prefixed) {
    out.base = rest;
  }
  return out;
}

// The base name has no min- or max- left, so one branch serves all three kinds; some branches,
// such as orientation and hover, ignore the kind. A feature without a branch is false.
bool Evaluate(const char* base, int32_t kind, const MediaFeatureValue& v,
              const MediaEnvironment& env) {
  bool boolean = !HasValue(v);
  auto is = [base](const char* name) { return strcmp(base, name) == 0; };
  auto keyword_is = [&v](int32_t keyword) { return v.is_keyword && v.keyword == keyword; };
  if (is("width") || is("height")) {
    double actual = is("width") ? env.ViewportWidth() : env.ViewportHeight();
    if (boolean) return actual != 0;
    return CompareMediaLength(v, kind, env, actual);
  }
  if (is("device-width") || is("device-height")) {
    if (boolean) return true;
    double actual = is("device-width") ? env.DeviceWidth() : env.DeviceHeight();
    return CompareMediaLength(v, kind, env, actual);
  }
  if (is("aspect-ratio")) {
    // The viewport size loses its fraction first, so 500.9 by 300.2 is compared as 500 by 300.
    return CompareRatio(v, kind, static_cast<int64_t>(env.ViewportWidth()),
                        static_cast<int64_t>(env.ViewportHeight()));
  }
  if (is("device-aspect-ratio")) {
    return CompareRatio(v, kind, env.DeviceWidth(), env.DeviceHeight());
  }
  if (is("orientation")) {
    int64_t w = static_cast<int64_t>(env.ViewportWidth());
    int64_t h = static_cast<int64_t>(env.ViewportHeight());
    if (!v.is_keyword) return w >= 0 && h >= 0;
    if (v.keyword == kKeywordLandscape) return w > h;
    if (v.keyword == kKeywordPortrait) return w <= h;
    return false;
  }
  if (is("resolution")) {
    // Unitless numbers are turned away here because EvaluateMediaResolution would take them as a
    // pixel ratio; the device-pixel-ratio branch does the reverse and lets just unitless ones
    // through.
    if (!boolean &&
        (!v.is_number || v.unit < kUnitDotsPerPixel || v.unit > kUnitDotsPerCentimeter)) {
      return false;
    }
    return EvaluateMediaResolution(v, kind, env);
  }
  if (is("device-pixel-ratio")) {
    if (kind == kMediaCompareMin) CountUse(env, kUseMinDevicePixelRatio);
    if (kind == kMediaCompareMax) CountUse(env, kUseMaxDevicePixelRatio);
    CountUse(env, kUseDevicePixelRatio);
    if (!boolean && (!v.is_number || v.unit != kUnitNumber)) return false;
    return EvaluateMediaResolution(v, kind, env);
  }
  if (is("color")) return EvaluateColor(v, kind, env.ColorBitsPerComponent());
  if (is("color-index")) return boolean ? false : CompareZero(v, kind);
  if (is("monochrome")) {
    if (env.MonochromeBitsPerComponent() != 0) {
      return EvaluateColor(v, kind, env.MonochromeBitsPerComponent());
    }
    // With no monochrome bits the actual value is 0, so "(monochrome: 0)" matches and the boolean
    // form does not.
    return boolean ? false : CompareZero(v, kind);
  }
  if (is("grid")) return boolean ? false : IsPlainNumber(v) && IntegerReading(v) == 0;
  if (is("hover")) {
    int32_t primary = env.PrimaryHoverType();
    if (boolean) return primary != kHoverNone;
    return (keyword_is(kKeywordNone) && primary == kHoverNone) ||
           (keyword_is(kKeywordHover) && primary == kHoverHover);
  }
  if (is("any-hover")) {
    // The available types are a bit set tested with &, unlike the primary type, which is a single
    // value compared with ==.
    int32_t available = env.AvailableHoverTypes();
    if (boolean) return available >= 2;
    if (keyword_is(kKeywordNone)) return (available & kHoverNone) != 0;
    if (keyword_is(kKeywordHover)) return (available & kHoverHover) != 0;
    return false;
  }
  if (is("pointer")) {
    int32_t primary = env.PrimaryPointerType();
    if (boolean) return primary != kPointerNone;
    return (keyword_is(kKeywordNone) && primary == kPointerNone) ||
           (keyword_is(kKeywordCoarse) && primary == kPointerCoarse) ||
           (keyword_is(kKeywordFine) && primary == kPointerFine);
  }
  if (is("any-pointer")) {
    int32_t available = env.AvailablePointerTypes();
    if (boolean) return available > 1;
    if (keyword_is(kKeywordNone)) return (available & kPointerNone) != 0;
    if (keyword_is(kKeywordCoarse)) return (available & kPointerCoarse) != 0;
    if (keyword_is(kKeywordFine)) return (available & kPointerFine) != 0;
    return false;
  }
  if (is("display-mode")) {
    if (boolean) return true;
    int32_t mode = env.DisplayMode();
    return (keyword_is(kKeywordFullscreen) && mode == 4) ||
           (keyword_is(kKeywordStandalone) && mode == 3) ||
           (keyword_is(kKeywordMinimalUi) && mode == 2) ||
           (keyword_is(kKeywordBrowser) && mode == 1);
  }
  if (is("color-gamut")) {
    if (boolean) return true;
    int32_t gamut = env.ColorGamut();
    if (!v.is_keyword || gamut < 0 || gamut > 10) return false;
    if (v.keyword == kKeywordSrgb) return true;
    // The thresholds nest: gamut 8 matches srgb, p3 and rec2020, gamut 4 just srgb and p3. A gamut
    // outside 0 to 10 has already failed for every keyword, though the boolean form is true for
    // it.
    if (v.keyword == kKeywordP3) return gamut >= 4;
    if (v.keyword == kKeywordRec2020) return gamut >= 8;
    return false;
  }
  if (is("scan")) {
    // The boolean form too needs the tv media type, which is read from the environment and not
    // from a type given to the evaluator.
    if (!EqualsIgnoringAsciiCase(env.MediaType(), "tv")) return false;
    return boolean || keyword_is(kKeywordProgressive);
  }
  if (is("transform-3d")) {
    CountUse(env, kUseTransform3d);
    if (boolean) return env.ThreeDEnabled();
    if (!IsPlainNumber(v)) return false;
    return CompareByKind(env.ThreeDEnabled() ? 1 : 0, IntegerReading(v), kind);
  }
  if (is("shape")) {
    if (boolean) return true;
    return (keyword_is(kKeywordRound) && env.ScreenShape() == 2) ||
           (keyword_is(kKeywordRect) && env.ScreenShape() == 1);
  }
  return false;
}

}  // namespace

bool EvaluateMediaFeature(int32_t position, const MediaFeatureValue& value,
                          const MediaEnvironment& environment) {
  // An invalid expression has position -1 and must not reach the table lookup.
  if (position < 0 || position >= kMediaFeatureCount) return false;
  FeatureName name = SplitFeatureName(MediaFeatureName(position));
  return Evaluate(name.base, name.kind, value, environment);
}

bool MediaEvaluator::MediaTypeMatches(const InternedString& type) const {
  const RefString& name = type.string();
  if (name.IsEmpty() || EqualsIgnoringAsciiCase(name, "all")) return true;
  // The type to compare with is chosen in a fixed order: the one given to the evaluator, then the
  // environment's, then screen when there is neither.
  if (!media_type_.IsEmpty()) return EqualsIgnoringAsciiCase(name, media_type_);
  if (environment_ != nullptr) return EqualsIgnoringAsciiCase(name, environment_->MediaType());
  return EqualsIgnoringAsciiCase(name, "screen");
}

bool MediaEvaluator::EvaluateExpression(const MediaFeatureExpression& expression) const {
  // With nothing to measure against, an expression holds, so a query is decided by its media type
  // and restrictor.
  if (environment_ == nullptr || !environment_->HasValues()) return true;
  return EvaluateMediaFeature(expression.position(), expression.value(), *environment_);
}

bool MediaEvaluator::EvaluateQuery(const MediaQuery& query,
                                   BufferVector<MediaQueryResult>* viewport,
                                   BufferVector<MediaQueryResult>* device) const {
  bool negated = query.restrictor() == kMediaRestrictorNot;
  // When the type differs, the expressions are not looked at and nothing is recorded. "not print
  // and (width: 1px)" is therefore true on a screen.
  if (!MediaTypeMatches(query.media_type())) return negated;
  bool all = true;
  for (const MediaFeatureExpression& expression : query.expressions()) {
    bool result = EvaluateExpression(expression);
    uint16_t groups = MediaFeatureGroups(expression.position());
    // Recorded before the break below, so the false result that decided the query is kept and can
    // be seen to flip.
    if (viewport != nullptr && (groups & kMediaFeatureViewportDependent) != 0) {
      viewport->Append(MediaQueryResult{expression, result});
    }
    if (device != nullptr && (groups & kMediaFeatureDeviceDependent) != 0) {
      device->Append(MediaQueryResult{expression, result});
    }
    if (!result) {
      all = false;
      break;
    }
  }
  return all != negated;
}

bool MediaEvaluator::ResultsChanged(const BufferVector<MediaQueryResult>& results) const {
  for (const MediaQueryResult& recorded : results) {
    // A flipped expression does not prove that the list's outcome changed, just that it may have
    // and the list needs evaluating again.
    if (EvaluateExpression(recorded.expression) != recorded.result) return true;
  }
  return false;
}

bool ParsedMediaQueryList::Evaluate(const MediaEvaluator& evaluator,
                                    BufferVector<MediaQueryResult>* viewport,
                                    BufferVector<MediaQueryResult>* device) const {
  if (queries_.size() == 0) return true;
  for (const MediaQuery* query : queries_) {
    // Queries after the first match are not evaluated, so their expressions are missing from the
    // recorded results.
    if (evaluator.EvaluateQuery(*query, viewport, device)) return true;
  }
  return false;
}

}  // namespace engine
