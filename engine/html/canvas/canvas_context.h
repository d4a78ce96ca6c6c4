// CanvasContext: a rendering context as its canvas element uses it, with the factories that make
// the context kinds and the process-wide registry of those factories, one per kind.
//
//   CanvasContextFactoryRegistry::Instance().Register(std::make_unique<My2dFactory>());
//   CanvasContext* context = canvas->GetContext(Text("2d"), attributes);   // null: none
//
// Kinds (CanvasContextKind): 0 the 2D kind, 2 and 3 the 3D kinds (2 is served as 3), 4 the
// bitmap-renderer kind, 5 the bitmap kind whose content is a whole image handed to it; 6 means no
// kind matched. The registry is made on first use and lives for the process; factories are
// registered before contexts are asked for. Contexts live on their element's thread.

#ifndef ENGINE_HTML_CANVAS_CANVAS_CONTEXT_H_
#define ENGINE_HTML_CANVAS_CANVAS_CONTEXT_H_

#include <stdint.h>

#include <array>
#include <memory>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/html/canvas/canvas_context_base.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace gfx2d {
class Canvas;
}

namespace engine {

class CanvasElement;
class Document;
class ImageData;

using CanvasContextKind = int32_t;
inline constexpr CanvasContextKind kCanvasContextKind2d = 0;
inline constexpr CanvasContextKind kCanvasContextKindWebgl = 2;
inline constexpr CanvasContextKind kCanvasContextKind3d = 3;
inline constexpr CanvasContextKind kCanvasContextKindBitmapRenderer = 4;
inline constexpr CanvasContextKind kCanvasContextKindBitmap = 5;
inline constexpr CanvasContextKind kCanvasContextKindNone = 6;
inline constexpr int32_t kCanvasContextKindCount = 6;

// The kind an id given to getContext asks for: "2d" 0, "webgl" 2, "webgl2" 3, "bitmaprenderer"
// 4, "webgpu" 5 (while the runtime switch for it is on); any other text 6.
CanvasContextKind ParseCanvasContextId(const RefString& id);

// Which buffer a read or paint takes: the one shown, or the one being drawn.
inline constexpr int32_t kCanvasFrontBuffer = 0;
inline constexpr int32_t kCanvasBackBuffer = 1;

// The hit region a 2D context answers for a point.
struct CanvasHitRegionResult {
  RefString id;
  class Element* control = nullptr;
};

class CanvasContext : public WrappableObject {
 public:
  explicit CanvasContext(CanvasElement* host) : host_(host) {}

  virtual base::RefPtr<gfx2d::Image> ImageOfContent(int32_t acceleration_hint, int32_t reason) {
    return nullptr;
  }
  virtual CanvasContextKind kind() const = 0;
  virtual bool IsComposited() const { return false; }
  virtual bool IsAccelerated() const { return false; }
  virtual bool Antialiases() const { return true; }
  virtual void SetHidden(bool hidden) {}
  virtual bool IsLost() const { return false; }
  virtual bool IsPaintable() const { return false; }
  // Paints the results into the canvas's buffer; true when the buffer changed.
  virtual bool PaintResultsIntoBuffer(int32_t source_buffer) { return false; }
  // Lose the context: 1 a real loss, 3 a synthetic one.
  virtual void LoseContext(int32_t mode) {}
  bool Is2dFamily() const { return kind() == kCanvasContextKind2d; }
  bool Is3dFamily() const {
    return kind() == kCanvasContextKindWebgl || kind() == kCanvasContextKind3d;
  }
  virtual void RestoreMatrixAndClipStack() {}
  virtual void ResetState() {}
  virtual void ClearRect(double x, double y, double width, double height) {}
  virtual void SurfaceSizeWasSet() {}
  virtual void SetAntialiasing(bool on) {}
  virtual CanvasHitRegionResult HitRegionAt(double x, double y) { return {}; }
  // Whether the content suits an accelerated surface (an accelerated 2D canvas switches back to
  // software after three frames that answer false).
  virtual bool AccelerationSuitsContent() const { return true; }
  virtual void SetFilterQuality(int32_t quality) {}
  virtual void Reshape(int32_t width, int32_t height) {}
  virtual void MarkLayerComposited() {}
  virtual ImageData* ReadPixelsIntoImageData(int32_t source_buffer) { return nullptr; }
  virtual int32_t ExternallyAllocatedBytesPerPixel() const { return 0; }
  // Paints itself into `canvas` over `rect`; false when it leaves that to the element.
  virtual bool PaintInto(gfx2d::Canvas* canvas, const gfx2d::IRect& rect) { return false; }
  virtual void Stop() {}

  CanvasElement* host() const { return host_; }
  void ClearHost() { host_ = nullptr; }
  // The creation attributes the element reads: alpha 0 makes the canvas opaque.
  bool alpha() const { return alpha_; }
  void set_alpha(bool alpha) { alpha_ = alpha; }
  int32_t color_space_code() const { return color_space_code_; }
  int32_t pixel_format_code() const { return pixel_format_code_; }
  void set_color_codes(int32_t color_space, int32_t pixel_format) {
    color_space_code_ = color_space;
    pixel_format_code_ = pixel_format;
  }

  void Trace(GcTracer* tracer) const override;

 private:
  CanvasElement* host_;
  bool alpha_ = true;
  int32_t color_space_code_ = 0;
  int32_t pixel_format_code_ = 0;
};

// What getContext hands to a factory besides the element.
struct CanvasContextCreationAttributes {
  bool alpha = true;
  CanvasCreationAttributes colour;
};

class CanvasContextFactory {
 public:
  virtual ~CanvasContextFactory() = default;
  virtual CanvasContext* Create(CanvasElement* host,
                                const CanvasContextCreationAttributes& attributes,
                                Document* document) = 0;
  virtual CanvasContextKind kind() const = 0;
  // The element asked for this kind while it holds a context of another one.
  virtual void ReportError(CanvasElement* host, const char* message) {}
};

class CanvasContextFactoryRegistry {
 public:
  static CanvasContextFactoryRegistry& Instance();
  // Null when none is registered for `kind`; a kind of 6 or more traps.
  CanvasContextFactory* FactoryFor(CanvasContextKind kind) const;
  // Replaces the factory of its kind (the old one is destroyed); returns nothing.
  void Register(std::unique_ptr<CanvasContextFactory> factory);
  // Takes the factory of `kind` out (tests that install their own restore the old one).
  std::unique_ptr<CanvasContextFactory> Take(CanvasContextKind kind);

 private:
  std::array<std::unique_ptr<CanvasContextFactory>, kCanvasContextKindCount> factories_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_CONTEXT_H_
