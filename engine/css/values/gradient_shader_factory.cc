/*
 * Turns a resolved gradient description into a shader of the 2D library and picks the factory that
 * does so. Each maker copies the stops into the two parallel lists the library takes, then passes
 * them on with the geometry. Linear and radial shaders get a tile mode from the spread method;
 * conic ones get none, as their stops arrive already tiled.
 */
#include "engine/css/values/gradient_shader_factory.h"

#include <vector>

namespace engine {

namespace {

GradientShaderFactory* g_installed = nullptr;

// The description's stops as the library takes them; one stop becomes two of its colour.
struct LibraryStops {
  explicit LibraryStops(const GradientDescription& description) {
    for (const GradientDescriptionStop& stop : description.stops) {
      colors.push_back(stop.color);
      positions.push_back(stop.offset);
    }
    // Colour and offset are doubled together so the lists stay equally long: a lone stop at 0.3
    // gives offsets 0.3 and 0.3. An empty description stays empty.
    if (colors.size() == 1) {
      colors.push_back(colors[0]);
      positions.push_back(positions[0]);
    }
  }
  std::vector<gfx2d::Color> colors;
  std::vector<float> positions;
};

gfx2d::TileMode TileModeOf(const GradientDescription& description) {
  return description.spread_method == kGradientSpreadRepeat ? gfx2d::TileMode::kRepeat
                                                            : gfx2d::TileMode::kClamp;
}

}  // namespace

GradientShaderFactory& GradientShaderFactory::Current() {
  static LibraryGradientShaderFactory library;
  return g_installed != nullptr ? *g_installed : library;
}

void GradientShaderFactory::SetForTesting(GradientShaderFactory* factory) { g_installed = factory; }

base::RefPtr<gfx2d::Shader> LibraryGradientShaderFactory::MakeLinear(
    const GradientDescription& description) {
  LibraryStops stops(description);
  return gfx2d::Shader::MakeLinearGradient(description.start, description.end, stops.colors,
                                           stops.positions, TileModeOf(description));
}

base::RefPtr<gfx2d::Shader> LibraryGradientShaderFactory::MakeRadial(
    const GradientDescription& description, float aspect_ratio) {
  LibraryStops stops(description);
  // The ellipse is a circle of the horizontal radius squeezed vertically about its centre.
  gfx2d::Matrix local;
  // A ratio of zero, below zero or NaN leaves the matrix as constructed, so the division never
  // sees zero.
  if (aspect_ratio != 1.0f && aspect_ratio > 0) {
    gfx2d::Point c = description.end;
    local = gfx2d::Matrix::MakeTranslate(c.x, c.y);
    // The steps act on a point last to first: centre to the origin, squeeze, then back. With ratio
    // 2 an end radius of 100 becomes 50 vertically.
    local.PreScale(1, 1 / aspect_ratio);
    local.PreTranslate(-c.x, -c.y);
  }
  return gfx2d::Shader::MakeTwoPointRadialGradient(
      description.start, description.start_radius, description.end, description.end_radius,
      stops.colors, stops.positions, TileModeOf(description), local);
}

base::RefPtr<gfx2d::Shader> LibraryGradientShaderFactory::MakeConic(
    const GradientDescription& description, float start_degrees) {
  LibraryStops stops(description);
  return gfx2d::Shader::MakeConicGradient(description.start, start_degrees, stops.colors,
                                          stops.positions);
}

}  // namespace engine
