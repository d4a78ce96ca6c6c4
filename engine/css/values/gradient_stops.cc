/*
 * Resolves a gradient's specified stops into the offsets and colours of a description. The caller
 * sets the geometry and the spread method first, since pixel positions are divided by that
 * geometry, which may itself be rewritten at the end. Legacy gradients only have their stops
 * sorted and copied. The others go through a working list in a fixed order: offsets are resolved
 * and kept from decreasing, gaps are filled, hints are expanded, and only then is the list copied
 * or normalised for its class.
 */
#include "engine/css/values/gradient_stops.h"

#include <float.h>
#include <math.h>

#include <algorithm>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/document_link_colors.h"
#include "engine/css/values/gradient_value_text.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"

namespace engine {

namespace {

using Stops = std::vector<ResolvedColorStop>;

// The length positions are measured along: the gradient line, the ending radius, or one turn.
float GradientLength(const GradientStyleValue& gradient, const GradientDescription& d) {
  switch (gradient.value_class()) {
    case StyleValueClass::kLinearGradient:
      return hypotf(d.end.x - d.start.x, d.end.y - d.start.y);
    case StyleValueClass::kRadialGradient:
      return d.end_radius;
    case StyleValueClass::kConicGradient:
      return 1.0f;
    default:
      return 0;
  }
}

float LengthOffset(double pixels, float length) {
  return length > 0 ? static_cast<float>(pixels / length) : 0;
}

// The number of a stop position saturated to the float range. NaN counts as 0, so that every
// offset compares and the stops keep their order when sorted and filled in.
float ClampedNumber(const NumericStyleValue& number) {
  float value = number.FloatValueClamped();
  return isnan(value) ? 0 : value;
}

// The offset of a stop position along a gradient of length `length`.
float PositionOffset(const NumericStyleValue& position, const LengthConversionData& conversion,
                     float length) {
  // The units handled here end as a fraction of the length: 25%, 50px along 200px and 90deg all
  // give 0.25. Other units give 0.
  int32_t unit = position.UnitType();
  if (unit == kUnitPercentage) return ClampedNumber(position) / 100;
  if (IsLengthUnit(unit)) return LengthOffset(GradientLengthPixels(position, conversion), length);
  if (unit == 33) {
    double pixels = 0;
    double percent = 0;
    position.calc()->root()->AccumulatePixelsAndPercent(conversion, 1.0, &pixels, &percent);
    // Percent becomes pixels before the sign is tested, so a non-negative calculation is floored
    // on its total: 50% minus 20px along 200px is 80px, offset 0.4.
    double px = percent / 100 * length + pixels;
    if (px < 0 && position.calc()->non_negative()) px = 0;
    return LengthOffset(px, length);
  }
  if (unit >= kUnitDegrees && unit <= kUnitTurns) {
    return static_cast<float>(position.ComputeDegrees() / 360.0);
  }
  return 0;
}

void Append(GradientDescription* d, float offset, uint32_t color) {
  d->stops.push_back({offset, color});
}

// Transparent input gives 0 whatever its colour bits, so it adds no tint to a blend. Adding 127
// rounds the division: 200 at alpha 128 becomes 100.
uint32_t Premultiply(uint32_t color) {
  uint32_t a = color >> 24;
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((color >> 16) & 0xFF) << 16) | (channel((color >> 8) & 0xFF) << 8) |
         channel(color & 0xFF);
}

// Alpha 0 leaves before the division. The round trip can lose a step: 100 at alpha 128 comes back
// as 199, not 200.
uint32_t Unpremultiply(uint32_t color) {
  uint32_t a = color >> 24;
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (channel((color >> 16) & 0xFF) << 16) | (channel((color >> 8) & 0xFF) << 8) |
         channel(color & 0xFF);
}

// --- Legacy stops ---

bool GradientStopPositionLess(const GradientStop& a, const GradientStop& b) {
  return DeprecatedStopNumber(a.offset) < DeprecatedStopNumber(b.offset);
}

void ComputeDeprecatedStops(const GradientStyleValue& gradient, GradientDescription* d,
                            const GeneratedImageClient& client) {
  // Sorting comes first because the loop appends in list order. A missing or non-numeric position
  // stays at 0, and offsets outside 0..1 are passed on unchanged.
  gradient.SortDeprecatedStopsOnce();
  for (const GradientStop& stop : gradient.stops()) {
    float offset = 0;
    if (stop.offset != nullptr && stop.offset->IsA(StyleValueClass::kNumeric)) {
      const auto& number = To<NumericStyleValue>(*stop.offset);
      offset = ClampedNumber(number);
      if (number.UnitType() == kUnitPercentage) offset /= 100;
    }
    Append(d, offset, ResolveStopColor(stop.color, client));
  }
}

// --- Colour hints ---

// Appends the nine stops that replace a hint at `h` between stops `left` and `right`: they
// follow the hint's curve t^e, e chosen so that the hint's offset gets the half-way colour.
void AppendHintCurve(const ResolvedColorStop& left, const ResolvedColorStop& right, float h,
                     Stops* out) {
  float a = left.offset;
  float b = right.offset;
  float dl = h - a;
  float dr = b - h;
  float offsets[9];
  // Seven of the nine offsets go to the longer side. Both branches run upwards and include the
  // hint itself (k = 6 in the first, k = 0 in the second), so the half-way colour gets a stop of
  // its own.
  if (dl > dr) {
    for (int k = 0; k < 7; ++k) offsets[k] = a + dl * static_cast<float>(7 + k) / 13;
    offsets[7] = h + dr / 3;
    offsets[8] = h + 2 * dr / 3;
  } else {
    offsets[0] = a + dl / 3;
    offsets[1] = a + 2 * dl / 3;
    for (int k = 0; k < 7; ++k) offsets[2 + k] = h + dr * static_cast<float>(k) / 13;
  }
  // Solves (dl / (b - a))^e = 0.5. The caller has ruled out a zero distance on either side, so
  // both logarithms are usable. A hint at 0.25 between 0 and 1 gives e = 0.5, and t there is
  // 0.25^0.5 = 0.5.
  float exponent = logf(0.5f) / logf(dl / (b - a));
  for (float offset : offsets) {
    double t = pow((offset - a) / (b - a), exponent);
    out->push_back({BlendColors(left.color, right.color, t), offset, 1});
  }
}

// Hints stand between two coloured stops (never first or last, never side by side), so each
// one reads its neighbours as resolved.
// Optimization: the result is built in one pass rather than by inserting into the working
// vector, which would move its tail once per hint.
void ReplaceColorHints(const GradientStyleValue& gradient, Stops* w) {
  // `stops` and `w` are indexed together, so this must run while both still have the same length.
  const auto& stops = gradient.stops();
  if (stops.size() < 3) return;
  Stops out;
  out.reserve(w->size());
  for (uint32_t i = 0; i < stops.size(); ++i) {
    const ResolvedColorStop& stop = (*w)[i];
    if (i == 0 || i + 1 == stops.size() || stops[i].color != nullptr) {
      out.push_back(stop);
      continue;
    }
    const ResolvedColorStop& left = (*w)[i - 1];
    const ResolvedColorStop& right = (*w)[i + 1];
    float dl = stop.offset - left.offset;
    float dr = right.offset - stop.offset;
    if (NearlyEqual(dl, dr)) {
      // Half way: plain linear interpolation, the hint is not needed.
    } else if (NearlyEqual(dl, 0)) {
      // The hint sits on its left stop: the right colour begins at once and fills the stretch.
      out.push_back({right.color, stop.offset, 1});
    } else if (NearlyEqual(dr, 0)) {
      // The hint sits on its right stop: the left colour holds up to the edge.
      out.push_back({left.color, stop.offset, 1});
    } else {
      AppendHintCurve(left, right, stop.offset, &out);
    }
  }
  w->swap(out);
}

// --- Normalisation ---

bool NormalizeStops(const Stops& w, GradientDescription* d) {
  // Maps the offsets onto 0..1 and returns true when the caller must move the geometry to match:
  // -0.5, 0.5, 1.5 become 0, 0.5, 1. `w` must not be empty.
  float f = w.front().offset;
  float l = w.back().offset;
  float s = l - f;
  if (fabsf(s) < kGradientDegenerateSpan) {
    // With no span to divide by, everything collapses to one offset. A padded gradient keeps the
    // first colour before it and the last after; a repeating one shows the last colour alone. The
    // geometry then stays where it is.
    float c = std::clamp(f, 0.0f, 1.0f);
    if (d->spread_method != kGradientSpreadRepeat) Append(d, c, w.front().color);
    Append(d, c, w.back().color);
    return false;
  }
  for (const ResolvedColorStop& stop : w) Append(d, (stop.offset - f) / s, stop.color);
  return true;
}

// A radius cannot be negative, so leading negative offsets move to 0, and the last of them takes
// the colour the ramp has there. Red at -0.25 and blue at 0.75 give t = 0.25, three quarters red.
void ClampNegativeRadialStops(Stops* w) {
  float before = 0;
  bool any_negative = false;
  size_t i = 0;
  for (; i < w->size() && (*w)[i].offset < 0; ++i) {
    before = (*w)[i].offset;
    (*w)[i].offset = 0;
    any_negative = true;
  }
  // When every offset was negative there is no stop to blend towards; all now stand at 0 and
  // NormalizeStops treats them as degenerate.
  if (!any_negative || i == w->size()) return;
  float q = (*w)[i].offset;
  ResolvedColorStop& last_negative = (*w)[i - 1];
  last_negative.color = BlendColors(last_negative.color, (*w)[i].color, -before / (q - before));
}

void AdjustRadialRadii(GradientDescription* d, float f, float l) {
  float r0 = d->end_radius * f;
  float r1 = d->end_radius * l;
  if (r0 < 0) {
    // A repeating gradient may start inside its centre: shift by whole periods until it doesn't.
    float period = r1 - r0;
    // End radius 100 with offsets -0.5 to 0.5 gives radii -50 and 50; one period of 100 moves them
    // to 50 and 150, which keeps the rings in phase.
    float k = ceilf(-r0 / period);
    if (isfinite(k)) {
      r0 += k * period;
      r1 += k * period;
    }
  }
  d->start_radius = r0;
  d->end_radius = r1;
}

// Conic stops are clipped to one turn; the crossings of 0 and 1 get interpolated stops.
class ConicStopWriter {
 public:
  explicit ConicStopWriter(GradientDescription* d) : d_(d) {}

