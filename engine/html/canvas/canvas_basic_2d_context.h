// CanvasBasic2dContext: the 2D rendering context as far as it draws today: a fill colour
// (fillStyle, '#' hexadecimal or rgb()/rgba() colours) and the filled and cleared rectangles
// (fillRect, clearRect), drawn into the canvas's drawing buffer. Paths, text, images, transforms
// and state stacks are not drawn yet.
//
//   auto* context = static_cast<CanvasBasic2dContext*>(canvas->GetContext(Text("2d"), {}));
//   context->SetFillStyle(Text("#3366cc"));
//   context->FillRect(0, 0, 10, 10);     // the canvas notes the drawn rectangle
//
// Non-finite arguments and rectangles without area draw nothing. At the end of a task in which it
// drew, the context finishes its canvas's frame once (CanvasElement::FinishFrame). Collected;
// main thread.

#ifndef ENGINE_HTML_CANVAS_CANVAS_BASIC_2D_CONTEXT_H_
#define ENGINE_HTML_CANVAS_CANVAS_BASIC_2D_CONTEXT_H_

#include <stdint.h>

#include "base/tasks/task_time_observer.h"
#include "engine/html/canvas/canvas_context.h"

namespace engine {

class CanvasBasic2dContext final : public CanvasContext, public base::TaskTimeObserver {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit CanvasBasic2dContext(CanvasElement* host);
  ~CanvasBasic2dContext() override;
  // Run once by the collector when the context dies: no frame finish stays scheduled.
  void PreFinalize();

  // base::TaskTimeObserver: the end of the task that drew.
  void WillProcessTask(double) override {}
  void DidProcessTask(double, double) override;
  bool frame_finish_scheduled() const { return frame_finish_scheduled_; }

  CanvasContextKind kind() const override { return kCanvasContextKind2d; }
  bool IsPaintable() const override;
  // A snapshot of the canvas's buffer (made first when missing); null without one.
  base::RefPtr<gfx2d::Image> ImageOfContent(int32_t acceleration_hint, int32_t reason) override;
  void ResetState() override { fill_color_ = 0xff000000; }
  void ClearRect(double x, double y, double width, double height) override;
  void FillRect(double x, double y, double width, double height);

  // Keeps the colour for a text it cannot read.
  void SetFillStyle(const RefString& text);
  // "#rrggbb" for an opaque colour, else "rgba(r, g, b, a)".
  RefString FillStyle() const;

 private:
  void DrawRect(double x, double y, double width, double height, uint32_t color, bool clear);
  uint32_t fill_color_ = 0xff000000;
  bool frame_finish_scheduled_ = false;
};

// Registers the 2D context's factory; once at start-up.
void InstallCanvasBasic2dContext();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_BASIC_2D_CONTEXT_H_
