// CanvasContextBase: the common base of canvas rendering contexts. It ties a context to its host
// (a canvas element or an offscreen canvas), keeps the creation attributes and the colour
// settings chosen from them, caches per source whether drawing an image taints the canvas, and
// finishes the canvas's frame once at the end of every task in which something was drawn.
//
//   context->DidDraw();            // first drawing of the task: the frame finish is scheduled
//   context->DidDraw();            // same task: nothing more
//   ... task ends: OnTaskProcessed finishes the frame once
//
//   if (context->WouldTaintOrigin(source, origin)) canvas->SetOriginTainted();
//
// The taint cache is keyed by the source's URL together with how its response was answered
// (opaque or readable), so a readable answer for one load never clears a later opaque load of
// the same URL. Lives on the thread of its host, whose task observer list it joins while a frame
// finish is scheduled.

#ifndef ENGINE_HTML_CANVAS_CANVAS_CONTEXT_BASE_H_
#define ENGINE_HTML_CANVAS_CANVAS_CONTEXT_BASE_H_

#include <stdint.h>

#include <set>
#include <string>

#include "base/tasks/task_time_observer.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/html/canvas/canvas_context_host.h"
#include "engine/html/elements/image_element_source.h"
#include "engine/html/imagebitmap/image_bitmap_pipeline.h"
#include "gfx2d/color_space.h"
#include "gfx2d/geometry.h"

namespace runtime_base {
class SecurityOrigin;
}

namespace engine {

enum CanvasColorSpace : int32_t {
  kCanvasColorSpaceLegacy = 0,
  kCanvasColorSpaceSrgb = 1,
  kCanvasColorSpaceRec2020 = 2,
  kCanvasColorSpaceP3 = 3,
};

enum CanvasPixelFormat : int32_t {
  kCanvasPixelFormatDefault = 0,
  kCanvasPixelFormatUint10 = 1,
  kCanvasPixelFormatUint12 = 2,
  kCanvasPixelFormatFloat16 = 3,
};

// The context types a name asks for; 6 for a name that is none of them.
enum CanvasContextType : int32_t {
  kCanvasContext2d = 0,
  kCanvasContextExperimentalWebgl = 1,
  kCanvasContextWebgl = 2,
  kCanvasContextWebgl2 = 3,
  kCanvasContextBitmapRenderer = 4,
  kCanvasContextGpu = 5,
  kCanvasContextUnknown = 6,
};

// The runtime switches of canvas colour management, and the one that offers the fifth context
// type. Read on the thread that makes contexts; set before any is made.
struct CanvasRuntimeSwitches {
  bool color_management = false;
  bool extended_color = false;
  bool gpu_context = false;
};
CanvasRuntimeSwitches& CanvasSwitches();

// The dictionary a context is requested with, as far as the base reads and rewrites it.
struct CanvasCreationAttributes {
  RefString color_space;
  RefString pixel_format;
  bool has_linear_pixel_math = false;
  bool linear_pixel_math = false;
};

CanvasContextType CanvasContextTypeFromName(const RefString& name);

// What a context's image-source query answers by default: no text and no image.
struct CanvasImageResult {
  RefString text;
  base::RefPtr<gfx2d::Image> image;
};

class CanvasContextBase : public WrappableObject, public base::TaskTimeObserver {
 public:
  ~CanvasContextBase() override;

  // Registered as the context's pre-finalizer: a dying context detaches from its hosts.
  void RegisterDisposer();
  void PreFinalize() { Dispose(); }
  void Dispose();

  RefString ColorSpaceName() const;
  RefString PixelFormatName() const;
  gfx2d::ColorSpaceDescriptor GraphicsColorSpace() const;
  ColorDecodingBehavior DecodeColorBehavior() const;

  CanvasColorSpace color_space() const { return color_space_; }
  CanvasPixelFormat pixel_format() const { return pixel_format_; }
  bool linear_pixel_math() const { return linear_pixel_math_; }
  const CanvasCreationAttributes& creation_attributes() const { return attributes_; }
  bool frame_finish_scheduled() const { return frame_finish_scheduled_; }
  CanvasContextHost* canvas_host() const { return canvas_; }
  OffscreenCanvasContextHost* offscreen_host() const { return offscreen_; }

  void DidDrawRect(const gfx2d::IRect& rect);
  void DidDraw();
  void ScheduleFrameFinish();
  // The end of the task that drew: the frame is finished once.
  void OnTaskProcessed();

  bool WouldTaintOrigin(const ImageElementSource& source,
                        const runtime_base::SecurityOrigin& origin);

  static CanvasImageResult MakeEmptyImageResult() { return {}; }

  void Trace(GcTracer* tracer) const override;

  // base::TaskTimeObserver.
  void WillProcessTask(double) override {}
  void DidProcessTask(double, double) override { OnTaskProcessed(); }

 protected:
  CanvasContextBase() = default;
  // Stores the hosts and the attributes, and chooses the colour settings from them.
  void Construct(CanvasContextHost* canvas, OffscreenCanvasContextHost* offscreen,
                 const CanvasCreationAttributes& attributes);
  // The context's own part of finishing a frame.
  virtual void FinalizeFrame() {}

 private:
  CanvasContextHost* canvas_ = nullptr;
  OffscreenCanvasContextHost* offscreen_ = nullptr;
  // Keys: the URL, then the response's answer mode.
  std::set<std::string> clean_urls_;
  std::set<std::string> tainting_urls_;
  CanvasColorSpace color_space_ = kCanvasColorSpaceLegacy;
  CanvasPixelFormat pixel_format_ = kCanvasPixelFormatDefault;
  bool linear_pixel_math_ = false;
  CanvasCreationAttributes attributes_;
  bool frame_finish_scheduled_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_CONTEXT_BASE_H_