  // Takes the stops in ascending order. One below 0 is only remembered; the next above 0 first
  // adds a blend at 0, so red at -0.25 and blue at 0.25 start with an even mix. Going past 1
  // likewise adds one blend at 1.
  void ClampAppend(float x, uint32_t color) {
    if (x >= 0) {
      if (previous_offset_ < 0 && x > 0) {
        AppendUnique(
            0, BlendColors(previous_color_, color, -previous_offset_ / (x - previous_offset_)));
      }
      if (x <= 1.0f) {
        Append(d_, x, color);
      } else if (previous_offset_ < 1.0f) {
        Append(
            d_, 1.0f,
            BlendColors(previous_color_, color, (1 - previous_offset_) / (x - previous_offset_)));
      }
    }
    previous_offset_ = x;
    previous_color_ = color;
  }

 private:
  void AppendUnique(float x, uint32_t color) {
    if (!d_->stops.empty() && d_->stops.back().offset == x && d_->stops.back().color == color) {
      return;
    }
    Append(d_, x, color);
  }

  GradientDescription* d_;
  float previous_offset_ = 0;
  uint32_t previous_color_ = 0;
};

void AppendConicStops(const Stops& w, GradientDescription* d) {
  ConicStopWriter writer(d);
  if (d->spread_method != kGradientSpreadRepeat) {
    for (const ResolvedColorStop& stop : w) writer.ClampAppend(stop.offset, stop.color);
    return;
  }
  float first = w.front().offset;
  float s = w.back().offset - first;
  // Start of the first pass, at or below 0 so that the turn is covered from its beginning. With
  // the first stop at 0.3 and a period of 0.4 it is 0.3 - 0.4 = -0.1, and passes start at -0.1,
  // 0.3 and 0.7.
  float base = s < kGradientDegenerateSpan ? 0 : fmodf(first, s) - (first >= 0 ? s : 0);
  // Note: the passes needed grow as 1 / period; a period too short for the cap (or a
  // degenerate one) gives the last colour alone.
  if (s < kGradientDegenerateSpan || (1.0f - base) / s > kMaxConicGradientPeriods) {
    Append(d, 0, w.back().color);
    return;
  }
  while (true) {
    for (const ResolvedColorStop& stop : w) {
      float offset = base + stop.offset - first;
      // The stop at or past 1 is handed over before the test, so the list is closed at 1 before
      // the loop ends.
      writer.ClampAppend(offset, stop.color);
      if (offset >= 1.0f) return;
    }
    base += s;
  }
}

}  // namespace

