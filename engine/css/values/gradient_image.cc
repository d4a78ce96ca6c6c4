/*
 * Turns a gradient value into a shader for one box size and wraps it in a GradientImage.
 * GetGradientImage is the entry point: it tries the value's per-size cache, gathers the client's
 * style, root style and viewport into a LengthConversionData, and picks the builder for the
 * value's class. The builders resolve position, angle and radius members to float pixels in a
 * y-down box with its origin at the top left, add the resolved stops, and hand a
 * GradientDescription to the current GradientShaderFactory. Absent members are null pointers
 * throughout, and which ones are absent often decides the geometry. FillConicGradientUpward is a
 * separate drawing step that works on a finished conic shader.
 */
#include "engine/css/values/gradient_image.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/gradient_shader_factory.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "gfx2d/paint.h"

namespace engine {

namespace {

// Answers 0 both for an absent member and for one that is not an identifier, so callers can switch
// on the result without a null check and let such members fall to the default case.
int32_t KeywordOfMember(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

uint32_t SpreadOf(const GradientStyleValue& gradient) {
  return gradient.repeating() ? kGradientSpreadRepeat : kGradientSpreadPad;
}

// A member coordinate, or `fallback` when the member is absent.
float PointOr(const StyleValue* value, const LengthConversionData& conversion, gfx2d::ISize size,
              bool horizontal, float fallback) {
  // ResolveGradientPoint dereferences its value at once, so an absent member has to be caught
  // here.
  return value != nullptr ? ResolveGradientPoint(value, conversion, size, horizontal) : fallback;
}

float Distance(float dx, float dy) { return ClampToFloatRange(hypot(dx, dy)); }

// --- Linear ---

GradientLine LinearLine(const GradientStyleValue& g, const LengthConversionData& conversion,
                        gfx2d::ISize size) {
  const StyleValue* first_x = g.field(kGradientFirstX);
  const StyleValue* first_y = g.field(kGradientFirstY);
  auto w = static_cast<float>(size.width);
  auto h = static_cast<float>(size.height);
  GradientLine line;
  // An angle takes precedence over side and point members, whatever the gradient's type.
  if (const StyleValue* angle = g.field(kGradientAngle)) {
    auto degrees = static_cast<float>(To<NumericStyleValue>(*angle).ComputeDegrees());
    return EndpointsFromAngle(degrees, size, g.type());
  }
  switch (g.type()) {
    case kGradientTypeLegacyLinear:
    case kGradientTypePrefixedLinear: {
      line.start = {PointOr(first_x, conversion, size, true, 0),
                    PointOr(first_y, conversion, size, false, 0)};
      const StyleValue* second_x = g.field(kGradientSecondX);
      const StyleValue* second_y = g.field(kGradientSecondY);
      // One second coordinate is enough to make the end point explicit; the other then counts as 0
      // and is not mirrored from the start.
      if (g.type() == kGradientTypeLegacyLinear && (second_x != nullptr || second_y != nullptr)) {
        line.end = {PointOr(second_x, conversion, size, true, 0),
                    PointOr(second_y, conversion, size, false, 0)};
        return line;
      }
      // From the named sides across to the opposite ones.
      if (first_x != nullptr) line.end.x = w - line.start.x;
      // Mirrors the start within the box: in a box 50 high, a start at `top` (0) ends at 50, and a
      // start 10 down ends at 40.
      if (first_y != nullptr) line.end.y = h - line.start.y;
      return line;
    }
    case kGradientTypeLinear: {
      // Width and height are swapped on purpose: the line must be perpendicular to the diagonal
      // joining the other two corners, not run along its own. For `right top` in a 200 x 100 box,
      // atan2(200, 100) is 63.4 degrees, so the angle is 26.6 and the line climbs more steeply
      // than the box's diagonal. A square gives 45.
      if (first_x != nullptr && first_y != nullptr) {
        // Towards a corner: the angle that makes the other two corners meet the same colour.
        double rise = w;
        double run = h;
        // The signs choose the quadrant. `left top` in a square gives atan2(100, -100) = 135 and
        // so an angle of -45, which EndpointsFromAngle wraps to 315.
        if (KeywordOfMember(first_x) == kKeywordLeft) run = -run;
        if (KeywordOfMember(first_y) == kKeywordBottom) rise = -rise;
        double angle = 90 - Atan2WithInfinities(rise, run) * 180 / M_PI;
        return EndpointsFromAngle(static_cast<float>(angle), size, g.type());
      }
      // With no direction at all, the gradient runs from top to bottom.
      if (first_x == nullptr && first_y == nullptr) {
        line.end = {0, h};
        return line;
      }
      line.end = {PointOr(first_x, conversion, size, true, 0),
                  PointOr(first_y, conversion, size, false, 0)};
      // The named side is the end of the line here and the start is mirrored from it, the reverse
      // of the legacy and prefixed case above.
      if (first_x != nullptr) line.start.x = w - line.end.x;
      if (first_y != nullptr) line.start.y = h - line.end.y;
      return line;
    }
    default:
      return line;
  }
}

// --- Radial ---

// The end radii of a radial gradient around (cx, cy).
GradientRadii RadialEndRadii(const GradientStyleValue& g, const LengthConversionData& conversion,
                             gfx2d::ISize size, gfx2d::Point centre) {
  auto w = static_cast<float>(size.width);
  auto h = static_cast<float>(size.height);
  GradientRadii radii;
  // Explicit radii are tried before keywords. A second radius describes a circle, and no
  // percentage base is passed for it.
  if (const StyleValue* second = g.field(kGradientSecondRadius)) {
    radii.x = radii.y = ResolveGradientRadius(second, conversion, nullptr);
    return radii;
  }
  if (const StyleValue* horizontal = g.field(kGradientHorizontalSize)) {
    radii.x = ResolveGradientRadius(horizontal, conversion, &w);
    const StyleValue* vertical = g.field(kGradientVerticalSize);
    // A horizontal size alone gives a circle of that radius. When both are present, percentages
    // refer to the width for one and the height for the other.
    radii.y = vertical != nullptr ? ResolveGradientRadius(vertical, conversion, &h) : radii.x;
    return radii;
  }
  bool circle = KeywordOfMember(g.field(kGradientShape)) == kKeywordCircle;
  // Absolute distances, because the centre may lie outside the box.
  float left = fabsf(centre.x);
  float right = fabsf(centre.x - w);
  float top = fabsf(centre.y);
  float bottom = fabsf(centre.y - h);
  switch (KeywordOfMember(g.field(kGradientSizeKeyword))) {
    case kKeywordContain:
    case kKeywordClosestSide:
      // With the centre at (30, 50) in a 200 x 100 box the side distances are 30, 170, 50 and 50,
      // so the closest sides give an ellipse of 30 x 50 and a circle of radius 30. The farthest
      // sides give 170 x 50, or a circle of radius 170.
      radii = {std::min(left, right), std::min(top, bottom)};
      if (circle) radii.x = radii.y = std::min(radii.x, radii.y);
      return radii;
    case kKeywordFarthestSide:
      radii = {std::max(left, right), std::max(top, bottom)};
      if (circle) radii.x = radii.y = std::max(radii.x, radii.y);
      return radii;
    case kKeywordClosestCorner:
      return CornerRadii(centre, size, !circle, /*farthest=*/false);
    // Also taken when there is no size keyword, since KeywordOfMember then answers 0.
    default:
      return CornerRadii(centre, size, !circle, /*farthest=*/true);
  }
}

// --- Client data ---

ViewportSizeForUnits ViewportOf(const Document* document, bool* known) {
  // `known` becomes true only after the frame, its view and the size query have all succeeded. On
  // the other paths the returned size is just the default, and the caller must not use it as a
  // measurement.
  ViewportSizeForUnits viewport;
  *known = false;
  if (document == nullptr || document->frame() == nullptr) return viewport;
  DomFrameHooks& frames = *DomServices::Current().frame;
  FrameView* view = frames.ViewOf(document->frame());
  double width = 0;
  double height = 0;
  if (view == nullptr || !frames.ViewportSize(view, &width, &height)) return viewport;
  viewport.width = static_cast<float>(width);
  viewport.height = static_cast<float>(height);
  *known = true;
  return viewport;
}

}  // namespace

GradientLine EndpointsFromAngle(float degrees, gfx2d::ISize size, int32_t kind) {
  float a = degrees;
  // Converts to clockwise from upward, which the rest of the function assumes: a prefixed 0
  // (rightward) becomes 90, and a prefixed 90 (upward) becomes 0.
  if (kind == kGradientTypePrefixedLinear) a = 90 - a;
  a = fmodf(a, 360);
  // fmodf keeps the sign of its argument, so -45 is still negative here and becomes 315. The
  // quadrant tests below need a value that is not negative.
  if (a < 0) a += 360;
  auto w = static_cast<float>(size.width);
  auto h = static_cast<float>(size.height);
  // Quarter turns are answered directly because the general formula breaks down there: at 90 and
  // 270 the slope is 0 and its perpendicular would divide by zero, and at 0 and 180 the tangent
  // has no finite value.
  if (a == 0) return {{0, h}, {0, 0}};
  if (a == 90) return {{0, 0}, {w, 0}};
  if (a == 180) return {{0, 0}, {0, h}};
  if (a == 270) return {{w, 0}, {0, 0}};
  // The line through the centre at the angle, ending where the perpendicular through the corner
  // in its direction crosses it.
  float slope = tanf((90 - a) * static_cast<float>(M_PI) / 180);
  float perpendicular = -1 / slope;
  // The division happens before the cast and drops the remainder, so a box 101 wide has 50 as its
  // half width.
  auto hw = static_cast<float>(size.width / 2);
  auto hh = static_cast<float>(size.height / 2);
  // From here the coordinates are centred on the box with y pointing up; the corner is the one in
  // the quadrant the angle points into.
  gfx2d::Point corner = a < 90    ? gfx2d::Point{hw, hh}
                        : a < 180 ? gfx2d::Point{hw, -hh}
                        : a < 270 ? gfx2d::Point{-hw, -hh}
                                  : gfx2d::Point{-hw, hh};
  // Intersects the gradient line y = slope * x with the perpendicular y = perpendicular * x + c
  // through the corner. For 45 degrees in a 200 x 100 box the corner is (100, 50), c is 150 and
  // the crossing is (75, 75).
  float c = corner.y - perpendicular * corner.x;
  float x = c / (slope - perpendicular);
  float y = perpendicular * x + c;
  // Moves back to the top-left origin with y down; the start is the end reflected through the
  // centre. The example above gives (25, 125) to (175, -25), so the ends may lie outside the box.
  return {{hw - x, y + hh}, {x + hw, hh - y}};
}

double Atan2WithInfinities(double y, double x) {
  if (isinf(y) && isinf(x)) {
    if (y > 0) return x > 0 ? M_PI / 4 : 3 * M_PI / 4;
    return x > 0 ? -M_PI / 4 : -3 * M_PI / 4;
  }
  return atan2(y, x);
}

// Measured values come out as factor * value + offset. Factor 1 and offset 0 count from the left
// or top, while factor -1 with the box side as offset counts from the right or bottom: `right
// 10px` in a box 200 wide is -10 + 200 = 190. The value must not be null.
float ResolveGradientPoint(const StyleValue* value, const LengthConversionData& conversion,
                           gfx2d::ISize size, bool horizontal) {
  auto w = static_cast<float>(size.width);
  auto h = static_cast<float>(size.height);
  float base = horizontal ? w : h;
  float factor = 1;
  float offset = 0;
  if (value->IsA(StyleValueClass::kPair)) {
    // "right 10px" and "bottom 10px" count from the far side.
    const auto& pair = To<StyleValuePair>(*value);
    int32_t keyword = KeywordOfMember(pair.first());
    if (keyword == kKeywordBottom || keyword == kKeywordRight) {
      factor = -1;
      offset = base;
    }
    // The pair's offset replaces the value, so the code below handles it like a lone member, with
    // the direction already held in factor and offset.
    value = pair.second();
  }
  if (value->IsA(StyleValueClass::kIdentifier)) {
    // Side keywords are absolute positions and ignore factor and offset. `center` applies them,
    // though from either side it lands on the middle: -0.5 * 200 + 200 = 100.
    switch (KeywordOfMember(value)) {
      case kKeywordTop:
      case kKeywordLeft:
        return 0;
      case kKeywordBottom:
        return h;
      case kKeywordRight:
        return w;
      case kKeywordCenter:
        return factor * 0.5f * base + offset;
      default:
        return 0;
    }
  }
  if (!value->IsA(StyleValueClass::kNumeric)) return 0;
  const auto& number = To<NumericStyleValue>(*value);
  switch (number.UnitType()) {
    case kUnitNumber:
    case kUnitInteger:
      // Zoom scales the number alone; the offset is a box side and is added unscaled.
      return ClampToFloatRange(factor * number.DoubleValue() * conversion.zoom + offset);
    case kUnitPercentage:
      // For example, 25% from the right of a box 200 wide is -50 + 200 = 150.
      return ClampToFloatRange(number.DoubleValue() * factor / 100 * base + offset);
    // The value holds a calculation here. Its pixel and percentage parts are summed separately
    // because the percentage needs the box side: 50% plus 10 pixels across 200 is 110, or 90 when
    // counted from the right.
    case 33: {
      double pixels = 0;
      double percent = 0;
      number.calc()->root()->AccumulatePixelsAndPercent(conversion, 1.0, &pixels, &percent);
      double v = percent / 100 * base + pixels;
      // The clamp comes before the mirroring, so it limits the distance and not the final
      // coordinate: -5 counted from the right becomes 0 and lands on the right edge.
      if (v < 0 && number.calc()->non_negative()) v = 0;
      return ClampToFloatRange(factor * v + offset);
    }
    default:
      return ClampToFloatRange(factor * GradientLengthPixels(number, conversion) + offset);
  }
}

float ResolveGradientRadius(const StyleValue* value, const LengthConversionData& conversion,
                            const float* percentage_base) {
  if (value == nullptr || !value->IsA(StyleValueClass::kNumeric)) return 0;
  const auto& number = To<NumericStyleValue>(*value);
  double result = 0;
  int32_t unit = number.UnitType();
  if (unit == kUnitNumber || unit == kUnitInteger) {
    result = number.DoubleValue() * conversion.zoom;
  } else if (unit == kUnitPercentage && percentage_base != nullptr) {
    result = number.DoubleValue() * *percentage_base / 100;
  } else {
    result = GradientLengthPixels(number, conversion);
  }
  // Written as a negated comparison so that NaN, which compares false, also becomes 0.
  if (!(result > 0)) return 0;
  return ClampToFloatRange(result);
}

GradientRadii CornerRadii(gfx2d::Point centre, gfx2d::ISize size, bool ellipse, bool farthest) {
  auto w = static_cast<float>(size.width);
  auto h = static_cast<float>(size.height);
  // Strict comparison, so on a tie the earlier corner in the list stays chosen, starting with the
  // top left.
  auto better = [farthest](float a, float b) { return farthest ? a > b : a < b; };
  const gfx2d::Point corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  gfx2d::Point chosen = corners[0];
  float distance = Distance(corners[0].x - centre.x, corners[0].y - centre.y);
  for (int i = 1; i < 4; ++i) {
    float d = Distance(corners[i].x - centre.x, corners[i].y - centre.y);
    if (better(d, distance)) {
      distance = d;
      chosen = corners[i];
    }
  }
  if (!ellipse) return {distance, distance};
  float left = ClampToFloatRange(fabsf(centre.x));
  float right = ClampToFloatRange(fabsf(centre.x - w));
  float top = ClampToFloatRange(fabsf(centre.y));
  float bottom = ClampToFloatRange(fabsf(centre.y - h));
  // The same nearest or farthest rule picks the sides that set the ellipse's aspect.
  float sx = better(left, right) ? left : right;
  float sy = better(top, bottom) ? top : bottom;
  // For the farthest corner from (50, 50) in a 200 x 100 box, the offset is (150, -50) and the
  // sides are 150 and 50, so the ratio is 3 and the radii are about 212.1 and 70.7. A centre lying
  // on an edge can make sx or sy 0; the callee handles the resulting 0, infinity or NaN.
  return EllipseRadiiThroughCorner({chosen.x - centre.x, chosen.y - centre.y}, sx / sy);
}

GradientRadii EllipseRadiiThroughCorner(gfx2d::Point delta, float ratio) {
  // No ellipse can be formed from such a ratio, and the division by it below would give infinity
  // or NaN.
  if (ratio == 0 || isinf(ratio) || isnan(ratio)) return {0, 0};
  double dx = delta.x;
  double dy = delta.y;
  // Follows from dx²/rx² + dy²/ry² = 1 with ry = rx / ratio. Working in double keeps the squares
  // of large floats from overflowing before the result is clamped.
  double rx = sqrt(dx * dx + dy * dy * ratio * ratio);
  return {ClampToFloatRange(rx), ClampToFloatRange(rx / ratio)};
}

base::RefPtr<gfx2d::Shader> CreateLinearGradient(const GradientStyleValue& gradient,
                                                 const LengthConversionData& conversion,
                                                 gfx2d::ISize size,
                                                 const GeneratedImageClient& client) {
  GradientLine line = LinearLine(gradient, conversion, size);
  GradientDescription description;
  description.start = line.start;
  description.end = line.end;
  description.spread_method = SpreadOf(gradient);
  ComputeGradientStops(gradient, &description, conversion, client);
  return GradientShaderFactory::Current().MakeLinear(description);
}

base::RefPtr<gfx2d::Shader> CreateRadialGradient(const GradientStyleValue& gradient,
                                                 const LengthConversionData& conversion,
                                                 gfx2d::ISize size,
                                                 const GeneratedImageClient& client) {
  // The middle of the box, in whole pixels, stands in for a centre coordinate that is absent.
  auto half_w = static_cast<float>(size.width / 2);
  auto half_h = static_cast<float>(size.height / 2);
  gfx2d::Point start{PointOr(gradient.field(kGradientFirstX), conversion, size, true, half_w),
                     PointOr(gradient.field(kGradientFirstY), conversion, size, false, half_h)};
  gfx2d::Point end{PointOr(gradient.field(kGradientSecondX), conversion, size, true, half_w),
                   PointOr(gradient.field(kGradientSecondY), conversion, size, false, half_h)};
  float start_radius = 0;
  if (const StyleValue* first = gradient.field(kGradientFirstRadius)) {
    start_radius = ResolveGradientRadius(first, conversion, nullptr);
  }
  // The end radii are measured around the second point; the first point belongs to the start
  // circle alone.
  GradientRadii radii = RadialEndRadii(gradient, conversion, size, end);
  GradientDescription description;
  description.start = start;
  description.end = end;
  description.start_radius = start_radius;
  float aspect_ratio = 1.0f;
  // If either radius is 0 the description keeps its own default end radius and the ratio stays 1,
  // which avoids dividing by zero. Otherwise the shape is passed as the x radius plus x / y, so
  // radii of 150 and 50 give 150 and 3.
  if (radii.x != 0 && radii.y != 0) {
    description.end_radius = radii.x;
    aspect_ratio = radii.x / radii.y;
  }
  description.spread_method = SpreadOf(gradient);
  ComputeGradientStops(gradient, &description, conversion, client);
  return GradientShaderFactory::Current().MakeRadial(description, aspect_ratio);
}

base::RefPtr<gfx2d::Shader> CreateConicGradient(const GradientStyleValue& gradient,
                                                const LengthConversionData& conversion,
                                                gfx2d::ISize size,
                                                const GeneratedImageClient& client) {
  float start_degrees = 0;
  if (const StyleValue* angle = gradient.field(kGradientAngle)) {
    start_degrees = static_cast<float>(To<NumericStyleValue>(*angle).ComputeDegrees());
  }
  gfx2d::Point centre{PointOr(gradient.field(kGradientFirstX), conversion, size, true,
                              static_cast<float>(size.width / 2)),
                      PointOr(gradient.field(kGradientFirstY), conversion, size, false,
                              static_cast<float>(size.height / 2))};
  GradientDescription description;
  // A conic gradient has a single centre, stored in both points.
  description.start = description.end = centre;
  description.spread_method = SpreadOf(gradient);
  ComputeGradientStops(gradient, &description, conversion, client);
  // The start angle is passed on as resolved. The quarter turn that makes the sweep begin upwards
  // is not included here; FillConicGradientUpward applies it to the canvas.
  return GradientShaderFactory::Current().MakeConic(description, start_degrees);
}

InProcessFrame* FrameOfClient(const GeneratedImageClient& client) {
  return client.ClientDocument().frame();
}

// The pointer is borrowed from the cache, so a caller that keeps the image must take its own
// reference.
GradientImage* GradientStyleValue::CachedGradientImage(GeneratedImageClient* client,
                                                       gfx2d::ISize size) {
  // A gradient's image table holds nothing but gradient images (CacheImage traps for it).
  return static_cast<GradientImage*>(CachedEntry(client, size));
}

void GradientStyleValue::CacheGradientImage(gfx2d::ISize size, base::RefPtr<GradientImage> image) {
  CacheEntry(size, std::move(image));
}

void FillConicGradientUpward(gfx2d::Canvas* canvas, base::RefPtr<gfx2d::Shader> shader,
                             gfx2d::Point offset, float width, float height) {
  // Read before the shader is moved into the paint below. The shader must not be null here,
  // although GradientImage::shader() can be, so test it before calling.
  const gfx2d::Point centre = shader->point0();
  // The last transform applies to points first: the centre moves to the origin, the turn happens
  // there, and the result moves to its place in the offset box. The canvas keeps these transforms
  // on return, so a caller that goes on drawing must save and restore around the call.
  canvas->Translate(offset.x + centre.x, offset.y + centre.y);
  canvas->Rotate(-90);
  canvas->Translate(-centre.x, -centre.y);
  gfx2d::Paint paint;
  paint.SetShader(std::move(shader));
  // The turn swaps the roles of width and height, so the rectangle is oversized in both
  // directions. A 200 x 100 box centred at (100, 50) gives a reach of 450. The fill goes well past
  // the box and is not clipped here.
  const float reach = width + height + std::abs(centre.x) + std::abs(centre.y);
  canvas->DrawRect(gfx2d::Rect::MakeLTRB(-reach, -reach, reach, reach), paint);
}

base::RefPtr<GradientImage> GetGradientImage(GradientStyleValue& gradient,
                                             GeneratedImageClient* client, gfx2d::ISize size) {
  if (IsEmptySize(size) || client == nullptr) return nullptr;
  if (gradient.IsCacheable()) {
    // Registration is checked before the cache is asked, so the lookup is made only for a client
    // the gradient knows. Gradients that are not cacheable skip both steps and get a new image on
    // each call.
    if (!gradient.HasClient(client)) return nullptr;
    if (GradientImage* cached = gradient.CachedGradientImage(client, size)) {
      // Takes a reference for the caller, so the image stays valid even if the cache drops its
      // own.
      return base::RefPtr<GradientImage>(cached);
    }
  }
  runtime_base::ComputedStyle* style = client->ClientStyle();
  if (style == nullptr) return nullptr;
  const Document* document = &client->ClientDocument();
  const runtime_base::ComputedStyle* root_style = nullptr;
  // A document may have no root element yet; the root style then stays null.
  if (document->documentElement() != nullptr) {
    root_style = document->documentElement()->CurrentComputedStyle();
  }
  bool viewport_known = false;
  ViewportSizeForUnits viewport = ViewportOf(document, &viewport_known);
  // An unknown viewport is passed as null, which keeps it distinct from a real viewport of size 0.
  LengthConversionData conversion = LengthConversionData::Init(
      style, root_style, viewport_known ? &viewport : nullptr, style->EffectiveZoom());

  base::RefPtr<gfx2d::Shader> shader;
  switch (gradient.value_class()) {
    case StyleValueClass::kLinearGradient:
      shader = CreateLinearGradient(gradient, conversion, size, *client);
      break;
    case StyleValueClass::kRadialGradient:
      shader = CreateRadialGradient(gradient, conversion, size, *client);
      break;
    case StyleValueClass::kConicGradient:
      shader = CreateConicGradient(gradient, conversion, size, *client);
      break;
    default:
      break;
  }
  // The image is made even when the shader is null, so a non-null result does not mean there is
  // something to paint with.
  auto image = base::MakeRefCounted<GradientImage>(size, std::move(shader));
  // The reference is copied, not moved, because the same image is returned below.
  if (gradient.IsCacheable()) gradient.CacheGradientImage(size, image);
  return image;
}

bool GradientKnownToBeOpaque(const GradientStyleValue& gradient,
                             const GeneratedImageClient& client) {
  // Stops without a colour are skipped, so a gradient with no coloured stop answers true.
  for (const GradientStop& stop : gradient.stops()) {
    if (stop.color == nullptr) continue;
    // The top byte is the alpha: 0x80FF0000 shifted by 24 is 128, below 255, so that stop is
    // translucent and ends the search.
    if ((ResolveStopColor(stop.color, client) >> 24) < 255) return false;
  }
  return true;
}

}  // namespace engine
