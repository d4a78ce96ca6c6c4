// GradientShaderFactory: where gradient images get their graphics objects. The default factory
// makes the 2D library's gradient shaders; tests install their own to see what was asked for.
//
//   base::RefPtr<gfx2d::Shader> shader =
//       GradientShaderFactory::Current().MakeLinear(description);
//
// Every call passes the description whose stops ComputeGradientStops resolved. Main thread (the
// installed factory is a process-wide setting read while painting).

#ifndef ENGINE_CSS_VALUES_GRADIENT_SHADER_FACTORY_H_
#define ENGINE_CSS_VALUES_GRADIENT_SHADER_FACTORY_H_

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/gradient_stops.h"
#include "gfx2d/shader.h"

namespace engine {

class GradientShaderFactory {
 public:
  virtual ~GradientShaderFactory() = default;

  // From the description's start to its end point; repeating when its spread method says so.
  virtual base::RefPtr<gfx2d::Shader> MakeLinear(const GradientDescription& description) = 0;
  // From the circle (start, start radius) to the ellipse at the end point whose horizontal
  // radius is the end radius and whose vertical radius is end radius / `aspect_ratio`.
  virtual base::RefPtr<gfx2d::Shader> MakeRadial(const GradientDescription& description,
                                                 float aspect_ratio) = 0;
  // Around the start point, the stops laid clockwise from `start_degrees` (already tiled).
  virtual base::RefPtr<gfx2d::Shader> MakeConic(const GradientDescription& description,
                                                float start_degrees) = 0;

  // The installed factory, else the one over the 2D library.
  static GradientShaderFactory& Current();
  // Installs `factory` (null restores the default); the caller keeps it alive meanwhile.
  static void SetForTesting(GradientShaderFactory* factory);
};

// The factory over the 2D library's shaders. A single stop is drawn as a solid colour; no
// stops give no shader.
class LibraryGradientShaderFactory final : public GradientShaderFactory {
 public:
  base::RefPtr<gfx2d::Shader> MakeLinear(const GradientDescription& description) override;
  base::RefPtr<gfx2d::Shader> MakeRadial(const GradientDescription& description,
                                         float aspect_ratio) override;
  base::RefPtr<gfx2d::Shader> MakeConic(const GradientDescription& description,
                                        float start_degrees) override;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRADIENT_SHADER_FACTORY_H_