void GradientStyleValue::SortDeprecatedStopsOnce() const {
  if (deprecated_stops_sorted()) return;
  // Note: sorting is a cache of the value's drawing order, not a change of what it means.
  auto* self = const_cast<GradientStyleValue*>(this);
  // Stable, because stops at one position form a hard edge whose sides would swap if their order
  // changed. The flag set below spares later calls the sort.
  std::stable_sort(self->stops_.begin(), self->stops_.end(), GradientStopPositionLess);
  self->header_ |= kDeprecatedStopsSortedBit;
}

float ClampToFloatRange(double value) {
  // Tested first because NaN would pass through the clamp.
  if (isnan(value)) return 0;
  return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

double GradientLengthPixels(const NumericStyleValue& value,
                            const LengthConversionData& conversion) {
  // Only the pixel part is returned: 10px + 50% gives 10. PositionOffset handles the percent part
  // itself.
  if (value.IsCalculated()) {
    double pixels = 0;
    double percent = 0;
    value.calc()->root()->AccumulatePixelsAndPercent(conversion, 1.0, &pixels, &percent);
    if (pixels < 0 && value.calc()->non_negative()) pixels = 0;
    return pixels;
  }
  return conversion.ToPixels(value.DoubleValue(), static_cast<uint32_t>(value.stored_unit()));
}

uint32_t ResolveStopColor(const StyleValue* color, const GeneratedImageClient& client) {
  const runtime_base::ComputedStyle* style = client.ClientStyle();
  uint32_t current = runtime_base::kBlackColor;
  bool visited = false;
  if (style != nullptr) {
    current = style->font().color;
    visited = style->UsesVisitedColors();
    // A visited link takes its visited colour's red, green and blue, keeping the alpha.
    if (visited) current = (style->font().visited_color & 0x00FFFFFF) | (current & 0xFF000000);
  }
  if (color == nullptr) return 0;
  return DocumentLinkColors::Of(client.ClientDocument())
      .ResolveColorValue(*color, current, visited);
}

uint32_t BlendColors(uint32_t from, uint32_t to, double t) {
  if (isnan(t)) t = 0;
  uint32_t a = Premultiply(from);
  uint32_t b = Premultiply(to);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double ca = (a >> shift) & 0xFF;
    double cb = (b >> shift) & 0xFF;
    // Half way from opaque red to transparent gives 128 in alpha and red, which unpremultiplies to
    // 0x80FF0000, still pure red. The clamp stops a `t` outside 0..1 from spilling into the
    // neighbouring channel.
    double c = std::clamp(round(ca + (cb - ca) * t), 0.0, 255.0);
    out |= static_cast<uint32_t>(c) << shift;
  }
  return Unpremultiply(out);
}

