// Gradient colour stops resolved for one client and one box: colours become 32-bit colours,
// positions become offsets along the gradient line, missing positions are filled in, colour
// hints become ordinary stops, and the offsets are mapped into 0..1 the way each class needs
// (moving a linear gradient's end points, a radial gradient's radii, or clipping and tiling a
// conic gradient's stops). The result is the stop list of a GradientDescription, which the
// gradient image hands to the graphics layer.
//
//   GradientDescription description;
//   description.end = {0, 100};
//   ComputeGradientStops(gradient, &description, conversion, client);
//   for (const GradientDescriptionStop& stop : description.stops) ...
//
// Main thread (the values and the client's style belong to it).

#ifndef ENGINE_CSS_VALUES_GRADIENT_STOPS_H_
#define ENGINE_CSS_VALUES_GRADIENT_STOPS_H_

#include <stdint.h>

#include <vector>

#include "engine/css/values/image_style_values.h"
#include "engine/css/values/length_conversion.h"
#include "gfx2d/geometry.h"

namespace engine {

class Document;
class NumericStyleValue;

// Spread methods: what lies beyond the first and the last stop.
inline constexpr uint32_t kGradientSpreadPad = 0;
inline constexpr uint32_t kGradientSpreadRepeat = 2;

// Offsets closer than this count as equal (the graphics layer's own nearly-equal tolerance).
inline constexpr float kGradientNearlyZero = 1.0f / 4096;
// A stop span below this is degenerate: the gradient is drawn as plain colours.
inline constexpr float kGradientDegenerateSpan = 1.0f / (1 << 20);
// A repeating conic gradient tiles its stops over at most this many periods; a shorter period
// is drawn in its last colour (its stripes would be thinner than any pixel in any case).
inline constexpr int32_t kMaxConicGradientPeriods = 4096;

struct GradientDescriptionStop {
  float offset = 0;
  uint32_t color = 0;  // ARGB
  friend bool operator==(const GradientDescriptionStop&, const GradientDescriptionStop&) = default;
};

// What the graphics layer is asked to draw.
struct GradientDescription {
  std::vector<GradientDescriptionStop> stops;
  gfx2d::Point start;
  gfx2d::Point end;
  float start_radius = 0;
  float end_radius = 0;
  uint32_t spread_method = kGradientSpreadPad;
};

// A stop while it is being resolved.
struct ResolvedColorStop {
  uint32_t color = 0;
  float offset = 0;
  uint8_t specified = 0;  // the offset came from a position or an end rule
};

// Appends the resolved stops of `gradient` to `description` and may move its end points or
// radii. `client` gives the current colour and the document's link colours.
void ComputeGradientStops(const GradientStyleValue& gradient, GradientDescription* description,
                          const LengthConversionData& conversion,
                          const GeneratedImageClient& client);

// The colour of a stop's colour value for `client` (the current colour, link colours and named
// colours resolved).
uint32_t ResolveStopColor(const StyleValue* color, const GeneratedImageClient& client);

// `from` + (`to` − `from`) × t per channel, in premultiplied form.
uint32_t BlendColors(uint32_t from, uint32_t to, double t);
// |x − y| within kGradientNearlyZero; a non-finite input counts as 0.
bool NearlyEqual(float x, float y);

// A numeric member as pixels: lengths through `conversion`, a calculation by its pixel part.
double GradientLengthPixels(const NumericStyleValue& value, const LengthConversionData& conversion);
// A number clamped to the float range (NaN gives 0).
float ClampToFloatRange(double value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRADIENT_STOPS_H_
