// Gradient images: a gradient value drawn for one layout node (its client) at one box size.
// The value's members become geometry for the box (a linear gradient's line, a radial
// gradient's centres and radii, a conic gradient's centre and start angle), its stops are
// resolved into a GradientDescription, and the graphics layer's shader made from that is
// wrapped in a GradientImage, cached per size when no stop depends on the client's style.
//
//   base::RefPtr<GradientImage> image = GetGradientImage(gradient, client, {200, 100});
//   if (image) paint.SetShader(image->shader());
//
// Callers own the reference they receive; a cached image lives until its size loses its last
// client. Main thread (the image's count is atomic, so it may be released elsewhere).

#ifndef ENGINE_CSS_VALUES_GRADIENT_IMAGE_H_
#define ENGINE_CSS_VALUES_GRADIENT_IMAGE_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/generated_image_value.h"
#include "engine/css/values/gradient_stops.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/length_conversion.h"
#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/shader.h"

namespace engine {

class InProcessFrame;

// What a gradient value caches per size (in GeneratedImageValue's image table, beside the pixel
// images of the other classes): the box size and the shader that fills it.
class GradientImage final : public base::RefCountedObject {
 public:
  GradientImage(gfx2d::ISize size, base::RefPtr<gfx2d::Shader> shader)
      : size_(size), shader_(std::move(shader)) {}
  gfx2d::ISize size() const { return size_; }
  // Null when the graphics layer made none.
  const base::RefPtr<gfx2d::Shader>& shader() const { return shader_; }

 private:
  gfx2d::ISize size_;
  base::RefPtr<gfx2d::Shader> shader_;
};

// The client a gradient is drawn for when it paints straight away: a box's document and style,
// with nothing to repaint later.
class BoxGradientClient final : public GeneratedImageClient {
 public:
  BoxGradientClient(Document& document, runtime_base::ComputedStyle* style)
      : document_(document), style_(style) {}
  Document& ClientDocument() const override { return document_; }
  runtime_base::ComputedStyle* ClientStyle() const override { return style_; }
  void GeneratedImageChanged(const StyleValue&) override {}
  bool WillRenderGeneratedImage() override { return true; }

 private:
  Document& document_;
  runtime_base::ComputedStyle* style_;
};

// Fills `canvas` with a conic gradient's shader turned a quarter back about its centre (a conic
// sweep starts upwards, the graphics layer's rightwards), the gradient's box placed at `offset`;
// the fill reaches over `width` x `height` whichever way it is turned.
void FillConicGradientUpward(gfx2d::Canvas* canvas, base::RefPtr<gfx2d::Shader> shader,
                             gfx2d::Point offset, float width, float height);

// The image of `gradient` for `client` at `size`; null for an empty size, for a client without
// a style, and, when the gradient's images are cached, for a client never registered with it.
base::RefPtr<GradientImage> GetGradientImage(GradientStyleValue& gradient,
                                             GeneratedImageClient* client, gfx2d::ISize size);

// The shader of each class, for `size` (the description's stops resolved for `client`).
base::RefPtr<gfx2d::Shader> CreateLinearGradient(const GradientStyleValue& gradient,
                                                 const LengthConversionData& conversion,
                                                 gfx2d::ISize size,
                                                 const GeneratedImageClient& client);
base::RefPtr<gfx2d::Shader> CreateRadialGradient(const GradientStyleValue& gradient,
                                                 const LengthConversionData& conversion,
                                                 gfx2d::ISize size,
                                                 const GeneratedImageClient& client);
base::RefPtr<gfx2d::Shader> CreateConicGradient(const GradientStyleValue& gradient,
                                                const LengthConversionData& conversion,
                                                gfx2d::ISize size,
                                                const GeneratedImageClient& client);

// --- Gradients as background layers ---

// Whether `value` is a gradient (linear, radial or conic, repeating or not).
inline bool IsGradientValue(const StyleValue& value) {
  return value.IsA(StyleValueClass::kLinearGradient) ||
         value.IsA(StyleValueClass::kRadialGradient) || value.IsA(StyleValueClass::kConicGradient);
}
// False as soon as one coloured stop resolves to a colour that is not fully opaque.
bool GradientKnownToBeOpaque(const GradientStyleValue& gradient,
                             const GeneratedImageClient& client);

// --- Geometry ---

struct GradientLine {
  gfx2d::Point start;
  gfx2d::Point end;
};

// The line of a gradient at `degrees` (clockwise from upward; a prefixed gradient counts
// counter-clockwise from rightward) through a box of `size`, long enough for its corners.
GradientLine EndpointsFromAngle(float degrees, gfx2d::ISize size, int32_t kind);
// atan2, with the four pairs of infinities answering the diagonal angles.
double Atan2WithInfinities(double y, double x);
// A position member as a coordinate in the box: keywords, keyword-offset pairs, numbers,
// percentages of the box side, lengths and calculations.
float ResolveGradientPoint(const StyleValue* value, const LengthConversionData& conversion,
                           gfx2d::ISize size, bool horizontal);
// A radius member in pixels; a percentage takes `percentage_base` when there is one. Clamped
// to 0 .. the largest float.
float ResolveGradientRadius(const StyleValue* value, const LengthConversionData& conversion,
                            const float* percentage_base);

struct GradientRadii {
  float x = 0;
  float y = 0;
};

// The radii through the corner nearest to (`farthest` false) or farthest from `centre`: a
// circle's radius, or an ellipse keeping the aspect of the matching side distances.
GradientRadii CornerRadii(gfx2d::Point centre, gfx2d::ISize size, bool ellipse, bool farthest);
// The ellipse of aspect `ratio` (x / y) through the offset (dx, dy); (0, 0) for a ratio of 0
// or infinity.
GradientRadii EllipseRadiiThroughCorner(gfx2d::Point delta, float ratio);

// The frame of the client's document, or null.
InProcessFrame* FrameOfClient(const GeneratedImageClient& client);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRADIENT_IMAGE_H_