bool NearlyEqual(float x, float y) {
  if (!isfinite(x)) x = 0;
  if (!isfinite(y)) y = 0;
  return fabsf(x - y) <= kGradientNearlyZero;
}

void ComputeGradientStops(const GradientStyleValue& gradient, GradientDescription* d,
                          const LengthConversionData& conversion,
                          const GeneratedImageClient& client) {
  if (gradient.type() <= kGradientTypeLegacyRadial) {
    ComputeDeprecatedStops(gradient, d, client);
    return;
  }
  const auto& stops = gradient.stops();
  size_t n = stops.size();
  if (n == 0) return;
  Stops w(n);
  float length = GradientLength(gradient, *d);
  bool has_hints = false;
  float last_specified = 0;
  for (size_t i = 0; i < n; ++i) {
    const GradientStop& stop = stops[static_cast<uint32_t>(i)];
    if (stop.color == nullptr) {
      has_hints = true;
    } else {
      w[i].color = ResolveStopColor(stop.color, client);
    }
    if (stop.offset != nullptr && stop.offset->IsA(StyleValueClass::kNumeric)) {
      w[i].offset = PositionOffset(To<NumericStyleValue>(*stop.offset), conversion, length);
      w[i].specified = 1;
    } else if (i == 0) {
      w[i].offset = 0;
      w[i].specified = 1;
    } else if (i == n - 1) {
      w[i].offset = 1.0f;
      w[i].specified = 1;
    }
    if (!w[i].specified) continue;
    // Specified offsets never decrease.
    if (i > 0 && last_specified > w[i].offset) w[i].offset = last_specified;
    // The raised value counts from now on: 0.6 then 0.4 gives 0.6 twice, and a last stop
    // defaulting to 1 after 1.5 becomes 1.5.
    last_specified = w[i].offset;
  }
  // Unspecified runs are spread evenly between the specified stops around them.
  if (n >= 3) {
    // The first and last entries are specified by now, so every gap has two ends. Offsets 0, gap,
    // gap, 0.9 have m = 2 and fill in as 0.3 and 0.6.
    size_t run_start = 0;
    for (size_t i = 1; i < n; ++i) {
      if (!w[i].specified) continue;
      size_t m = i - run_start - 1;
      float p = w[run_start].offset;
      float q = w[i].offset;
      for (size_t k = 1; k <= m; ++k) {
        w[run_start + k].offset = p + static_cast<float>(k) * (q - p) / static_cast<float>(m + 1);
      }
      run_start = i;
    }
  }
  if (has_hints) ReplaceColorHints(gradient, &w);

  // A lone stop, or a padded list already inside 0..1, needs no mapping.
  bool normalize = w.size() >= 2 && (d->spread_method == kGradientSpreadRepeat ||
                                     w.front().offset < 0 || w.back().offset > 1.0f);
  if (!normalize) {
    for (const ResolvedColorStop& stop : w) Append(d, stop.offset, stop.color);
    return;
  }
  switch (gradient.value_class()) {
    case StyleValueClass::kLinearGradient:
      if (NormalizeStops(w, d)) {
        // The fractions apply to the original line, so its start is saved before being
        // overwritten. A line from 0 to 100 with offsets -0.5 to 1.5 becomes -50 to 150, and a
        // stop at 0.5 stays at 50.
        gfx2d::Point start = d->start;
        gfx2d::Point delta{d->end.x - start.x, d->end.y - start.y};
        float f = w.front().offset;
        float l = w.back().offset;
        d->start = {start.x + delta.x * f, start.y + delta.y * f};
        d->end = {start.x + delta.x * l, start.y + delta.y * l};
      }
      return;
    case StyleValueClass::kRadialGradient:
      // Clamping comes before normalising so that a padded gradient's start radius, taken from the
      // first offset, is not negative.
      if (d->spread_method != kGradientSpreadRepeat) ClampNegativeRadialStops(&w);
      if (NormalizeStops(w, d)) AdjustRadialRadii(d, w.front().offset, w.back().offset);
      return;
    case StyleValueClass::kConicGradient:
      AppendConicStops(w, d);
      return;
    default:
      return;
  }
}

}  // namespace engine
